#include "tarnkit/support/Utf8.h"

#include <cstdint>

namespace tarnkit {
namespace {

// Number of bytes of the sequence a lead byte starts, or 0 for a byte that cannot lead.
int sequenceLength(std::uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool isContinuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        std::uint8_t b = p[i];
        int len = sequenceLength(b);
        if (len == 0 || i + len > n) return false;
        if (len >= 2) {
            std::uint8_t second = p[i + 1];
            if (!isContinuation(second)) return false;
            // Second-byte limits exclude overlong forms, surrogates and values past U+10FFFF.
            if (b == 0xE0 && second < 0xA0) return false;
            if (b == 0xED && second > 0x9F) return false;
            if (b == 0xF0 && second < 0x90) return false;
            if (b == 0xF4 && second > 0x8F) return false;
            for (int k = 2; k < len; ++k) {
                if (!isContinuation(p[i + k])) return false;
            }
        }
        i += len;
    }
    return true;
}

std::size_t utf8CompletePrefix(std::string_view bytes) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t n = bytes.size();
    // Look back over at most three continuation bytes for the lead byte of the last character.
    std::size_t back = 0;
    while (back < 3 && back < n && isContinuation(p[n - 1 - back])) ++back;
    if (back == n) return n;
    std::size_t leadPos = n - 1 - back;
    int len = sequenceLength(p[leadPos]);
    if (len > 1 && static_cast<std::size_t>(len) > back + 1) return leadPos;
    return n;
}

}  // namespace tarnkit
