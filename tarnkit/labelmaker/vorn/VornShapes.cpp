#include "tarnkit/labelmaker/vorn/VornShapes.h"

#include "tarnkit/labelmaker/units/Defaults.h"
#include "tarnkit/labelmaker/units/PrintPlane.h"
#include "tarnkit/labelmaker/vorn/VORN.h"
#include "tarnkit/labelmaker/vorn/VornCmd.h"
#include "tarnkit/labelmaker/vorn/VornConstants.h"
#include "tarnkit/support/Numbers.h"

namespace tarnkit {

namespace {

std::string shapeCommand(const char* word, std::vector<std::string> parameters) {
    VornCmd cmd(false, word, "");
    cmd.clearParameterLines();
    auto line = cmd.getNewParameterLineWithStartOfLine(VORNLineTerminator, VORNLineTerminator);
    line->setPrefix("");
    line->parameters() = std::move(parameters);
    return cmd.description();
}

std::string num(std::int32_t v) { return formatInt(v); }

// Start, end, thickness (and corner rounding) of a model shape in whole dots.
struct ShapeDots {
    std::int32_t SR, SC, ER, EC, LT, RD;
};

ShapeDots toDots(const std::shared_ptr<IRuler>& ruler, const std::shared_ptr<IPoint>& start,
                 const std::shared_ptr<IPoint>& end, float thickness, float rounding) {
    PrintPlane plane(ruler);
    auto s = plane.toDotsWithScaledPosition(start);
    auto e = plane.toDotsWithScaledPosition(end);
    // y becomes the row and x the column, and the values must follow the member order of
    // ShapeDots. A point at x 100, y 20 in dots gives SR 20 and SC 100, which the commands print
    // as 100,20.
    return {saturatingTruncate(s->y()), saturatingTruncate(s->x()), saturatingTruncate(e->y()),
            saturatingTruncate(e->x()), saturatingTruncate(plane.toDotsWithScaledNumber(thickness)),
            saturatingTruncate(plane.toDotsWithScaledNumber(rounding))};
}

}  // namespace

Line::Line(std::int32_t LT, std::int32_t SR, std::int32_t SC, std::int32_t ER, std::int32_t EC)
    : SR_(SR), SC_(SC), ER_(ER), EC_(EC), LT_(minLT(LT)) {}

std::int32_t Line::minLT(std::int32_t thickness) { return VORN::minLT(thickness); }

std::string Line::description() const {
    return shapeCommand("DIAGONAL", {num(SC_), num(SR_), num(EC_), num(ER_), num(LT_)});
}

Box::Box(std::int32_t LT, std::int32_t SR, std::int32_t SC, std::int32_t ER, std::int32_t EC)
    : SR_(SR), SC_(SC), ER_(ER), EC_(EC), LT_(minLT(LT)) {}

std::int32_t Box::minLT(std::int32_t thickness) { return VORN::minLT(thickness); }

std::string Box::description() const {
    std::vector<std::string> parameters{num(SC_), num(SR_), num(EC_), num(ER_), num(LT_)};
    if (RD_ > 0) parameters.push_back(num(RD_));
    return shapeCommand("BOX", std::move(parameters));
}

std::string _Line::description() const {
    // A line has no corners, so the rounding is passed as 0 and d.RD is not read.
    const ShapeDots d = toDots(ruler(), start(), end(), lineThickness(), 0.0f);
    return Line(d.LT, d.SR, d.SC, d.ER, d.EC).description();
}

_Box::_Box(std::shared_ptr<IPoint> start, std::shared_ptr<IPoint> end, float lineThickness)
    : lineThickness_(lineThickness), ruler_(Defaults::ruler()), start_(std::move(start)), end_(std::move(end)) {}

std::string _Box::description() const {
    const ShapeDots d = toDots(ruler_, start_, end_, lineThickness_, cornerRounding_);
    Box box(d.LT, d.SR, d.SC, d.ER, d.EC);
    // The constructor leaves RD at 0, so the radius has to be set separately. A rounding of 0.7
    // dots truncates to 0, and BOX is then written without it.
    box.setRD(d.RD);
    return box.description();
}

}  // namespace tarnkit
