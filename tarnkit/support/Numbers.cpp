/*
 * Converts doubles to saturated 32-bit integers, and numbers to text through std::to_chars, which
 * ignores the locale. It writes no terminating zero, so each text runs from the buffer's start to
 * the end pointer it returns.
 */
#include "tarnkit/support/Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tarnkit {

std::int32_t saturatingTruncate(double value) {
    if (std::isnan(value)) return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    // The limits are checked before the cast, since casting a double outside the range is
    // undefined: 3e9 stops here at 2147483647, while -2.7 reaches the cast and gives -2.
    if (value <= lo) return std::numeric_limits<std::int32_t>::min();
    if (value >= hi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

std::string formatInt(long long value) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string formatFixed(double value, int decimals) {
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    return std::string(buf, r.ptr);
}

template <typename T>
static std::string shortest(T value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string formatShortest(double value) { return shortest(value); }
std::string formatShortest(float value) { return shortest(value); }

}  // namespace tarnkit
