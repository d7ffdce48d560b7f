// Error correction, sizing, module matrix and pixel image.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tarnkit/labelmaker/stackwright/Stackwright.h"
#include "tarnkit/labelmaker/stackwright/StackwrightTables.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit {
namespace {

using Codewords = std::vector<std::int32_t>;

// An encoder whose data codewords are n entries (as though encoded), with the level chosen; at
// the fixed level 0 the total is n + 2.
Stackwright withDataCodewords(std::size_t n, ErrorCorrectionLevel request = ErrorCorrectionLevel::LEVEL_0) {
    Stackwright s;
    s.setErrorCorrection(request);
    Codewords data(n, 1);
    // Entry 0 is the slot for the length and counts towards n: with n = 8 there are seven content
    // codewords, and at level 0 the total is 10.
    data[0] = 0;
    s.setDataCodewords(data);
    // The level follows from the request and the number of data codewords, so this call has to
    // come after both setters. Made earlier, it would judge an automatic request against an empty
    // list.
    s.SetErrorCorrectionLevel();
    return s;
}

std::string rowText(const ModuleMatrix& m, std::int32_t r, std::int32_t from, std::int32_t count) {
    std::string out;
    for (std::int32_t c = from; c < from + count; ++c) out += m.at(r, c) ? '1' : '0';
    return out;
}

// The codeword whose pattern in the row's cluster matches the 17 modules at `from`.
std::int32_t readCodeword(const ModuleMatrix& m, std::int32_t r, std::int32_t from) {
    // Neighbouring rows use different clusters, repeating every three rows, so the same codeword
    // has another pattern in row 0 than in row 1.
    const auto& table = StackwrightTables::codewordTable()[static_cast<std::size_t>(r % 3)];
    std::uint32_t bits = 0;
    // Module 0 is a bar and module 16 a space in any character, so the table leaves both out. The
    // 15 modules between them are gathered with the leftmost as the highest bit, the order of the
    // table entries.
    for (int i = 1; i <= 15; ++i) bits = bits << 1 | m.at(r, from + i);
    for (std::int32_t cw = 0; cw < 929; ++cw)
        if (table[static_cast<std::size_t>(cw)] == bits) return cw;
    // No codeword is negative, so an unreadable character makes the caller's comparison fail
    // instead of passing for a real value.
    return -1;
}

TEST(StackwrightErrorCorrection, StandardExample) {
    // ISO/IEC 15438 Annex: "PDF417" as 5, 453, 178, 121, 239 at level 1.
    std::vector<std::int32_t> grid = {5, 453, 178, 121, 239, 0, 0, 0, 0};
    Stackwright s;
    s.setErrorCorrectionLevel(ErrorCorrectionLevel::LEVEL_1);
    // The result is written in place: entry 0 gives the number of data codewords, itself included,
    // and the four zeros behind them receive the correction of level 1.
    s.calculateErrorCorrection(grid, 0);
    EXPECT_EQ(grid, (Codewords{5, 453, 178, 121, 239, 452, 327, 657, 619}));
}

TEST(StackwrightErrorCorrection, StandardExampleAsSymbol) {
    // The text of the example encodes to those codewords; on one column the symbol has 9 rows and
    // every character reads back.
    Stackwright s;
    s.SetErrorCorrection(ErrorCorrectionLevel::LEVEL_1);
    // Five data and four correction codewords on one column give exactly nine rows, so there are
    // no pads and the column can be read from top to bottom as the whole codeword sequence.
    s.SetDefaultDataColumns(1);
    s.encodeWithStringData("PDF417");
    // The length slot is still 0 in the stored codewords; the 5 appears only in what is drawn, as
    // the reading below shows.
    EXPECT_EQ(s.dataCodewords(), (Codewords{0, 453, 178, 121, 239}));
    EXPECT_EQ(s.dataRows(), 9);
    const ModuleMatrix& m = s.createBarcodeMatrix();
    Codewords read;
    // The first data column begins at module 34, after 17 modules of start pattern and 17 of left
    // row indicator.
    for (std::int32_t r = 0; r < 9; ++r) read.push_back(readCodeword(m, r, 34));
    EXPECT_EQ(read, (Codewords{5, 453, 178, 121, 239, 452, 327, 657, 619}));
}

// The division one codeword at a time, every step reduced, as the standard gives it.
Codewords referenceCorrection(const Codewords& data, int level) {
    // The coefficients stand lowest power first and the leading 1 is left out. With level 0, {27,
    // 917}, and the single data codeword 1, t is 1, e becomes {902, 12}, and the result is 917,
    // 27.
    const auto& a = StackwrightTables::errorCorrectionTables()[static_cast<std::size_t>(level)];
    const std::size_t k = a.size();
    std::vector<std::int64_t> e(k, 0);
    for (std::int32_t d : data) {
        const std::int64_t t = (d + e[k - 1]) % 929;
        // Runs downwards so that e[j - 1] still holds the value of the previous step. The
        // remainder of a negative number is negative in C++, hence the second addition of 929 and
        // reduction.
        for (std::size_t j = k - 1; j > 0; --j) e[j] = ((e[j - 1] - t * a[j]) % 929 + 929) % 929;
        e[0] = ((-t * a[0]) % 929 + 929) % 929;
    }
    Codewords out;
    // The correction codewords are the negated remainder, highest power first. The outer reduction
    // keeps a remainder of 0 at 0, where 929 - 0 would be no valid codeword.
    for (std::size_t j = k; j-- > 0;) out.push_back(static_cast<std::int32_t>((929 - e[j]) % 929));
    return out;
}

TEST(StackwrightErrorCorrection, EveryLevelAndLengthMatchesTheStepwiseDivision) {
    // Largest sums (every codeword 928), the most data a level allows, and lengths around the
    // block size of the division.
    std::mt19937 rng(929);
    for (int level = 0; level <= 8; ++level) {
        // Level 0 has 2 correction codewords and each level doubles that, up to 512 at level 8.
        // The last length in the list below is therefore 926 at level 0 but 416 at level 8.
        const std::int32_t k = 2 << level;
        for (std::int32_t m : {1, 2, 3, 4, 5, 7, 8, 9, 100, 928 - k}) {
            for (int fill = 0; fill < 3; ++fill) {
                Codewords grid(static_cast<std::size_t>(m + k), 0);
                // The fill covers the correction slots as well, so for the first two fills the
                // calculation has to overwrite old values there and must not take them into the
                // division.
                for (auto& cw : grid) cw = fill == 0 ? 928 : fill == 1 ? static_cast<std::int32_t>(rng() % 929) : 0;
                // The first entry must state the data count, so it replaces the fill. For m = 1 it
                // is the only data codeword, and the three fills differ just in the slots to be
                // overwritten.
                grid[0] = m;
                // Copied before the call, because the grid is changed in place and the data part
                // is then checked to be untouched.
                const Codewords data(grid.begin(), grid.begin() + m);
                stackwright::calculateErrorCorrection(grid, static_cast<ErrorCorrectionLevel>(level));
                EXPECT_EQ(Codewords(grid.begin(), grid.begin() + m), data);
                EXPECT_EQ(Codewords(grid.begin() + m, grid.end()), referenceCorrection(data, level))
                    << "level " << level << ", " << m << " codewords, fill " << fill;
            }
        }
    }
}

TEST(StackwrightErrorCorrection, MoreCodewordsThanASymbolHoldsDivideAlike) {
    // Only a direct call of the Python step hands over so many; the division is the same.
    std::mt19937 rng(15438);
    for (int level : {0, 5, 8}) {
        for (std::size_t m : {929u, 1000u, 5000u}) {
            Codewords data(m);
            for (auto& cw : data) cw = static_cast<std::int32_t>(rng() % 929);
            // The size of the output is the number of correction codewords for the level, and the
            // caller provides it. No length entry is set here: the data are divided as they stand.
            Codewords out(std::size_t{2} << level);
            stackwright::errorCorrectionCodewords(data, level, out);
            EXPECT_EQ(out, referenceCorrection(data, level)) << "level " << level << ", " << m << " codewords";
        }
    }
}

TEST(StackwrightErrorCorrection, LevelChoice) {
    struct Case {
        std::size_t n;
        ErrorCorrectionLevel request;
        ErrorCorrectionLevel level;
        std::int32_t length;
    };
    using L = ErrorCorrectionLevel;
    // The pairs 40/41 and 160/161 sit on both sides of a step of the automatic choice. A fixed
    // request keeps its level whatever the count, as 500 codewords at level 0 show.
    const Case cases[] = {
        {40, L::AUTO_NORMAL, L::LEVEL_2, 8},   {41, L::AUTO_NORMAL, L::LEVEL_3, 16},
        {160, L::AUTO_NORMAL, L::LEVEL_3, 16}, {161, L::AUTO_NORMAL, L::LEVEL_4, 32},
        {321, L::AUTO_NORMAL, L::LEVEL_5, 64}, {864, L::AUTO_NORMAL, L::LEVEL_6, 128},
        {864, L::AUTO_HIGH, L::LEVEL_8, 512},  {10, L::AUTO_LOW, L::LEVEL_1, 4},
        {10, L::AUTO_MEDIUM, L::LEVEL_3, 16},  {500, L::LEVEL_0, L::LEVEL_0, 2},
    };
    for (const auto& c : cases) {
        const Stackwright s = withDataCodewords(c.n, c.request);
        EXPECT_EQ(s.errorCorrectionLevel(), c.level) << c.n;
        EXPECT_EQ(s.errorCorrectionLength(), c.length) << c.n;
    }
}

TEST(StackwrightErrorCorrection, GridMustHoldItsCodewords) {
    Stackwright s;
    s.setErrorCorrectionLevel(ErrorCorrectionLevel::LEVEL_1);
    // Five data codewords and the four of level 1 need nine entries, and there are seven.
    std::vector<std::int32_t> shortGrid = {5, 1, 2, 3, 4, 0, 0};
    EXPECT_THROW(s.calculateErrorCorrection(shortGrid, 0), Exception);
    // The size is right here, 2 + 4 entries, so it is the value 5000, above the largest codeword
    // 928, that has to be refused.
    std::vector<std::int32_t> badCodeword = {2, 5000, 0, 0, 0, 0};
    EXPECT_THROW(s.calculateErrorCorrection(badCodeword, 0), Exception);
    // Without a first entry there is no data count to read.
    std::vector<std::int32_t> empty;
    EXPECT_THROW(s.calculateErrorCorrection(empty, 0), Exception);
}

TEST(StackwrightSize, AutomaticSizing) {
    struct Case {
        std::size_t data;
        std::int32_t rows, columns;
    };
    // Fixed level 0 (2 error-correction codewords): total = data + 2. Default 3 columns.
    const Case cases[] = {{8, 4, 3}, {268, 90, 3}, {269, 90, 4}, {1, 3, 3}, {2, 3, 3}};
    for (const auto& c : cases) {
        Stackwright s = withDataCodewords(c.data, ErrorCorrectionLevel::LEVEL_0);
        stackwright::EncoderState st = s.state();
        // Sizes the local state directly, so the result can be checked without encoding any text
        // first.
        stackwright::sizeAutomatically(st);
        EXPECT_EQ(st.dataRows, c.rows) << c.data;
        EXPECT_EQ(st.dataColumns, c.columns) << c.data;
    }
}

TEST(StackwrightSize, NeverFewerThanThreeRows) {
    Stackwright s;
    // The few codewords of this text would fit in fewer than three rows of 30, so the row count
    // comes from the minimum and pads fill the rest.
    s.SetDefaultDataColumns(30);
    s.encodeWithStringData("ABCDE");
    EXPECT_EQ(s.dataRows(), 3);
    EXPECT_EQ(s.dataColumns(), 30);
    EXPECT_EQ(s.createBarcodeMatrix().rows, 3);
}

TEST(StackwrightSize, NeverMoreThan928Codewords) {
    // 926 data codewords + 2 = 928 fit exactly, on any default column count; one more overflows.
    for (std::int32_t columns : {1, 3, 30}) {
        Stackwright s = withDataCodewords(926);
        s.SetDefaultDataColumns(columns);
        stackwright::EncoderState st = s.state();
        stackwright::sizeAutomatically(st);
        // No slot may be left over at 928 codewords. Within 90 rows and 30 columns that allows
        // just 58 rows of 16 or 32 rows of 29, so the requested 1, 3 or 30 columns have to give
        // way.
        EXPECT_EQ(st.dataRows * st.dataColumns, 928) << columns;
        EXPECT_LE(st.dataRows, 90);
        // The total is now 929, one above the limit.
        st.dataCodewords.push_back(7);
        try {
            stackwright::sizeAutomatically(st);
            // FAIL() returns from the test, so a missing exception ends it here and the remaining
            // column counts are not tried.
            FAIL();
        } catch (const Exception& e) {
            EXPECT_EQ(e.name(), "ApplicationException");
            EXPECT_EQ(e.reason(), "PDF417 barcode data overflow");
        }
    }
    // Real data: 864 data codewords get 128 error-correction codewords, too many for one symbol.
    Stackwright big;
    try {
        // 172 groups of six bytes become five codewords each, 860, and the four bytes left over
        // take one each, 864. The length slot and the mode codeword bring the list to 866, and
        // with 128 for correction the total is 994.
        big.encodeWithBinaryData(Bytes(1036, 0xA5));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.reason(), "PDF417 barcode data overflow");
    }
    // The overflow is found before any size is stored, so the rows of a new encoder stay 0.
    EXPECT_EQ(big.dataRows(), 0);
    EXPECT_EQ(big.dataCodewords().size(), 866u);  // kept for the caller to look at
    EXPECT_EQ(big.errorCorrectionLength(), 128);
}

