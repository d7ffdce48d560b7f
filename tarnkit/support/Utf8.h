#pragma once

#include <cstddef>
#include <string_view>

namespace tarnkit {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// Length of the longest prefix that does not end inside a multi-byte character: the bytes past
// it are the start of a character whose remaining bytes have not arrived yet (at most 3).
std::size_t utf8CompletePrefix(std::string_view bytes);

}  // namespace tarnkit
