/*
 * Flattens an alert's "Content" into a map of texts and judges single JSON values as true or
 * false. Nested values stay JSON text in the map, so a reader such as RfidReport::failed can parse
 * them again and pass their members to reportTruth.
 */
#include "tarnkit/messaging/management/ReportContent.h"

#include <cctype>

#include "tarnkit/messaging/core/Debug.h"
#include "tarnkit/messaging/core/KeyScanner.h"
#include "tarnkit/support/Json.h"

namespace tarnkit {

std::map<std::string, std::string> reportFromContent(const std::optional<std::string>& message) {
    std::map<std::string, std::string> report;
    std::string error = "no text";
    auto root = message ? parseJson(*message, &error) : std::nullopt;
    if (!root) {
        Debug::writeLine("Error parsing JSON: " + error);
        return report;
    }
    // The object test comes first and the key test second, so the lookup below neither runs on an
    // array or a plain value nor inserts a missing "Content".
    if (!root->is_object() || !root->contains("Content")) {
        Debug::writeLine("Error: Element 'Content' not found in JSON data.");
        return report;
    }
    const Json& content = (*root)["Content"];
    if (!content.is_object()) {
        report["Content"] = content.is_string() ? content.get<std::string>() : compactJson(content);
        return report;
    }
    for (const auto& [name, value] : content.items()) {
        if (value.is_object() || value.is_array()) {
            report[name] = compactJson(value);
        } else {
            // The converter takes a whole object, so each plain member is wrapped in an object of
            // its own.
            KeyScanner::convertDictionaryValuesToStrings(Json::object({{name, value}}), report);
        }
    }
    return report;
}

bool reportTruth(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0.0;
    if (!value.is_string()) return true;
    const auto& text = value.get_ref<const std::string&>();
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0') ++i;
    // Nothing left means false: "", "+" and "000" end here, while " -007" stops at the 7 and is
    // true, and "0.5" stops at the point and is false.
    if (i == text.size()) return false;
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

}  // namespace tarnkit