TEST(StackwrightSize, PaddedGridStaysWithin928) {
    // 800 data + 64 = 864: 90 rows would need 10 columns (900 slots), and 926 + 2 on 11 columns
    // 990: the grid stays within 928.
    Stackwright s = withDataCodewords(800, ErrorCorrectionLevel::AUTO_NORMAL);
    // The arithmetic below rests on level 5 having been chosen for 800 codewords, so the test
    // stops here if that changes.
    ASSERT_EQ(s.errorCorrectionLength(), 64);
    stackwright::EncoderState st = s.state();
    stackwright::sizeAutomatically(st);
    // Only the limits are fixed, not the exact grid: at least the 864 codewords must fit, and pads
    // may not lift the product above 928.
    EXPECT_LE(st.dataRows * st.dataColumns, 928);
    EXPECT_GE(st.dataRows * st.dataColumns, 864);
    EXPECT_LE(st.dataRows, 90);
}

TEST(StackwrightSize, Aspect1to2Column) {
    // Each jump is checked from both sides: 3 gives one column and 4 two, 11 two and 12 three.
    // From 925 to 926 the answer drops from 19 back to 1.
    const std::pair<std::size_t, std::int32_t> cases[] = {{1, 1}, {3, 1}, {4, 2}, {11, 2}, {12, 3},
                                                           {919, 19}, {925, 19}, {926, 1}, {2000, 1}};
    for (auto [total, expected] : cases) {
        Stackwright s;
        s.setDataCodewords(Codewords(total, 0));
        EXPECT_EQ(s.aspect1to2Column(), expected) << total;
    }
}

