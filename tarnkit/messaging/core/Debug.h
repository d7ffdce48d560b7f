#pragma once

#include <string_view>

namespace tarnkit {

// Writes lines to the system log (see tarnkit/support/Log.h for where they go).
class Debug {
public:
    // One line; percent signs and format-like sequences are written as they stand.
    static void writeLine(std::string_view text);
};

}  // namespace tarnkit
