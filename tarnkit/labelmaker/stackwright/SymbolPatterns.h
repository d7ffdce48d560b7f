#pragma once
// The PDF417 symbol-character patterns of the three row clusters.

#include <array>
#include <cstdint>

namespace tarnkit::stackwright {

// Index = row mod 3 (clusters 0, 3, 6), then the codeword 0..928; modules 1..15 as 15 bits.
using SymbolPatternTable = std::array<std::array<std::uint16_t, 929>, 3>;

extern const SymbolPatternTable kSymbolPatterns;

}  // namespace tarnkit::stackwright
