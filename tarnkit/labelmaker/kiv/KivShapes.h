#pragma once
// Kiv lines and boxes. KivLine and KivBox hold printer dots as the command takes them (row before
// column, thickness first); _KivLine and _KivBox convert a model line or box from ruler units:
//
//   KivLine(3, 10, 20, 10, 200).description();  // "HORZ\r\n3;10;20;200\r\nSTOP\r\n"

#include <cstdint>
#include <memory>
#include <string>

#include "tarnkit/labelmaker/model/LabelObject.h"
#include "tarnkit/labelmaker/model/Shapes.h"

namespace tarnkit {

class KivLine : public virtual ILabelObject {
public:
    // Thickness 1, every coordinate 0.
    KivLine() = default;
    // The thickness goes through minLT: below 2 dots it becomes 1.
    KivLine(std::int32_t LT, std::int32_t SR, std::int32_t SC, std::int32_t ER, std::int32_t EC);

    // The thickness when it is 2 or more, else 1.
    static std::int32_t minLT(std::int32_t lineThickness);
    // HORZ when SR equals ER (also for a single point), else VERT when SC equals EC, else DIAG.
    std::string description() const override;

    std::int32_t LT() const { return LT_; }
    void setLT(std::int32_t v) { LT_ = v; }
    std::int32_t SR() const { return SR_; }
    void setSR(std::int32_t v) { SR_ = v; }
    std::int32_t SC() const { return SC_; }
    void setSC(std::int32_t v) { SC_ = v; }
    std::int32_t ER() const { return ER_; }
    void setER(std::int32_t v) { ER_ = v; }
    std::int32_t EC() const { return EC_; }
    void setEC(std::int32_t v) { EC_ = v; }

private:
    std::int32_t LT_ = 1;
    std::int32_t SR_ = 0;
    std::int32_t SC_ = 0;
    std::int32_t ER_ = 0;
    std::int32_t EC_ = 0;
};

class KivBox : public virtual ILabelObject {
public:
    KivBox() = default;
    // The thickness goes through minLT; no corner radius.
    KivBox(std::int32_t LT, std::int32_t SR, std::int32_t SC, std::int32_t ER, std::int32_t EC);

    static std::int32_t minLT(std::int32_t lineThickness);
    // BOX, then LT;SR;SC;ER;EC and RD when it is above 0, then STOP.
    std::string description() const override;

    std::int32_t LT() const { return LT_; }
    void setLT(std::int32_t v) { LT_ = v; }
    std::int32_t SR() const { return SR_; }
    void setSR(std::int32_t v) { SR_ = v; }
    std::int32_t SC() const { return SC_; }
    void setSC(std::int32_t v) { SC_ = v; }
    std::int32_t ER() const { return ER_; }
    void setER(std::int32_t v) { ER_ = v; }
    std::int32_t EC() const { return EC_; }
    void setEC(std::int32_t v) { EC_ = v; }
    std::int32_t RD() const { return RD_; }
    void setRD(std::int32_t v) { RD_ = v; }

private:
    std::int32_t LT_ = 1;
    std::int32_t SR_ = 0;
    std::int32_t SC_ = 0;
    std::int32_t ER_ = 0;
    std::int32_t EC_ = 0;
    std::int32_t RD_ = 0;
};

// A model line written as a KivLine: ruler units converted to dots and truncated toward zero.
class _KivLine : public ALine {
public:
    _KivLine(std::shared_ptr<IPoint> start, std::shared_ptr<IPoint> end, float lineThickness)
        : ALine(std::move(start), std::move(end), lineThickness) {}
    _KivLine(float xStart, float yStart, float xEnd, float yEnd, float lineThickness);

    std::string description() const override;
};

// A model box written as a KivBox; the ruler is Defaults' ruler at construction.
class _KivBox : public virtual IBox, public virtual ILabelObject {
public:
    _KivBox(std::shared_ptr<IPoint> start, std::shared_ptr<IPoint> end, float lineThickness);
    _KivBox(float xStart, float yStart, float xEnd, float yEnd, float lineThickness);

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
