/*
 * Builds the readable description of a line from its two ends and its thickness.
 */
#include "tarnkit/labelmaker/model/Shapes.h"

#include "tarnkit/support/Numbers.h"

namespace tarnkit {

namespace {
// A null point prints as zero coordinates, so a default-constructed ALine can be described.
std::string pointText(const std::shared_ptr<IPoint>& p) {
    return "(" + formatFixed(p ? p->x() : 0.0f, 6) + "," + formatFixed(p ? p->y() : 0.0f, 6) + ")";
}
}  // namespace

std::string ALine::description() const {
    return "ALine. start: " + pointText(start_) + ", end: " + pointText(end_) +
           ", LT: " + formatFixed(lineThickness_, 6);
}

}  // namespace tarnkit
