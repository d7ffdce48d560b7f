#pragma once
// Base64 decoding as RFC 4648 section 4 defines it: the standard alphabet, "=" padding to a
// multiple of four characters, nothing else in the text (no line breaks or blanks).

#include <optional>
#include <string>
#include <string_view>

namespace tarnkit {

// The bytes the text encodes, or nothing when the text is not such Base64.
std::optional<std::string> base64DecodeBytes(std::string_view text);

}  // namespace tarnkit
