#pragma once
// Vorn lines and boxes. Line and Box are single commands in printer dots (columns before rows);
// _Line and _Box are the writers of the neutral model, converting ruler units to dots (truncated
// toward zero) when rendered.

#include <cstdint>
#include <memory>
#include <string>

#include "tarnkit/labelmaker/model/Shapes.h"

namespace tarnkit {

// "DIAGONAL SC,SR,EC,ER,LT", whatever the direction of the line.
class Line : public ILabelObject {
public:
    // LT goes through minLT: below 2 it becomes 1.
    Line(std::int32_t LT, std::int32_t SR, std::int32_t SC, std::int32_t ER, std::int32_t EC);

    static std::int32_t minLT(std::int32_t thickness);
    std::string description() const override;

    std::int32_t SR() const { return SR_; }
    void setSR(std::int32_t v) { SR_ = v; }
    std::int32_t SC() const { return SC_; }
    void setSC(std::int32_t v) { SC_ = v; }
    std::int32_t ER() const { return ER_; }
    void setER(std::int32_t v) { ER_ = v; }
    std::int32_t EC() const { return EC_; }
    void setEC(std::int32_t v) { EC_ = v; }
    std::int32_t LT() const { return LT_; }
    // Stored as given (no minLT).
    void setLT(std::int32_t v) { LT_ = v; }

private:
    std::int32_t SR_;
    std::int32_t SC_;
    std::int32_t ER_;
    std::int32_t EC_;
    std::int32_t LT_;
};

// "BOX SC,SR,EC,ER,LT[,RD]": the corner radius only when above 0.
class Box : public ILabelObject {
public:
    // LT goes through minLT; square corners.
    Box(std::int32_t LT, std::int32_t SR, std::int32_t SC, std::int32_t ER, std::int32_t EC);

    static std::int32_t minLT(std::int32_t thickness);
    std::string description() const override;

    std::int32_t SR() const { return SR_; }
    void setSR(std::int32_t v) { SR_ = v; }
    std::int32_t SC() const { return SC_; }
    void setSC(std::int32_t v) { SC_ = v; }
    std::int32_t ER() const { return ER_; }
    void setER(std::int32_t v) { ER_ = v; }
    std::int32_t EC() const { return EC_; }
    void setEC(std::int32_t v) { EC_ = v; }
    std::int32_t LT() const { return LT_; }
    void setLT(std::int32_t v) { LT_ = v; }
    std::int32_t RD() const { return RD_; }
    void setRD(std::int32_t v) { RD_ = v; }

private:
    std::int32_t SR_;
    std::int32_t SC_;
    std::int32_t ER_;
    std::int32_t EC_;
    std::int32_t LT_;
    std::int32_t RD_ = 0;
};

// A model line; without a ruler of its own it uses Defaults' ruler as it is at each rendering.
class _Line : public ALine {
public:
    _Line() = default;
    _Line(std::shared_ptr<IPoint> start, std::shared_ptr<IPoint> end, float lineThickness)
        : ALine(std::move(start), std::move(end), lineThickness) {}
    _Line(float xStart, float yStart, float xEnd, float yEnd, float lineThickness)
        : _Line(std::make_shared<Points>(xStart, yStart), std::make_shared<Points>(xEnd, yEnd), lineThickness) {}

    std::string description() const override;
};

// A model box; it takes Defaults' ruler when created.
class _Box : public virtual IBox, public virtual ILabelObject {
public:
    _Box(std::shared_ptr<IPoint> start, std::shared_ptr<IPoint> end, float lineThickness);
    _Box(float xStart, float yStart, float xEnd, float yEnd, float lineThickness)
        : _Box(std::make_shared<Points>(xStart, yStart), std::make_shared<Points>(xEnd, yEnd), lineThickness) {}

    std::string description() const override;

    float lineThickness() const override { return lineThickness_; }
    void setLineThickness(float v) override { lineThickness_ = v; }
    float cornerRounding() const override { return cornerRounding_; }
    void setCornerRounding(float v) override { cornerRounding_ = v; }
    std::shared_ptr<IRuler> ruler() const override { return ruler_; }
    void setRuler(std::shared_ptr<IRuler> ruler) override { ruler_ = std::move(ruler); }
    std::shared_ptr<IPoint> start() const override { return start_; }
    void setStart(std::shared_ptr<IPoint> start) override { start_ = std::move(start); }
    std::shared_ptr<IPoint> end() const override { return end_; }
    void setEnd(std::shared_ptr<IPoint> end) override { end_ = std::move(end); }

private:
    float lineThickness_;
    float cornerRounding_ = 0.0f;
    std::shared_ptr<IRuler> ruler_;
    std::shared_ptr<IPoint> start_;
    std::shared_ptr<IPoint> end_;
};

}  // namespace tarnkit
