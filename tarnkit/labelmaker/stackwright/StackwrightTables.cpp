/*
 * Supplies the constant tables that encoding and drawing look up, built in three ways. The four
 * text tables are filled at compile time from character lists, so they are ready before any
 * dynamic initialisation runs. The powers of 900 and the generator coefficients live in
 * function-local statics, set up at the latest on the first call and then returned by reference.
 * The text accessors return their tables by value, so a caller may change its copy without
 * touching the shared one.
 */
#include "tarnkit/labelmaker/stackwright/StackwrightTables.h"

namespace tarnkit {
namespace stackwright {
namespace {

// Builds a 128-entry table from the characters of sub-mode values 0, 1, 2, ... (kNoTextValue: no
// character).
constexpr TextTable makeTextTable(std::initializer_list<int> characters) {
    // A character's position in the list is its value, and a negative entry uses up a value
    // without mapping a character. In the mixed list '^' is 24, the -1 takes 25, and the space
    // lands on 26.
    TextTable table{};
    for (auto& entry : table) entry = StackwrightTables::kNoTextValue;
    std::uint8_t value = 0;
    for (int c : characters) {
        if (c >= 0) table[static_cast<std::size_t>(c)] = value;
        ++value;
    }
    return table;
}

}  // namespace

// ISO/IEC 15438, text compaction character values (values 27..29 are latches and shifts).
constinit const TextTable kTextUpper = makeTextTable({'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K',
    'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', ' '});
constinit const TextTable kTextLower = makeTextTable({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k',
    'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', ' '});
constinit const TextTable kTextMixed = makeTextTable({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '&',
    '\r', '\t', ',', ':', '#', '-', '.', '$', '/', '+', '%', '*', '=', '^', -1, ' '});
constinit const TextTable kTextPunct = makeTextTable({';', '<', '>', '@', '[', '\\', ']', '_', '`', '~', '!',
    '\r', '\t', ',', ':', '\n', '-', '.', '$', '/', '"', '|', '*', '(', ')', '?', '{', '}', '\''});

}  // namespace stackwright

const std::array<std::uint64_t, 5>& StackwrightTables::fact900() {
    static const std::array<std::uint64_t, 5> powers = {1, 900, 810000, 729000000, 656100000000};
    return powers;
}

const std::array<ExactDecimal, 15>& StackwrightTables::factBigInt900() {
    // 900^i = 9^i x 10^(2i); 9^14 still fits 64 bits.
    static const std::array<ExactDecimal, 15> powers = [] {
        std::array<ExactDecimal, 15> p{};
        p[0] = {1, 0};
        // Multiplying by 900 is split into nine on the coefficient and two on the exponent, so
        // 900^2 is stored as 81 and 4.
        for (std::size_t i = 1; i < p.size(); ++i) p[i] = {p[i - 1].coefficient * 9, p[i - 1].exponent + 2};
        return p;
    }();
    return powers;
}

TextTable StackwrightTables::textToUpper() { return stackwright::kTextUpper; }
TextTable StackwrightTables::textToLower() { return stackwright::kTextLower; }
TextTable StackwrightTables::textToMixed() { return stackwright::kTextMixed; }
TextTable StackwrightTables::textToPunct() { return stackwright::kTextPunct; }

const std::array<std::vector<std::int32_t>, 9>& StackwrightTables::errorCorrectionTables() {
    // ISO/IEC 15438 Annex F: g(x) = (x - 3)(x - 3^2)...(x - 3^k) over GF(929), monic, stored
    // from the constant term up without the leading 1.
    static const std::array<std::vector<std::int32_t>, 9> tables = [] {
        std::array<std::vector<std::int32_t>, 9> t;
        for (int level = 0; level < 9; ++level) {
            const int k = 1 << (level + 1);
            std::vector<std::int32_t> g(static_cast<std::size_t>(k) + 1, 0);
            g[0] = 1;  // g holds coefficients, constant term first
            int root = 1;
            for (int j = 1; j <= k; ++j) {
                root = root * 3 % 929;
                // multiply by (x - root)
                for (int i = j; i >= 0; --i) {
                    const int shifted = i > 0 ? g[static_cast<std::size_t>(i - 1)] : 0;
                    g[static_cast<std::size_t>(i)] =
                        (shifted + 929 - g[static_cast<std::size_t>(i)] * root % 929) % 929;
                }
            }
            t[static_cast<std::size_t>(level)].assign(g.begin(), g.end() - 1);
        }
        return t;
    }();
    return tables;
}

const stackwright::SymbolPatternTable& StackwrightTables::codewordTable() {
    return stackwright::kSymbolPatterns;
}

}  // namespace tarnkit
