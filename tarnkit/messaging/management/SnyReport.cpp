/*
 * Reads the values of one verification report out of its text members on demand. Every getter goes
 * through member(), which tells a missing member from an empty one, and falls back to a value of
 * its own when the member is missing.
 */
#include "tarnkit/messaging/management/SnyReport.h"

#include <cctype>
#include <charconv>

#include "tarnkit/messaging/management/Base64.h"
#include "tarnkit/support/Utf8.h"

namespace tarnkit {
namespace {

// The leading decimal number of the text (after white space and an optional sign), or 0.0.
float leadingFloat(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // The sign is taken by hand because std::from_chars accepts no leading "+". The test after it
    // demands a digit or a point, which keeps out "inf", "nan" and a second sign.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size() || !(std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.')) return 0.0f;
    float value = 0.0f;
    auto [rest, error] = std::from_chars(text.data() + i, text.data() + text.size(), value,
                                        std::chars_format::general);
    // A lone "." or a number out of float's range ends here as 0.0.
    if (error != std::errc()) return 0.0f;
    return negative ? -value : value;
}

}  // namespace

const std::string* SnyReport::member(const char* name) const {
    auto found = rawReport_.find(name);
    // The pointer leads into the map, so it holds good until setRawReport() replaces the members.
    return found == rawReport_.end() ? nullptr : &found->second;
}

bool SnyReport::failed() const {
    const std::string* failure = member("Failure");
    return failure && *failure != "None";
}

std::optional<std::string> SnyReport::data() const {
    if (const std::string* ascii = member("Ascii")) return *ascii;
    if (const std::string* base64 = member("Base64")) return base64Decode(*base64);
    return std::string("Error: Unknown Data");
}

std::string SnyReport::overallGrade() const {
    const std::string* grade = member("Grade");
    return grade ? *grade : " ";
}

std::string SnyReport::overallGradeLetter() const {
    const std::string* grade = member("Grade");
    if (!grade) return " ";
    // Without a blank, find() gives npos and the whole grade is returned: "A (3.5)" gives "A", and
    // "B" gives "B".
    return grade->substr(0, grade->find(' '));
}

float SnyReport::overallGradeAsFloat() const {
    const std::string* grade = member("Grade");
    if (!grade) return 0.0f;
    auto open = grade->find('(');
    if (open == std::string::npos) return 0.0f;
    auto close = grade->find(')', open + 1);
    if (close == std::string::npos) return 0.0f;
    // For "A (3.5)" open is 2 and close is 6, so the 3 characters from index 3 are read: "3.5".
    // Empty parentheses give 0.0.
    return leadingFloat(std::string_view(*grade).substr(open + 1, close - open - 1));
}

std::string SnyReport::symbology() const {
    const std::string* symbol = member("Symbol");
    return symbol ? *symbol : " ";
}

std::optional<std::string> SnyReport::base64Decode(const std::string& text) {
    auto bytes = base64DecodeBytes(text);
    if (!bytes || !isValidUtf8(*bytes)) return std::nullopt;
    return bytes;
}

}  // namespace tarnkit
