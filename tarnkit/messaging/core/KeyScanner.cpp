/*
 * Answers questions about one JSON message by parsing it anew on each call, so no state is kept
 * between lookups and calls do not affect each other. Lookups go through a shared parse step and a
 * member helper that gives null for a missing key or a non-object, which lets them treat both
 * cases alike. The message helpers at the end are thin uses of the general lookups on the
 * envelope's "To", "From" and "Command". Scalars are not written alike everywhere: true is "true"
 * from getKeyValue but "1" from getKeyValueAtPath and the dictionary conversion.
 */
#include "tarnkit/messaging/core/KeyScanner.h"

#include "tarnkit/messaging/core/Debug.h"
#include "tarnkit/support/Numbers.h"

namespace tarnkit {
namespace {

// Parses the text; on failure writes the error description to *error.
std::optional<Json> parse(const KeyScanner::Text& json, std::string* error) {
    if (!json) {
        *error = "No JSON text (the data was not valid UTF-8).";
        return std::nullopt;
    }
    return parseJson(*json, error);
}

// The pointer refers into the parsed tree, so it is valid only while the caller's root lives.
const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Decimal text of a number: integers without a decimal point, others in shortest form.
std::string numberText(const Json& value) {
    // Tested before the signed case, since is_number_integer also holds for unsigned values and
    // those above the int64_t maximum would not fit there.
    if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
    if (value.is_number_integer()) return formatInt(value.get<std::int64_t>());
    double d = value.get<double>();
    return formatShortest(d);
}

}  // namespace

bool KeyScanner::hasKey(std::string_view key, const Text& json) {
    std::string error;
    auto root = parse(json, &error);
    if (!root) {
        Debug::writeLine("JSON parsing error: " + error);
        return false;
    }
    // A member holding null still gives a non-null pointer, so it counts as present.
    return member(*root, key) != nullptr;
}

bool KeyScanner::hasKeyAtPath(std::string_view key, const Text& json) {
    std::string error;
    auto root = parse(json, &error);
    if (!root) {
        Debug::writeLine("JSON parsing error: " + error);
        return false;
    }
    const Json* content = member(*root, "Content");
    if (!content || !content->is_object()) return false;
    if (key == "Line1" || key == "Line2") return member(*content, key) != nullptr;
    return false;
}

std::string KeyScanner::getKeyValue(std::string_view key, const Text& json) {
    std::string error;
    auto root = parse(json, &error);
    if (!root) {
        Debug::writeLine("Error while parsing JSON string.");
        Debug::writeLine("Description: " + error);
        return "";
    }
    const Json* value = member(*root, key);
    if (key == "Content") {
        if (!value || !value->is_object()) return "";
        std::string out = "{\n";
        bool first = true;
        for (const auto& [name, v] : value->items()) {
            if (!first) out += ",\n";
            first = false;
            // Each member is serialised as an object of its own and loses its outer braces, which
            // leaves key and value correctly quoted: {"Line1":"READY"} becomes "Line1":"READY". An
            // empty Content gives the two braces with an empty line between them.
            Json single = Json::object();
            single[name] = v;
            std::string text = compactJson(single);
            if (text.size() >= 2) out += text.substr(1, text.size() - 2);
        }
        out += "\n}";
        return out;
    }
    if (!value) return "";
    if (value->is_string()) return value->get<std::string>();
    return compactJson(*value);
}

std::optional<std::string> KeyScanner::getKeyValueAtPath(std::string_view path, const Text& json) {
    std::string error;
    auto root = parse(json, &error);
    if (!root) {
        Debug::writeLine("Error parsing JSON: " + error);
        return std::nullopt;
    }
    const Json* current = &*root;
    std::size_t start = 0;
    // Takes one component per turn: for "Content.FaultNum" it looks up "Content" in the root, then
    // "FaultNum" in the result, and stops when no dot is left. A key that itself contains a dot
    // cannot be reached this way.
    while (true) {
        std::size_t dot = path.find('.', start);
        std::string_view component =
            path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Checked before each step, so a path that runs through a text, number or array gives
        // nothing.
        if (!current->is_object()) return std::nullopt;
        current = member(*current, component);
        if (!current) return std::nullopt;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (current->is_string()) return current->get<std::string>();
    if (current->is_object() || current->is_array()) return compactJson(*current);
    if (current->is_boolean()) return current->get<bool>() ? "1" : "0";
    if (current->is_null()) return "<null>";
    return numberText(*current);
}

KeyScanner::Dictionary KeyScanner::getKeyValuePairsFromElementList(
    const std::optional<std::string>& element, const Text& json) {
    Dictionary result;
    std::string error;
    auto root = parse(json, &error);
    if (!root) {
        Debug::writeLine("Error parsing JSON: " + error);
        return result;
    }
    // Without an element name the root's own members are converted; a root that is an array gives
    // an empty result.
    if (!element || element->empty()) {
        if (root->is_object()) convertDictionaryValuesToStrings(*root, result);
        return result;
    }
    const Json* value = member(*root, *element);
    if (!value) {
        Debug::writeLine("Error: Element '" + *element + "' not found in JSON data.");
        return result;
    }
    // An object is spread into its members, while any other value becomes a single entry under the
    // element's own name.
    if (value->is_object()) {
        convertDictionaryValuesToStrings(*value, result);
    } else if (value->is_string()) {
        result[*element] = value->get<std::string>();
    } else {
        result[*element] = compactJson(*value);
    }
    return result;
}

void KeyScanner::convertDictionaryValuesToStrings(const Json& source, Dictionary& target) {
    if (!source.is_object()) return;
    for (const auto& [name, value] : source.items()) {
        if (value.is_string()) {
            // An entry already in target under the same name is overwritten; the others stay.
            target[name] = value.get<std::string>();
        } else if (value.is_boolean()) {
            target[name] = value.get<bool>() ? "1" : "0";
        } else if (value.is_number()) {
            target[name] = numberText(value);
        } else {
            Debug::writeLine("Unsupported type for conversion to string for key '" + name + "'");
        }
    }
}

bool KeyScanner::isSolicitedMessageInJson(const Text& json) {
    std::string error;
    auto root = parse(json, &error);
    if (!root) {
        Debug::writeLine("JSON parsing error: " + error);
        return false;
    }
    const Json* to = member(*root, "To");
    // A numeric "To" does not count here, although getMessageIdFromJson would return its digits.
    return to && to->is_string() && !to->get<std::string>().empty();
}

bool KeyScanner::isCommandSuccessInJson(const Text& json) {
    return getKeyValue("Command", json) == "Success";
}

std::string KeyScanner::getMessageIdFromJson(const Text& json) { return getKeyValue("To", json); }

std::string KeyScanner::getExpectedMessageIdOnResponseFromJson(const Text& json) {
    return getKeyValue("From", json);
}

}  // namespace tarnkit
