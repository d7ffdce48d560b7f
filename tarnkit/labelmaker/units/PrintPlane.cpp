/*
 * Converts lengths through a single factor, the dots in one ruler unit. The scaled-number methods
 * multiply by that factor to get dots, and then divide by the resolution where points, inches or
 * millimetres are wanted. A ruler or resolution passed to a call wins over the plane's own, each
 * chosen separately. The two members are read afresh at every call, so a setter affects later
 * conversions only.
 */
#include "tarnkit/labelmaker/units/PrintPlane.h"

#include "tarnkit/labelmaker/units/Defaults.h"
#include "tarnkit/labelmaker/units/UnitConstants.h"
#include "tarnkit/support/Numbers.h"

namespace tarnkit {

PrintPlane::PrintPlane() : PrintPlane(Defaults::ruler(), Defaults::printerResolution()) {}

PrintPlane::PrintPlane(RulerRef ruler) : PrintPlane(std::move(ruler), Defaults::printerResolution()) {}

// Each pointer is tested before it is moved from, so a null argument selects the default. The
// setters do not substitute anything, so a null can still arrive later and the helpers below have
// to test for it.
PrintPlane::PrintPlane(RulerRef ruler, ResolutionRef printResolution)
    : ruler_(ruler ? std::move(ruler) : Defaults::ruler()),
      resolution_(printResolution ? std::move(printResolution) : Defaults::printerResolution()) {}

// The result is borrowed: it lives only as long as the argument or the member that owns it, and it
// is null when both are.
const IRuler* PrintPlane::rulerOr(const RulerRef& ruler) const {
    return ruler ? ruler.get() : ruler_.get();
}

const IPrintResolution* PrintPlane::resolutionOr(const ResolutionRef& resolution) const {
    return resolution ? resolution.get() : resolution_.get();
}

float PrintPlane::dotsPerInchOf(const ResolutionRef& resolution) const {
    const IPrintResolution* r = resolutionOr(resolution);
    return r ? r->dotsPerInch() : 0.0f;
}

// At 300 dots per inch an inch ruler gives 300 and a millimetre ruler about 11.81. A missing ruler
// counts as scale 0 and so gives 1, which needs no resolution.
float PrintPlane::dotsPerUnitWithRuler(const RulerRef& ruler, const ResolutionRef& resolution) const {
    const IRuler* u = rulerOr(ruler);
    const long scale = u ? u->scale() : 0;
    const IPrintResolution* r = resolutionOr(resolution);
    if (scale == ScaleEnum::INCH) return r ? r->dotsPerInch() : 0.0f;
    if (scale == ScaleEnum::MM) return r ? r->dotsPerMM() : 0.0f;
    return 1.0f;
}

// At 300 dots per inch, 150 dots give 150 x 72 / 300 = 36 points. A resolution of 0 is not caught
// here: the floating-point division then yields infinity, or NaN for 0 dots.
float PrintPlane::dotsToPointsWithDots(float dots, const ResolutionRef& resolution) const {
    return (dots * POINTS_PER_INCH) / dotsPerInchOf(resolution);
}

float PrintPlane::inchToDotsWithInchValue(float inches, const ResolutionRef& resolution) const {
    return dotsPerInchOf(resolution) * inches;
}

float PrintPlane::inchToPointsWithInchValue(float inches, const ResolutionRef&) const {
    return inches * POINTS_PER_INCH;
}

float PrintPlane::mmToDotsWithMMValue(float mm, const ResolutionRef& resolution) const {
    const IPrintResolution* r = resolutionOr(resolution);
    return (r ? r->dotsPerMM() : 0.0f) * mm;
}

float PrintPlane::mmToPointsWithMMValue(float mm, const ResolutionRef&) const {
    return (mm * POINTS_PER_INCH) / MM_PER_INCH;
}

float PrintPlane::toDotsWithScaledNumber(float n, const RulerRef& ruler, const ResolutionRef& resolution) const {
    return dotsPerUnitWithRuler(ruler, resolution) * n;
}

// The same resolution goes to both steps, so for an inch ruler it cancels out: 1 inch becomes 300
// dots and then 72 points.
float PrintPlane::toPointsWithScaledNumber(float n, const RulerRef& ruler, const ResolutionRef& resolution) const {
    return dotsToPointsWithDots(toDotsWithScaledNumber(n, ruler, resolution), resolution);
}

float PrintPlane::toInchWithScaledNumber(float n, const RulerRef& ruler, const ResolutionRef& resolution) const {
    return (dotsPerUnitWithRuler(ruler, resolution) * n) / dotsPerInchOf(resolution);
}

// Divides by the stored dots per millimetre, not by a value derived from dots per inch, so the
// result follows whichever of the two the resolution object holds.
float PrintPlane::toMMWithScaledNumber(float n, const RulerRef& ruler, const ResolutionRef& resolution) const {
    const IPrintResolution* r = resolutionOr(resolution);
    return (dotsPerUnitWithRuler(ruler, resolution) * n) / (r ? r->dotsPerMM() : 0.0f);
}

std::shared_ptr<Points> PrintPlane::toDotsWithScaledPosition(const std::shared_ptr<IPoint>& position,
                                                             const RulerRef& ruler,
                                                             const ResolutionRef& resolution) const {
    if (!position) return std::make_shared<Points>(0.0f, 0.0f);
    const float perUnit = dotsPerUnitWithRuler(ruler, resolution);
    return std::make_shared<Points>(position->x() * perUnit, position->y() * perUnit);
}

std::int32_t PrintPlane::round(float x) {
    if (x > 0.0f) return saturatingTruncate(x + 0.5f);
    return saturatingTruncate(x - 0.5f);
}

}  // namespace tarnkit