TEST(StackwrightSize, SetDataColumns) {
    Stackwright s = withDataCodewords(38);  // total 40
    s.SetDataColumns(1);
    EXPECT_EQ(s.dataRows(), 40);
    // With 40 codewords, 0 and 31 lie outside the 1 to 30 columns and 20 would leave two rows.
    // Such a request is ignored without an exception, unlike a bad row count, and the earlier size
    // stays.
    for (std::int32_t bad : {0, 31, 20 /* 2 rows */}) {
        s.SetDataColumns(bad);
        EXPECT_EQ(s.dataColumns(), 1);
    }
    s.createBarcodeMatrix();
    s.SetDataColumns(1);  // same size: the matrix goes
    EXPECT_EQ(s.pdf417BarcodeMatrix(), nullptr);
    Stackwright t = withDataCodewords(74);  // total 76
    t.SetDataColumns(1);
    EXPECT_EQ(t.dataRows(), 76);
}

TEST(StackwrightSize, SetDataRows) {
    Stackwright s = withDataCodewords(98);  // total 100
    s.SetDataRows(10);
    EXPECT_EQ(s.dataColumns(), 10);
    s.createBarcodeMatrix();
    // Differs from SetDataColumns, which drops the matrix even when the size does not change.
    s.SetDataRowsAndColumnsWithDataRows(10, 10);  // the size it has: the matrix stays
    EXPECT_NE(s.pdf417BarcodeMatrix(), nullptr);
    // More rows than automatic sizing would give are accepted here; 100 codewords on 200 rows need
    // a single column.
    s.SetDataRows(200);
    EXPECT_EQ(s.dataColumns(), 1);
    // No reader decodes one or two rows: refused, the size stays.
    for (std::int32_t rows : {0, 1, 2}) {
        try {
            s.SetDataRows(rows);
            ADD_FAILURE() << rows << " rows accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.name(), "InvalidArgument");
            EXPECT_EQ(e.reason(), "PDF417 Data rows must be three or more.");
        }
    }
    EXPECT_EQ(s.dataRows(), 200);
    // Stored, as any size that holds the codewords, but never drawn.
    Stackwright small = withDataCodewords(8);
    // Two rows of 10 hold the 10 codewords, so the direct setter takes them; the minimum of three
    // rows is enforced when the matrix is built.
    small.SetDataRowsAndColumnsWithDataRows(2, 10);
    EXPECT_EQ(small.dataRows(), 2);
    EXPECT_THROW(small.createBarcodeMatrix(), Exception);
    EXPECT_THROW(s.SetDataRowsAndColumnsWithDataRows(5, 5), Exception);  // 25 < 100
    // The product of -10 and -10 is 100, just enough for the codewords, so comparing the product
    // alone would let this through.
    EXPECT_THROW(s.SetDataRowsAndColumnsWithDataRows(-10, -10), Exception);
    EXPECT_EQ(s.dataRows(), 200);
}

