/*
 * Holds a printer resolution in both units and defines the shared unit constants.
 */
#include "tarnkit/labelmaker/units/PrintResolution.h"

#include "tarnkit/labelmaker/units/UnitConstants.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit {

// The header's extern declarations must be seen first; without them these constants would be local
// to this source.
const float DEFAULT_DPI = 300.0f;
const float MM_PER_INCH = 25.4f;
const float POINTS_PER_INCH = 72.0f;

// Goes through the deriving setters so both values start in step.
PrintResolution::PrintResolution(float dotsPerUnit, long unit) {
    if (unit == 2) {
        SetDotsPerInch(dotsPerUnit);
    } else if (unit == 1) {
        SetDotsPerMM(dotsPerUnit);
    } else {
        throw Exception("NSInvalidArgumentException", "Invalid unit for resolution.");
    }
}

// 300 dots per inch gives about 11.81 per millimetre.
void PrintResolution::SetDotsPerInch(float value) {
    dotsPerInch_ = value;
    dotsPerMM_ = value / MM_PER_INCH;
}

void PrintResolution::SetDotsPerMM(float value) {
    dotsPerMM_ = value;
    dotsPerInch_ = value * MM_PER_INCH;
}

}  // namespace tarnkit
