#pragma once
// Lookups of keys, dotted paths and element members in one JSON text at a time.
//
// Every lookup parses the text again (strictly: one object or array, valid UTF-8, bounded depth).
// Parse errors never throw: each lookup logs its own line and returns its default. An absent
// text (a reply that was not valid UTF-8) is treated as unparsable.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tarnkit/support/Json.h"

namespace tarnkit {

class KeyScanner {
public:
    using Dictionary = std::map<std::string, std::string>;
    using Text = std::optional<std::string>;

    // Whether the root object has a member of that name (any value, null included).
    static bool hasKey(std::string_view key, const Text& json);
    // Whether the root's "Content" object holds "Line1" or "Line2" (the two display lines);
    // any other key gives false.
    static bool hasKeyAtPath(std::string_view key, const Text& json);
    // The root member's value as text: a string unquoted, an object or array as compact JSON, a
    // scalar as its JSON text; "" when missing. "Content" gives its members one per line.
    static std::string getKeyValue(std::string_view key, const Text& json);
    // The value at a dotted path ("Content.FaultNum"), or nothing when a component is missing or
    // steps into a non-object. Numbers give decimal text, true/false "1"/"0", null "<null>".
    static std::optional<std::string> getKeyValueAtPath(std::string_view path, const Text& json);
    // The members of the named element (or of the root, for an empty name) as texts.
    static Dictionary getKeyValuePairsFromElementList(const std::optional<std::string>& element,
                                                      const Text& json);
    // Copies text and number members into target as texts; logs and skips the others.
    static void convertDictionaryValuesToStrings(const Json& source, Dictionary& target);

    // Whether the message carries a non-empty top-level "To" text.
    static bool isSolicitedMessageInJson(const Text& json);
    // Whether "Command" is "Success".
    static bool isCommandSuccessInJson(const Text& json);
    // "To", or "".
    static std::string getMessageIdFromJson(const Text& json);
    // "From", or "".
    static std::string getExpectedMessageIdOnResponseFromJson(const Text& json);
};

}  // namespace tarnkit