TEST(StackwrightSize, WidthToHeightRatio) {
    Stackwright s = withDataCodewords(98);  // total 100
    // 100 codewords on 3 columns need 34 rows, which leaves two slots for pads.
    EXPECT_TRUE(s.widthToHeightRatio(1.0));
    EXPECT_EQ(s.dataColumns(), 3);
    EXPECT_EQ(s.dataRows(), 34);
    EXPECT_TRUE(s.widthToHeightRatio(2.0));
    EXPECT_EQ(s.dataColumns(), 4);
    EXPECT_EQ(s.dataRows(), 25);
    Stackwright small = withDataCodewords(8);  // total 10: 0.396 columns
    // A result below one column is reported as false rather than rounded up. NaN and an encoder
    // without codewords give false as well.
    EXPECT_FALSE(small.widthToHeightRatio(1.0));
    EXPECT_FALSE(small.widthToHeightRatio(std::nan("")));
    Stackwright empty;
    EXPECT_FALSE(empty.widthToHeightRatio(1.0));
}

TEST(StackwrightSize, ImageSize) {
    Stackwright s = withDataCodewords(26);  // total 28 -> 10 rows of 3 columns
    stackwright::EncoderState st = s.state();
    stackwright::sizeAutomatically(st);
    EXPECT_EQ(st.dataRows, 10);
    // Start, left indicator, three data columns and right indicator take 17 modules each and the
    // stop pattern 18: 6 x 17 + 18 = 120.
    EXPECT_EQ(st.barColumns, 120);
    // 120 modules of 2 pixels plus a margin of 4 on both sides make 248; 10 rows of 6 pixels plus
    // the same margins make 68.
    EXPECT_EQ(st.imageWidth, 248);
    EXPECT_EQ(st.imageHeight, 68);
    Stackwright one = withDataCodewords(26);
    one.SetDataRowsAndColumnsWithDataRows(28, 1);
    EXPECT_EQ(one.barColumns(), 86);
    Stackwright wide = withDataCodewords(82);
    wide.SetDataRowsAndColumnsWithDataRows(3, 30);
    EXPECT_EQ(wide.barColumns(), 579);
}

