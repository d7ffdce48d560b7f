/*
 * Guards JSON input and writes JSON text. parseJson() checks encoding, NUL bytes and nesting depth
 * on the raw text before the parser runs, and reports failure as an empty result with an optional
 * message. For output, jsonQuote() wraps jsonEscape() for hand-built texts, while compactJson()
 * prints a parsed value.
 */
#include "tarnkit/support/Json.h"

#include "tarnkit/support/Utf8.h"

namespace tarnkit {

// Counts brackets outside strings in one pass, without checking that they match: {"a":["["]} gives
// 2, because the quoted bracket is ignored.
std::size_t jsonNestingDepth(std::string_view text) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                // The character after a backslash is skipped, so an escaped quote does not end the
                // string.
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '{':
            case '[':
                if (++depth > deepest) deepest = depth;
                break;
            case '}':
            case ']':
                // The count is unsigned, so a stray closing bracket must not take it below zero,
                // where it would wrap.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return deepest;
}

std::optional<Json> parseJson(std::string_view text, std::string* error, bool allowScalarRoot) {
    // Writes the message only if the caller passed a place for it; on success that string is left
    // untouched.
    auto fail = [&](std::string message) -> std::optional<Json> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    if (!isValidUtf8(text)) return fail("The text is not valid UTF-8.");
    // The parser reads a NUL byte as the end of the text and would accept whatever follows it;
    // inside a string a raw NUL is no valid JSON either.
    if (text.find('\0') != std::string_view::npos) return fail("The text holds a NUL byte.");
    if (jsonNestingDepth(text) > kJsonMaxDepth) {
        return fail("The JSON text nests deeper than " + std::to_string(kJsonMaxDepth) + " levels.");
    }
    Json value;
    try {
        value = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        return fail(e.what());
    }
    // Tested after parsing, so a lone number or text is refused unless the caller allows it.
    if (!allowScalarRoot && !value.is_object() && !value.is_array()) {
        return fail("The JSON text does not start with an array or object.");
    }
    return value;
}

std::string jsonEscape(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Plain char may be signed: without the cast, UTF-8 bytes from 0x80 up would count as
        // below 0x20 and be escaped instead of copied.
        auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (u < 0x20) {
                    out += "\\u00";
                    // The two hex digits come from the high and low four bits: 0x1F gives 1 and f.
                    out += hex[u >> 4];
                    out += hex[u & 0xF];
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::string jsonQuote(std::string_view text) { return "\"" + jsonEscape(text) + "\""; }

std::string compactJson(const Json& value) {
    try {
        // dump() throws when a string in the value is not valid UTF-8; the caller then gets "".
        return value.dump();
    } catch (const Json::exception&) {
        return "";
    }
}

}  // namespace tarnkit
