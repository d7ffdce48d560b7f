/*
 * Reads a printer configuration from its JSON text, tells whether it can be written, and writes it
 * as one JSON object. One test, whether the data parses as an object or array, decides both how
 * toString writes the data and whether writeProblem looks at its nesting, so the two must keep
 * sharing it. toString checks nothing itself, so a caller that needs the text to read back whole
 * asks writeProblem first.
 */
#include "tarnkit/messaging/management/Config.h"

#include <cctype>
#include <limits>
#include <utility>

#include "tarnkit/messaging/core/KeyScanner.h"
#include "tarnkit/support/Json.h"
#include "tarnkit/support/Numbers.h"
#include "tarnkit/support/Utf8.h"

namespace tarnkit {
namespace {

// Data nested deeper than this would not fit, with the configuration and a reply around it, in
// what the library reads.
constexpr std::size_t kDataMaxDepth = kJsonMaxDepth - 2;

// Data that is a JSON object or array goes in as it stands; anything else as a JSON string.
bool dataIsRaw(const std::string& data) {
    auto parsed = parseJson(data);
    // Data such as 12 or true parses as JSON too but is no container, so it is written as a quoted
    // string.
    return parsed && (parsed->is_object() || parsed->is_array());
}

std::string dataValue(const std::string& data) { return dataIsRaw(data) ? data : jsonQuote(data); }

}  // namespace

std::int32_t leadingInt32(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    constexpr long long cap = 1LL << 40;  // far past the 32-bit range, so saturation is exact
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // Once the cap is reached, further digits are passed over without being added, so the
        // value stays below about 1.1e13 and cannot overflow. "5000000000" is read in full and
        // then limited to 2147483647.
        if (value < cap) value = value * 10 + (text[i] - '0');
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

Config::Config(const std::string& cfgContent) {
    model_ = KeyScanner::getKeyValue("Model", cfgContent);
    name_ = KeyScanner::getKeyValue("Name", cfgContent);
    number_ = leadingInt32(KeyScanner::getKeyValue("Number", cfgContent));
    programFile_ = KeyScanner::getKeyValue("Program Part", cfgContent);
    data_ = KeyScanner::getKeyValue("Data", cfgContent);
}

std::optional<std::string> Config::writeProblem() const {
    const std::pair<const char*, const std::string*> texts[] = {
        {"Model", &model_}, {"Program Part", &programFile_}, {"Name", &name_}, {"Data", &data_}};
    for (const auto& [member, text] : texts) {
        if (!isValidUtf8(*text)) return std::string("The configuration's \"") + member + "\" is not valid UTF-8.";
    }
    // Only data written as raw JSON adds nesting to the text; quoted data is one string however
    // many braces it holds.
    if (dataIsRaw(data_) && jsonNestingDepth(data_) > kDataMaxDepth) {
        return "The configuration's \"Data\" nests deeper than " + std::to_string(kDataMaxDepth) + " levels.";
    }
    return std::nullopt;
}

void Config::initComm() {
    number_ = 0;
    model_.clear();
    name_.clear();
    programFile_.clear();
    data_.clear();
}

std::string Config::toString() const {
    return "{\"Model\": " + jsonQuote(model_) + ", \"Program Part\": " + jsonQuote(programFile_) +
           ", \"Number\": " + formatInt(number_) + ", \"Name\": " + jsonQuote(name_) +
           ", \"Data\": " + dataValue(data_) + "}";
}

}  // namespace tarnkit
