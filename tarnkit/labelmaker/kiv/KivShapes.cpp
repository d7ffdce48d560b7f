/*
 * Writes lines and boxes as Kiv command text in two stages. _KivLine and _KivBox convert a model
 * shape from ruler units to whole dots through a PrintPlane, then hand the result to a temporary
 * KivLine or KivBox, which picks the command word and the parameter order. The conversion runs
 * again on each description() call, so a changed point, thickness or ruler shows in the next text.
 */
#include "tarnkit/labelmaker/kiv/KivShapes.h"

#include "tarnkit/labelmaker/kiv/KIV.h"
#include "tarnkit/labelmaker/kiv/KivCmd.h"
#include "tarnkit/labelmaker/kiv/KivConstants.h"
#include "tarnkit/labelmaker/units/Defaults.h"
#include "tarnkit/labelmaker/units/PrintPlane.h"
#include "tarnkit/support/Numbers.h"

namespace tarnkit {
namespace {

// The word brings its own line terminator, so the parameter line starts with nothing and ends with
// one, which puts STOP on its own line.
std::string shapeText(const std::string& word, std::vector<std::string> parameters) {
    KivCmd cmd(false, word + KIVLineTerminator, "STOP");
    cmd.getNewParameterLineWithStartOfLine("", KIVLineTerminator)->setParameters(std::move(parameters));
    return cmd.description();
}

// Start, end and thickness of a model shape in whole dots.
struct DotShape {
    std::int32_t LT, SR, SC, ER, EC;
};

DotShape toDots(const PrintPlane& plane, const std::shared_ptr<IPoint>& start, const std::shared_ptr<IPoint>& end,
                float lineThickness) {
    const auto s = plane.toDotsWithScaledPosition(start);
    const auto e = plane.toDotsWithScaledPosition(end);
    // Points are x, y while the commands take row before column, so y feeds SR and ER and x feeds
    // SC and EC.
    return {saturatingTruncate(plane.toDotsWithScaledNumber(lineThickness)), saturatingTruncate(s->y()),
            saturatingTruncate(s->x()), saturatingTruncate(e->y()), saturatingTruncate(e->x())};
}

}  // namespace

// Only the constructor applies minLT; setLT stores its value unchanged.
KivLine::KivLine(std::int32_t LT, std::int32_t SR, std::int32_t SC, std::int32_t ER, std::int32_t EC)
    : LT_(minLT(LT)), SR_(SR), SC_(SC), ER_(ER), EC_(EC) {}

std::int32_t KivLine::minLT(std::int32_t lineThickness) { return KIV::minLT(lineThickness); }

std::string KivLine::description() const {
    // The comparison sees whole dots, so a model line from row 10.2 to row 10.9 arrives as 10 and
    // 10 and becomes HORZ.
    if (SR_ == ER_) return shapeText("HORZ", {formatInt(LT_), formatInt(SR_), formatInt(SC_), formatInt(EC_)});
    // The shared coordinate leads, so the column comes before the rows: LT 3, column 20, rows 10
    // to 50 gives 3;20;10;50.
    if (SC_ == EC_) return shapeText("VERT", {formatInt(LT_), formatInt(SC_), formatInt(SR_), formatInt(ER_)});
    return shapeText("DIAG", {formatInt(LT_), formatInt(SR_), formatInt(SC_), formatInt(ER_), formatInt(EC_)});
}

KivBox::KivBox(std::int32_t LT, std::int32_t SR, std::int32_t SC, std::int32_t ER, std::int32_t EC)
    : LT_(minLT(LT)), SR_(SR), SC_(SC), ER_(ER), EC_(EC) {}

std::int32_t KivBox::minLT(std::int32_t lineThickness) { return KIV::minLT(lineThickness); }

std::string KivBox::description() const {
    std::vector<std::string> parameters = {formatInt(LT_), formatInt(SR_), formatInt(SC_), formatInt(ER_),
                                           formatInt(EC_)};
    if (RD_ > 0) parameters.push_back(formatInt(RD_));
    return shapeText("BOX", std::move(parameters));
}

_KivLine::_KivLine(float xStart, float yStart, float xEnd, float yEnd, float lineThickness)
    : _KivLine(std::make_shared<Points>(xStart, yStart), std::make_shared<Points>(xEnd, yEnd), lineThickness) {}

std::string _KivLine::description() const {
    const PrintPlane plane(ruler());
    const DotShape d = toDots(plane, start(), end(), lineThickness());
    return KivLine(d.LT, d.SR, d.SC, d.ER, d.EC).description();
}

_KivBox::_KivBox(std::shared_ptr<IPoint> start, std::shared_ptr<IPoint> end, float lineThickness)
    : lineThickness_(lineThickness), ruler_(Defaults::ruler()), start_(std::move(start)), end_(std::move(end)) {}

_KivBox::_KivBox(float xStart, float yStart, float xEnd, float yEnd, float lineThickness)
    : _KivBox(std::make_shared<Points>(xStart, yStart), std::make_shared<Points>(xEnd, yEnd), lineThickness) {}

std::string _KivBox::description() const {
    const PrintPlane plane(ruler_);
    const DotShape d = toDots(plane, start_, end_, lineThickness_);
    KivBox box(d.LT, d.SR, d.SC, d.ER, d.EC);
    // A radius under one dot truncates to 0, and KivBox then omits RD.
    box.setRD(saturatingTruncate(plane.toDotsWithScaledNumber(cornerRounding_)));
    return box.description();
}

}  // namespace tarnkit