TEST(StackwrightMatrix, RowIndicatorsStartAndStop) {
    Stackwright s;
    s.setDataCodewords({0, 1, 2});
    s.setErrorCorrection(ErrorCorrectionLevel::LEVEL_2);
    s.SetErrorCorrectionLevel();
    // Three data and eight correction codewords are 11, so the 12 slots hold exactly one pad.
    s.SetDataRowsAndColumnsWithDataRows(4, 3);
    const ModuleMatrix& m = s.createBarcodeMatrix();
    EXPECT_EQ(rowText(m, 0, 0, 17), "11111111010101000");
    EXPECT_EQ(rowText(m, 3, m.columns - 18, 18), "111111101000101001");
    Codewords left, right;
    for (std::int32_t r = 0; r < 4; ++r) {
        left.push_back(readCodeword(m, r, 17));
        // The right indicator starts 35 modules before the end: its own 17 and the 18 of the stop
        // pattern.
        right.push_back(readCodeword(m, r, m.columns - 35));
    }
    // 4 rows, 3 columns, level 2: (rows - 1) div 3 = 1, 3 x level + (rows - 1) mod 3 = 6, columns - 1 = 2.
    EXPECT_EQ(left, (Codewords{1, 6, 2, 31}));
    EXPECT_EQ(right, (Codewords{2, 1, 6, 32}));
    // The length slot counts the pads: 12 slots less 8 error-correction codewords.
    EXPECT_EQ(readCodeword(m, 0, 34), 4);
    // Row 0 holds the length and the codewords 1 and 2, so the pad 900 comes first in row 1, ahead
    // of the correction codewords.
    EXPECT_EQ(readCodeword(m, 1, 34), 900);
}

