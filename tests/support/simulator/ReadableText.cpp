/*
 * Collects each line in a buffer and flushes it, indented unless empty, at a line end.
 */
#include "tests/support/simulator/ReadableText.h"

#include <cstdio>

namespace tarnkit::test {

std::string readableText(std::string_view bytes, std::string_view indent) {
    std::string text;
    std::string line;
    auto endLine = [&] {
        text.append(line.empty() ? std::string_view() : indent).append(line).push_back('\n');
        line.clear();
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Unsigned, so that byte 0xE9 gives \xE9; a negative char would widen to a negative int
        // and need more digits.
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
            endLine();
        } else if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            endLine();
            ++i;
        } else if (c == '\t' || (c >= 0x20 && c < 0x7F)) {
            line.push_back(static_cast<char>(c));
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            line += hex;
        }
    }
    // Bytes after the last line end still form a line; input ending in LF adds no empty one.
    if (!line.empty()) endLine();
    return text;
}

}  // namespace tarnkit::test
