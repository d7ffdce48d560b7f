#pragma once
// Lines and boxes of the language-neutral model; positions and lengths in ruler units.

#include <memory>
#include <string>

#include "tarnkit/labelmaker/model/LabelObject.h"
#include "tarnkit/labelmaker/model/Settings.h"

namespace tarnkit {

class ILine : public virtual IPositionRuler, public virtual IStartPoint {
public:
    virtual std::shared_ptr<IPoint> end() const = 0;
    virtual void setEnd(std::shared_ptr<IPoint> end) = 0;
    virtual float lineThickness() const = 0;
    virtual void setLineThickness(float lineThickness) = 0;
};

class IBox : public virtual ILine {
public:
    virtual float cornerRounding() const = 0;
    virtual void setCornerRounding(float cornerRounding) = 0;
};

class ALine : public virtual ILine, public virtual ILabelObject {
public:
    ALine() = default;
    // The ruler stays absent: writers fall back on Defaults' ruler.
    ALine(std::shared_ptr<IPoint> start, std::shared_ptr<IPoint> end, float lineThickness)
        : lineThickness_(lineThickness), start_(std::move(start)), end_(std::move(end)) {}

    // "ALine. start: (%f,%f), end: (%f,%f), LT: %f"; writers override it with command text.
    std::string description() const override;

    std::shared_ptr<IRuler> ruler() const override { return ruler_; }
    void setRuler(std::shared_ptr<IRuler> ruler) override { ruler_ = std::move(ruler); }
    std::shared_ptr<IPoint> start() const override { return start_; }
    void setStart(std::shared_ptr<IPoint> start) override { start_ = std::move(start); }
    std::shared_ptr<IPoint> end() const override { return end_; }
    void setEnd(std::shared_ptr<IPoint> end) override { end_ = std::move(end); }
    float lineThickness() const override { return lineThickness_; }
    void setLineThickness(float lineThickness) override { lineThickness_ = lineThickness; }

private:
    float lineThickness_ = 0.0f;
    std::shared_ptr<IRuler> ruler_;
    std::shared_ptr<IPoint> start_;
    std::shared_ptr<IPoint> end_;
};

}  // namespace tarnkit