TEST(StackwrightMatrix, HelpersStayInsideTheMatrix) {
    Stackwright s;
    s.encodeWithStringData("ABCDE");
    ModuleMatrix m = s.createBarcodeMatrix();
    EXPECT_THROW(s.codewordToModules(m.rows, 0, 1, m), Exception);
    EXPECT_THROW(s.codewordToModules(-1, 0, 1, m), Exception);
    // From here 16 modules are left in the row, one too few for a character.
    EXPECT_THROW(s.codewordToModules(0, m.columns - 16, 1, m), Exception);
    EXPECT_THROW(s.codewordToModules(0, -1, 1, m), Exception);
    EXPECT_THROW(s.codewordToModules(0, 0, 929, m), Exception);
    EXPECT_THROW(s.codewordToModules(0, 0, -1, m), Exception);
    // The last start position that fits, with the largest codeword: both limits are inclusive.
    s.codewordToModules(0, m.columns - 17, 928, m);

    // One character on a blank row; a second one on top only adds bars.
    ModuleMatrix blank;
    blank.rows = 1;
    blank.columns = 17;
    blank.modules.assign(17, 0);
    s.codewordToModules(0, 0, 0, blank);
    EXPECT_EQ(rowText(blank, 0, 0, 17), "11101010111000000");
    s.codewordToModules(0, 0, 1, blank);  // 11110101011110000
    EXPECT_EQ(rowText(blank, 0, 0, 17), "11111111111110000");
    ModuleMatrix broken;
    broken.rows = 5;
    broken.columns = 100;
    // The matrix claims 5 rows of 100 but its modules were never filled in, so the declared size
    // alone must not be relied on for writing.
    EXPECT_THROW(s.codewordToModules(0, 0, 1, broken), Exception);
}

TEST(StackwrightMatrix, RefusesStateItCannotDraw) {
    Stackwright none;
    EXPECT_THROW(none.createBarcodeMatrix(), Exception);
    EXPECT_THROW(none.convertBarcodeMatrixToPixels(), Exception);

    Stackwright mismatch;
    mismatch.encodeWithStringData("ABCDE");
    // The correction length and the level are stored separately and can disagree after this
    // setter, so drawing has to compare them.
    mismatch.setErrorCorrectionLength(4);  // level 2 carries 8
    EXPECT_THROW(mismatch.createBarcodeMatrix(), Exception);

    Stackwright s;
    s.encodeWithStringData("ABCDE");
    Codewords bad = s.dataCodewords();
    bad.push_back(1000);
    s.setDataCodewords(bad);
    EXPECT_THROW(s.createBarcodeMatrix(), Exception);

    Stackwright wide;
    wide.encodeWithStringData(std::string(300, 'A'));
    // Text takes two letters per codeword, so 300 letters are about 150 codewords and three rows
    // need more than 50 columns.
    wide.SetDataRows(3);  // far more than 30 columns: stored, but not drawn
    EXPECT_GT(wide.dataColumns(), 30);
    EXPECT_THROW(wide.createBarcodeMatrix(), Exception);
}

