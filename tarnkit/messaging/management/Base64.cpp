/*
 * Decodes Base64 four characters at a time: each group is gathered into a 24-bit number and split
 * into one to three bytes.
 */
#include "tarnkit/messaging/management/Base64.h"

#include <cstdint>

namespace tarnkit {
namespace {

// Value of one character of the standard alphabet, or -1.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::optional<std::string> base64DecodeBytes(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // The length is a nonzero multiple of four here, so the second-to-last character exists.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t at = 0; at < text.size(); at += 4) {
        const bool last = at + 4 == text.size();
        const std::size_t data = last ? 4 - padding : 4;
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            group <<= 6;
            // The shift above still happens for padding, so the data bits end up at the top:
            // "TQ==" gives 19 and 16, the group 0x4D0000 and the single byte 0x4D.
            if (i >= data) continue;  // a padding character of the last group
            int v = sextet(text[at + i]);
            if (v < 0) return std::nullopt;  // "=" inside the text lands here too
            group |= static_cast<std::uint32_t>(v);
        }
        out += static_cast<char>(group >> 16);
        if (data > 2) out += static_cast<char>((group >> 8) & 0xFF);
        if (data > 3) out += static_cast<char>(group & 0xFF);
    }
    return out;
}

}  // namespace tarnkit
