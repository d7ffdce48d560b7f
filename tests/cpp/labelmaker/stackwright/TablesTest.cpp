// The constant tables: anchors of the standard and the structure of the symbol characters.

#include <gtest/gtest.h>

#include <set>

#include "tarnkit/labelmaker/stackwright/Stackwright.h"
#include "tarnkit/labelmaker/stackwright/StackwrightTables.h"

namespace tarnkit {
namespace {

TEST(StackwrightTables, SymbolCharactersHaveTheStandardStructure) {
    const auto& table = StackwrightTables::codewordTable();
    for (int k = 0; k < 3; ++k) {
        std::set<std::uint16_t> cluster;
        for (int cw = 0; cw < 929; ++cw) {
            const std::uint16_t entry = table[k][cw];
            // An entry holds 15 modules, so bit 15 must stay clear or it would run into the
            // leading bar added below.
            ASSERT_LT(entry, 32768);
            cluster.insert(entry);
            // Modules 0..16: bar, 15 stored modules, space.
            const std::uint32_t modules = (1u << 16) | (static_cast<std::uint32_t>(entry) << 1);
            std::vector<int> widths;
            int bit = 16;
            // Measures the runs from the left, expecting bar and space in turn. Entry 27360 is
            // 11101010111000000 with its outer modules and gives the widths 3, 1, 1, 1, 1, 1, 3,
            // 6, which add up to 17.
            for (int element = 0; element < 8 && bit >= 0; ++element) {
                const std::uint32_t colour = element % 2 == 0 ? 1 : 0;
                int w = 0;
                while (bit >= 0 && ((modules >> bit) & 1u) == colour) {
                    ++w;
                    --bit;
                }
                widths.push_back(w);
            }
            // A bit of -1 means that eight runs used up all 17 modules; any other value means that
            // more runs follow.
            ASSERT_EQ(bit, -1) << "cluster " << 3 * k << " codeword " << cw << ": more than 8 elements";
            // The loop also ends when the modules run out early, so a character with too few
            // elements is caught here.
            ASSERT_EQ(widths.size(), 8u);
            for (int w : widths) ASSERT_TRUE(w >= 1 && w <= 6) << "codeword " << cw;
            // The cluster number comes from the four bar widths alone. For the widths 3, 1, 1, 3
            // of entry 27360 it is 3 - 1 + 1 - 3 = 0. Adding 9 before the last reduction keeps a
            // negative sum in the range 0 to 8.
            const int cl = ((widths[0] - widths[2] + widths[4] - widths[6]) % 9 + 9) % 9;
            ASSERT_EQ(cl, 3 * k) << "codeword " << cw;
        }
        // The set drops duplicates, so a full count proves that no pattern occurs twice within the
        // cluster.
        EXPECT_EQ(cluster.size(), 929u);
    }
    // Anchors.
    EXPECT_EQ(table[0][0], 27360);
    EXPECT_EQ(table[0][900], 1586);
    EXPECT_EQ(table[1][0], 31408);
    EXPECT_EQ(table[1][928], 8083);
    EXPECT_EQ(table[2][0], 22000);
    EXPECT_EQ(table[2][928], 25589);
}

TEST(StackwrightTables, SymbolCharactersAreUnique) {
    // No character stands in two clusters either: 2787 distinct patterns.
    const auto& table = StackwrightTables::codewordTable();
    // All clusters go into one set, so a pattern shared between two of them would lower the count.
    std::set<std::uint16_t> patterns;
    for (const auto& cluster : table) patterns.insert(cluster.begin(), cluster.end());
    EXPECT_EQ(patterns.size(), 3u * 929u);
}

TEST(StackwrightTables, ErrorCorrectionCoefficients) {
    const auto& t = StackwrightTables::errorCorrectionTables();
    for (int level = 0; level < 9; ++level) EXPECT_EQ(t[level].size(), std::size_t{2} << level);
    // Lowest power first, without the leading 1: (x - 3)(x - 9) = x² - 12x + 27, and -12 is 917
    // modulo 929.
    EXPECT_EQ(t[0], (std::vector<std::int32_t>{27, 917}));
    EXPECT_EQ(t[1], (std::vector<std::int32_t>{522, 568, 723, 809}));
    EXPECT_EQ(t[2], (std::vector<std::int32_t>{237, 308, 436, 284, 646, 653, 428, 379}));
    // Level 8 has 512 coefficients, so just its two ends are compared as anchors.
    EXPECT_EQ((std::vector<std::int32_t>(t[8].begin(), t[8].begin() + 4)),
              (std::vector<std::int32_t>{352, 77, 373, 504}));
    EXPECT_EQ((std::vector<std::int32_t>(t[8].end() - 4, t[8].end())),
              (std::vector<std::int32_t>{31, 121, 303, 263}));
}

TEST(StackwrightTables, PowersOf900) {
    EXPECT_EQ(StackwrightTables::fact900(),
              (std::array<std::uint64_t, 5>{1, 900, 810000, 729000000, 656100000000}));
    const auto& big = StackwrightTables::factBigInt900();
    // The pair is a whole number and a power of ten, so 900 is 9 and 2, and the fourteenth power
    // is 9 to the 14th with 28 zeros. This keeps powers exact that do not fit 64 bits.
    EXPECT_EQ(big[0], (ExactDecimal{1, 0}));
    EXPECT_EQ(big[1], (ExactDecimal{9, 2}));
    EXPECT_EQ(big[14], (ExactDecimal{22876792454961ull, 28}));
}

TEST(StackwrightTables, TextSubModes) {
    const TextTable upper = StackwrightTables::textToUpper(), lower = StackwrightTables::textToLower(),
                    mixed = StackwrightTables::textToMixed(), punct = StackwrightTables::textToPunct();
    // 127 marks a character that the sub-mode cannot express, so the count covers real entries
    // only. Upper and lower have 26 letters and the space.
    auto count = [](const TextTable& t) { return std::count_if(t.begin(), t.end(), [](auto v) { return v != 127; }); };
    EXPECT_EQ(count(upper), 27);
    EXPECT_EQ(count(lower), 27);
    EXPECT_EQ(count(mixed), 26);
    EXPECT_EQ(count(punct), 29);
    EXPECT_EQ(upper[' '], 26);
    EXPECT_EQ(mixed[' '], 26);
    EXPECT_EQ(punct[' '], 127);
    EXPECT_EQ(punct['\n'], 15);
    EXPECT_EQ(mixed['\n'], 127);
    EXPECT_EQ(mixed['\r'], 11);
    EXPECT_EQ(punct['\t'], 12);
    EXPECT_EQ(punct['\''], 28);
    // In the mixed sub-mode the value 25 switches to punctuation, so no character may be mapped to
    // it.
    EXPECT_EQ(std::count(mixed.begin(), mixed.end(), 25), 0);
    // Every text byte (9, 10, 13, 32..126) is in some table, no other byte in any.
    for (int b = 0; b < 128; ++b) {
        const bool text = b == 9 || b == 10 || b == 13 || (b >= 32 && b <= 126);
        const bool found = upper[b] != 127 || lower[b] != 127 || mixed[b] != 127 || punct[b] != 127;
        EXPECT_EQ(found, text) << b;
    }
    // A fresh copy each time.
    TextTable copy = StackwrightTables::textToUpper();
    // Changing the copy must not reach the table behind it: a new call still gives 0 for 'A'.
    copy['A'] = 99;
    EXPECT_EQ(StackwrightTables::textToUpper()['A'], 0);
}

TEST(StackwrightTables, Version) { EXPECT_EQ(Stackwright::versionNumber(), "Ver. 2.2 - 2020-09-08"); }

}  // namespace
}  // namespace tarnkit
