/*
 * Rejects caller text that would break a Vorn command line and wraps accepted text in framing
 * characters. vornFramedData runs checkVornFramedData before it adds the frames, while
 * checkVornField serves unframed values and also bars the parameter delimiter. Both checks stop at
 * the first offending character and throw through refuse, which puts the field name, not the
 * value, in the message.
 */
#include "tarnkit/labelmaker/vorn/VornFraming.h"

#include "tarnkit/labelmaker/vorn/VornConstants.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit {

namespace {
[[noreturn]] void refuse(std::string_view field, const char* what) {
    throw Exception("InvalidArgument", "Invalid [" + std::string(field) + "] data: " + what);
}
}  // namespace

const std::string& checkVornFramedData(std::string_view field, const std::string& data) {
    const char frame = VORNDataFrameChar;
    for (char c : data) {
        if (c == frame || c == '\r' || c == '\n') {
            refuse(field, "a framing quote, CR or LF cannot stand inside framed data.");
        }
    }
    // This is the caller's own string, not a copy, so the reference must not outlive the argument.
    return data;
}

std::string vornFramedData(std::string_view field, std::string_view data) {
    const std::string text(data);
    checkVornFramedData(field, text);
    const char frame = VORNDataFrameChar;
    return frame + text + frame;
}

const std::string& checkVornField(std::string_view field, const std::string& value) {
    // A framing quote would pair with the next field's opening quote and leave framed data outside.
    const char delimiter = VORNDelimeterParams, frame = VORNDataFrameChar;
    for (char c : value) {
        if (c == '\r' || c == '\n' || c == delimiter) {
            refuse(field, "CR, LF or the parameter delimiter cannot stand in this field.");
        }
        if (c == frame) {
            refuse(field, "a framing quote cannot stand in this field.");
        }
    }
    return value;
}

}  // namespace tarnkit
