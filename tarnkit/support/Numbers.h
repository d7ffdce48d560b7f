#pragma once
// Number conversions and texts that do not depend on the locale.

#include <cstdint>
#include <string>

namespace tarnkit {

// Truncates toward zero into a signed 32-bit integer, saturating at its limits; NaN gives 0.
std::int32_t saturatingTruncate(double value);

// Decimal text of an integer ("-12").
std::string formatInt(long long value);
// Fixed-point text with the given number of decimals ("2.50").
std::string formatFixed(double value, int decimals);
// Shortest text that reads back as the same value: "3", "2.5", "0.1".
std::string formatShortest(double value);
std::string formatShortest(float value);

}  // namespace tarnkit
