/*
 * Joins the fields of structured messages with control characters; an empty field keeps its
 * separator, so an unfilled AMaxicodeMsgStructured gives GS GS GS EOT.
 */
#include "tarnkit/labelmaker/model/Maxicode.h"

namespace tarnkit {

namespace {
constexpr char GS = 0x1D;
constexpr char RS = 0x1E;
constexpr char EOT = 0x04;
}  // namespace

std::string AMaxicodeMsgStructured::data() const {
    return postalCode_ + GS + countryCode_ + GS + serviceClass_ + GS + remainingMsg_ + EOT;
}

std::string AMaxicodeMsgStructuredOpenSystemStandard::data() const {
    // Starting from a std::string makes + append; adding a char to the bare literal would move a
    // pointer instead.
    return std::string("[)>") + RS + "01" + GS + year_ + GS + postalCode_ + GS + countryCode_ + GS +
           serviceClass_ + GS + remainingMsg_ + RS + EOT;
}

}  // namespace tarnkit
