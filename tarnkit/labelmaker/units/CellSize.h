#pragma once
// Module (cell) sizes of 2D symbols, in the unit of their own ruler.

#include <memory>

#include "tarnkit/labelmaker/units/Ruler.h"

namespace tarnkit {

class ICellSquare {
public:
    virtual ~ICellSquare() = default;
    virtual std::shared_ptr<IRuler> ruler() const = 0;
    virtual void setRuler(std::shared_ptr<IRuler> ruler) = 0;
    virtual float xdim() const = 0;
    virtual void setXdim(float xdim) = 0;
};

// Module width (xdim) and height (ydim) of a PDF417 symbol.
class ICellRect : public virtual ICellSquare {
public:
    virtual float ydim() const = 0;
    virtual void setYdim(float ydim) = 0;
};

class ACellSquare : public virtual ICellSquare {
public:
    // xdim 0.0, no ruler.
    ACellSquare() = default;
    ACellSquare(float xdim, std::shared_ptr<IRuler> ruler) : xdim_(xdim), ruler_(std::move(ruler)) {}

    std::shared_ptr<IRuler> ruler() const override { return ruler_; }
    void setRuler(std::shared_ptr<IRuler> ruler) override { ruler_ = std::move(ruler); }
    float xdim() const override { return xdim_; }
    void setXdim(float xdim) override { xdim_ = xdim; }

private:
    float xdim_ = 0.0f;
    std::shared_ptr<IRuler> ruler_;
};

class CellSquare : public ACellSquare {
public:
    CellSquare() = default;
    CellSquare(float xdim, std::shared_ptr<IRuler> ruler) : ACellSquare(xdim, std::move(ruler)) {}
};

class CellRect : public ACellSquare, public ICellRect {
public:
    // xdim and ydim 0.0, no ruler.
    CellRect() = default;
    CellRect(float xdim, float ydim, std::shared_ptr<IRuler> ruler)
        : ACellSquare(xdim, std::move(ruler)), ydim_(ydim) {}

    float ydim() const override { return ydim_; }
    void setYdim(float ydim) override { ydim_ = ydim; }

private:
    float ydim_ = 0.0f;
};

}  // namespace tarnkit
