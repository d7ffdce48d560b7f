#pragma once
// One strict JSON parser and one quoting rule for the whole library.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tarnkit {

using Json = nlohmann::ordered_json;

// Deepest nesting of objects and arrays that parseJson accepts.
constexpr std::size_t kJsonMaxDepth = 64;

// Parses one JSON text strictly: exactly one value with nothing but white space after it, valid
// UTF-8 without NUL bytes, nesting no deeper than kJsonMaxDepth, and (unless allowScalarRoot) an object or array at
// the root. On failure returns nothing and, when error is given, stores a description there.
std::optional<Json> parseJson(std::string_view text, std::string* error = nullptr,
                              bool allowScalarRoot = false);

// The text escaped for use between double quotes in JSON: '"', '\\' and control characters.
std::string jsonEscape(std::string_view text);
// The text as a JSON string literal, quotes included.
std::string jsonQuote(std::string_view text);

// Compact JSON text of a value: no blanks or line breaks; "" if it cannot be written
// (a string that is not valid UTF-8).
std::string compactJson(const Json& value);

// Deepest nesting of objects and arrays in a JSON text, counting only brackets outside strings.
std::size_t jsonNestingDepth(std::string_view text);

}  // namespace tarnkit
