#pragma once
// Constant tables of PDF417 (ISO/IEC 15438) shared by every encoder: powers of 900, the text
// sub-mode tables, the Reed-Solomon generator coefficients and the symbol-character patterns.

#include <array>
#include <cstdint>
#include <vector>

#include "tarnkit/labelmaker/stackwright/SymbolPatterns.h"

namespace tarnkit {

// An exact decimal number: coefficient x 10^exponent.
struct ExactDecimal {
    std::uint64_t coefficient = 0;
    std::int32_t exponent = 0;

    friend bool operator==(const ExactDecimal&, const ExactDecimal&) = default;
};

// Value of a text byte in one sub-mode, or kNoTextValue.
using TextTable = std::array<std::uint8_t, 128>;

class StackwrightTables {
public:
    static constexpr std::uint8_t kNoTextValue = 127;

    // 900^0 .. 900^4 (byte compaction).
    static const std::array<std::uint64_t, 5>& fact900();
    // 900^0 .. 900^14, exact (numeric compaction).
    static const std::array<ExactDecimal, 15>& factBigInt900();

    // Fresh copies of the four text compaction sub-mode tables, indexed by character code.
    static TextTable textToUpper();
    static TextTable textToLower();
    static TextTable textToMixed();
    static TextTable textToPunct();

    // Generator coefficients of levels 0..8, constant term first; level L has 2^(L+1).
    static const std::array<std::vector<std::int32_t>, 9>& errorCorrectionTables();

    // Symbol characters of the clusters 0, 3 and 6 (index = row mod 3).
    static const stackwright::SymbolPatternTable& codewordTable();
};

namespace stackwright {
// The tables the encoder reads in its inner loops (the public accessors hand out copies).
extern const TextTable kTextUpper;
extern const TextTable kTextLower;
extern const TextTable kTextMixed;
extern const TextTable kTextPunct;
}  // namespace stackwright

}  // namespace tarnkit
