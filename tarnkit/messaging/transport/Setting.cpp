/*
 * Builds a Setting from a JSON properties object and prints one as a single line of text.
 * fromProperties() reads text members through memberText() and numeric ones through
 * memberNumber(), so a range or step may arrive either as a JSON number or as a text. A member of
 * an unexpected kind does not fail: a text member takes its compact JSON, a numeric one 0.0.
 */
#include "tarnkit/messaging/transport/Setting.h"

#include <charconv>

#include "tarnkit/support/Numbers.h"

namespace tarnkit {
namespace {

// The unsigned test comes first because is_number_integer() also holds for unsigned values, and
// one above the signed 64-bit maximum would come out negative.
std::string numberText(const Json& value) {
    if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
    if (value.is_number_integer()) return formatInt(value.get<std::int64_t>());
    return formatShortest(value.get<double>());
}

std::string elementText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return numberText(value);
    return compactJson(value);
}

// Null gives no text here, but a null inside "Options" goes straight to elementText() and becomes
// the text "null".
Setting::Text memberText(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return elementText(*it);
}

// The leading decimal number of a text ("0.5", " -2e1x"); 0.0 without one.
double leadingDouble(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    // std::from_chars accepts a leading minus but no plus, so the plus is stepped over: " +0.5mm"
    // gives 0.5.
    if (i < text.size() && text[i] == '+') ++i;
    double value = 0.0;
    auto result = std::from_chars(text.data() + i, text.data() + text.size(), value,
                                  std::chars_format::general);
    // A number too large for a double also reports an error and gives 0.0.
    return result.ec == std::errc() ? value : 0.0;
}

double memberNumber(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return leadingDouble(value.get<std::string>());
    return 0.0;
}

}  // namespace

Setting Setting::fromProperties(const Json& properties) {
    Setting setting;
    // A named object, so that the reference below stays valid and properties need not be copied.
    const Json empty = Json::object();
    const Json& object = properties.is_object() ? properties : empty;
    setting.setType(memberText(object, "Type"));
    setting.setPermission(memberText(object, "Perm"));
    setting.setValue(memberText(object, "Value"));
    auto inc = object.find("Inc");
    setting.setIncrement(inc == object.end() ? 0.0 : memberNumber(*inc));
    auto options = object.find("Options");
    if (options != object.end() && options->is_array()) {
        std::vector<std::string> texts;
        for (const auto& element : *options) texts.push_back(elementText(element));
        setting.setOptions(std::move(texts));
    } else {
        setting.setOptions(std::nullopt);
    }
    if (auto min = object.find("Min"); min != object.end()) setting.setMinimum(memberNumber(*min));
    if (auto max = object.find("Max"); max != object.end()) setting.setMaximum(memberNumber(*max));
    return setting;
}

std::string Setting::joinWithArray(const std::vector<std::string>& texts, char delimiter) {
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) joined += delimiter;
        joined += texts[i];
    }
    return joined;
}

std::string Setting::toString() const {
    std::string joined = options_ ? joinWithArray(*options_, ',') : "";
    // Tests the joined text, not the list: a null list, an empty list and a list holding one empty
    // text each print "None".
    if (joined.empty()) joined = "None";
    return "Value= " + value_.value_or("(null)") + ", Type= " + type_.value_or("(null)") +
           ", Permission= " + permission_.value_or("(null)") + ", Options= " + joined +
           ", Minimum= " + formatFixed(minimum_, 2) + ", Maximum= " + formatFixed(maximum_, 2) +
           ", Increment= " + formatFixed(increment_, 2);
}

}  // namespace tarnkit
