#pragma once
// Pairs of floats: positions (Points) and text sizes (FontSize).

namespace tarnkit {

class IPair {
public:
    virtual ~IPair() = default;
    virtual float x() const = 0;
    virtual void setX(float x) = 0;
    virtual float y() const = 0;
    virtual void setY(float y) = 0;
};

// A position: x runs along a printed row, y down the label.
class IPoint : public virtual IPair {};

// A text size: x is the width, y the height.
class IFontSize : public virtual IPair {};

class APair : public virtual IPair {
public:
    APair() = default;
    APair(float x, float y) : x_(x), y_(y) {}

    float x() const override { return x_; }
    void setX(float x) override { x_ = x; }
    float y() const override { return y_; }
    void setY(float y) override { y_ = y; }

private:
    float x_ = 0.0f;
    float y_ = 0.0f;
};

class Points : public APair, public IPoint {
public:
    Points() = default;
    Points(float x, float y) : APair(x, y) {}
};

class FontSize : public APair, public IFontSize {
public:
    FontSize() = default;
    FontSize(float x, float y) : APair(x, y) {}
};

}  // namespace tarnkit
