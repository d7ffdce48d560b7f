// The checked setters: range, message, then the follow-up the setting needs.

#include "tarnkit/labelmaker/stackwright/StackwrightCore.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit::stackwright {

void refuse(const char* reason) { throw Exception("InvalidArgument", reason); }

void checkedSetEncodingControl(EncoderState& s, std::int64_t value) {
    if (value < 0 || value > 2)
        refuse("PDF417 Encoding control must be Auto, ByteOnly or TextAndByte. Default is Auto.");
    s.encodingControl = static_cast<EncodingControl>(value);
}

void checkedSetErrorCorrection(EncoderState& s, std::int64_t value) {
    if (value < 0 || value > 12) refuse("PDF417 Error correction request is invalid. Default is Auto normal.");
    s.errorCorrection = static_cast<ErrorCorrectionLevel>(value);
}

void checkedSetNarrowBarWidth(EncoderState& s, std::int32_t value) {
    if (value < 1 || value > 100) refuse("PDF417 Narrow bar width must be one or more. Default is two.");
    s.narrowBarWidth = value;
    if (s.rowHeight < 3 * value) s.rowHeight = 3 * value;
    if (s.quietZone < 2 * value) s.quietZone = 2 * value;
    setImageWidthAndHeight(s);
}

void checkedSetRowHeight(EncoderState& s, std::int32_t value) {
    // The lower bound in 64 bits: an unchecked narrow bar width may be anything.
    if (value < 3 * static_cast<std::int64_t>(s.narrowBarWidth) || value > 300)
        refuse("PDF417 Row height must be at least 3 times the narrow bar width. Default is six.");
    s.rowHeight = value;
    setImageWidthAndHeight(s);
}

void checkedSetQuietZone(EncoderState& s, std::int32_t value) {
    if (value < 2 * static_cast<std::int64_t>(s.narrowBarWidth) || value > 200)
        refuse("PDF417 Quiet zone must be at least 2 times the narrow bar width. Default is four.");
    s.quietZone = value;
    setImageWidthAndHeight(s);
}

void checkedSetDefaultDataColumns(EncoderState& s, std::int32_t value) {
    if (value < kDataColumnsMin || value > kDataColumnsMax)
        refuse("PDF417 Default data columns must be 1 to 30. Default is three.");
    s.defaultDataColumns = value;
}

void checkedSetGlobalLabelIDCharacterSet(EncoderState& s, const std::optional<std::string>& name,
                                         const Rules& rules) {
    if (!name || name->find_first_not_of(" \t") == std::string::npos) {
        s.globalLabelIDCharacterSet.reset();
        return;
    }
    if (!charsetPart(*name, rules))
        refuse("PDF417 Character set code in error. Must be ISO-8859-n (1-9, 13, 15). Default is ISO-8859-1.");
    s.globalLabelIDCharacterSet = *name;
}

void checkedSetGlobalLabelIDUserDefined(EncoderState& s, std::int32_t value) {
    if (value != 0 && (value < 810900 || value > 811799))
        refuse("PDF417 Global label identifier user defined value. Must be 810900 to 811799 or zero. "
               "Default is not used or zero value.");
    s.globalLabelIDUserDefined = value;
}

void checkedSetGlobalLabelIDGeneralPurpose(EncoderState& s, std::int32_t value) {
    if (value != 0 && (value < 900 || value > 810899))
        refuse("PDF417 Global label identifier general purpose value. Must be 900 to 810899 or zero. "
               "Default is not used or zero value.");
    s.globalLabelIDGeneralPurpose = value;
}

}  // namespace tarnkit::stackwright