TEST(StackwrightPixels, ImageOfTheMatrix) {
    Stackwright s;
    s.encodeWithStringData("HELLO world");
    EXPECT_EQ(s.dataRows(), 5);
    // The matrix was not created beforehand; the conversion builds it and leaves it in the
    // encoder, where it is read back below.
    const PixelImage image = s.convertBarcodeMatrixToPixels();
    EXPECT_EQ(image.width, 248);
    EXPECT_EQ(image.height, 38);
    const ModuleMatrix* m = s.pdf417BarcodeMatrix();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->at(0, 34), 1);  // kept
    for (std::int32_t y = 0; y < image.height; ++y)
        for (std::int32_t x = 0; x < image.width; ++x) {
            // 244 and 34 are the width 248 and the height 38 less the margin of 4.
            const bool margin = x < 4 || y < 4 || x >= 244 || y >= 34;
            const std::uint8_t expected = margin ? 0 : m->at((y - 4) / 6, (x - 4) / 2);
            ASSERT_EQ(image.at(x, y), expected) << x << "," << y;
        }
    // The geometry setters recompute the size and keep the matrix.
    s.SetNarrowBarWidth(3);
    // Row height and margin follow the bar width: 6 and 4 at width 2 become 9 and 6 at width 3.
    EXPECT_EQ(s.rowHeight(), 9);
    EXPECT_EQ(s.quietZone(), 6);
    EXPECT_NE(s.pdf417BarcodeMatrix(), nullptr);
    EXPECT_EQ(s.convertBarcodeMatrixToPixels().width, 120 * 3 + 12);
}

TEST(StackwrightPixels, EveryBarWidthAndMargin) {
    // Every pixel against its module, for narrow and wide bars, in an image larger than the
    // symbol (the spare columns and rows stay light), and for a matrix narrower than 16 modules.
    ModuleMatrix tiny;
    // Seven of the ten widths and modules do not matter; what counts is that two rows of five need
    // no start or stop pattern to be drawn as pixels.
    tiny.rows = 2;
    tiny.columns = 5;
    tiny.modules = {1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    for (const bool small : {false, true}) {
        for (std::int32_t n : {1, 2, 3, 5, 8, 9, 13}) {
            Stackwright s;
            s.encodeWithStringData("Bars of every width 0123456789");
            if (small) s.setPdf417BarcodeMatrix(tiny);
            s.setNarrowBarWidth(n);
            s.setRowHeight(3);
            // Gives margins from 0, at width 8, up to 3, at width 3.
            s.setQuietZone(n % 4);
            s.SetImageWidthAndHeight();
            if (small) {
                // The size just computed belongs to the encoded symbol, so the one for the small
                // matrix is set by hand: its modules times the bar width, plus two margins.
                s.setImageWidth(5 * n + 2 * (n % 4));
                s.setImageHeight(2 * 3 + 2 * (n % 4));
            }
            s.setImageWidth(s.imageWidth() + 7);
            s.setImageHeight(s.imageHeight() + 2);
            const PixelImage image = s.convertBarcodeMatrixToPixels();
            const ModuleMatrix& m = *s.pdf417BarcodeMatrix();
            const std::int32_t q = n % 4;
            ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * image.height);
            for (std::int32_t y = 0; y < image.height; ++y)
                for (std::int32_t x = 0; x < image.width; ++x) {
                    const std::int32_t mx = (x - q) / n, my = (y - q) / 3;
                    // The tests against q are needed because division truncates towards zero: with
                    // n = 3 and q = 3, x = 1 gives -2 / 3 = 0 and would pass for module 0.
                    const bool inside = x >= q && y >= q && mx < m.columns && my < m.rows;
                    ASSERT_EQ(image.at(x, y), inside ? m.at(my, mx) : 0) << n << ": " << x << "," << y;
                }
        }
    }
}

TEST(StackwrightPixels, NothingIsDrawnOutsideTheImage) {
    Stackwright s;
    s.encodeWithStringData("ABCDEFGH");
    s.setQuietZone(-4);
    EXPECT_THROW(s.convertBarcodeMatrixToPixels(), Exception);
    s.setQuietZone(4);
    s.setNarrowBarWidth(0);
    EXPECT_THROW(s.convertBarcodeMatrixToPixels(), Exception);
    // Three columns are 120 modules, so bars of 5 pixels with margins of 4 need 608 pixels, while
    // the stored width is still 248.
    s.setNarrowBarWidth(5);  // unchecked: the image size was not recomputed
    EXPECT_THROW(s.convertBarcodeMatrixToPixels(), Exception);
    s.SetImageWidthAndHeight();
    EXPECT_EQ(s.convertBarcodeMatrixToPixels().width, s.imageWidth());
    // Less two margins of 4, a height of 10 leaves 2 pixels for at least three rows.
    s.setImageHeight(10);
    EXPECT_THROW(s.convertBarcodeMatrixToPixels(), Exception);
}

}  // namespace
}  // namespace tarnkit
