// The PDF417 encoder under random data and random, partly illegal settings: every call either
// succeeds with a consistent symbol and image or throws tarnkit::Exception.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "tarnkit/labelmaker/stackwright/Stackwright.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit {
namespace {

// Runs the step; a tarnkit::Exception is an allowed outcome, any other exception fails the test.
bool attempt(const std::function<void()>& step) {
    // The result tells the caller whether the step ran to its end. Variables that the step assigns
    // keep their earlier values when it throws, so read them only after true.
    try {
        step();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// Applies a random handful of setters to a new encoder; a draw of 0 leaves the defaults. Checked
// and unchecked setters share one list, so an illegal value can reach the encoder even where the
// checked setter would refuse it.
void randomSettings(Stackwright& s, test::Fuzz& fuzz) {
    // The explicit length 11 keeps the NUL after the ten characters of "ISO-8859-1"; without it
    // the string would end there and repeat the plain name. The number in the last entry is too
    // large for a 64-bit integer.
    static const std::vector<std::optional<std::string>> charsets = {
        std::nullopt, "", " \t", "ISO-8859-1", "ISO-8859-2", "ISO-8859-9", "ISO-8859-13", "ISO-8859-15",
        "ISO-8859-0", "ISO-8859-10", "ISO-8859-16", "iso-8859-5", "ISO-8859-", "ISO-8859-1x", "UTF-8",
        std::string("ISO-8859-1\0", 11), "ISO-8859-99999999999999999999"};
    // The lambdas draw their values when run, so setters that are not picked use up no random
    // numbers. They hold references to this call's encoder and generator, so the list cannot be
    // static like the names above.
    const std::vector<std::function<void()>> setters = {
        [&] { s.SetEncodingControl(fuzz.between(-2, 4)); },
        [&] { s.SetErrorCorrection(fuzz.chance(90) ? fuzz.between(-1, 13) : fuzz.integer()); },
        [&] { s.SetNarrowBarWidth(static_cast<std::int32_t>(fuzz.between(-1, 4))); },
        [&] { s.SetRowHeight(static_cast<std::int32_t>(fuzz.between(-1, 14))); },
        [&] { s.SetQuietZone(static_cast<std::int32_t>(fuzz.between(-1, 10))); },
        [&] { s.SetDefaultDataColumns(fuzz.mostly(-1, 32)); },
        [&] { s.SetGlobalLabelIDCharacterSet(fuzz.pick(charsets)); },
        [&] { s.SetGlobalLabelIDUserDefined(fuzz.mostly(810890, 811810)); },
        [&] { s.SetGlobalLabelIDGeneralPurpose(fuzz.mostly(890, 900)); },
        // Unchecked setters: the drawing steps must refuse what they cannot draw.
        [&] { s.setNarrowBarWidth(static_cast<std::int32_t>(fuzz.between(-3, 5))); },
        [&] { s.setRowHeight(static_cast<std::int32_t>(fuzz.between(-3, 12))); },
        [&] { s.setQuietZone(static_cast<std::int32_t>(fuzz.between(-3, 8))); },
        [&] { s.setErrorCorrection(static_cast<ErrorCorrectionLevel>(fuzz.between(-2, 14))); },
        [&] { s.setEncodingControl(static_cast<EncodingControl>(fuzz.between(-2, 4))); },
        [&] { s.setDefaultDataColumns(static_cast<std::int32_t>(fuzz.between(-2, 40))); },
    };
    // Each setter gets its own attempt, so one refused value does not keep the later ones from
    // being applied.
    for (auto n = fuzz.between(0, 4); n > 0; --n) attempt(fuzz.pick(setters));
}

// Changes the symbol size after encoding, by explicit counts, by ratio or by error correction
// level. The second ratio entry divides by 20, so a draw of 30 asks for 1.5.
void randomSizing(Stackwright& s, test::Fuzz& fuzz) {
    const std::vector<std::function<void()>> sizers = {
        [&] { s.SetDataColumns(fuzz.chance(80) ? static_cast<std::int32_t>(fuzz.between(-1, 32)) : fuzz.integer()); },
        [&] { s.SetDataRows(fuzz.chance(80) ? static_cast<std::int32_t>(fuzz.between(-1, 95)) : fuzz.integer()); },
        [&] {
            s.SetDataRowsAndColumnsWithDataRows(static_cast<std::int32_t>(fuzz.between(-1, 95)),
                                                static_cast<std::int32_t>(fuzz.between(-1, 32)));
        },
        [&] { s.widthToHeightRatio(static_cast<double>(fuzz.coordinate())); },
        [&] { s.widthToHeightRatio(static_cast<double>(fuzz.between(1, 400)) / 20.0); },
        [&] { s.SetErrorCorrectionLevel(); },
    };
    for (auto n = fuzz.between(0, 2); n > 0; --n) attempt(fuzz.pick(sizers));
}

// Checks the two drawing stages in turn. A refusal at either stage ends the check without a
// failure, because refusing is an allowed outcome.
void expectConsistentSymbol(Stackwright& s) {
    const ModuleMatrix* matrix = nullptr;
    if (!attempt([&] { matrix = &s.createBarcodeMatrix(); })) return;
    // The returned reference and the accessor must name the same stored matrix, not two equal
    // copies.
    ASSERT_EQ(matrix, s.pdf417BarcodeMatrix());
    EXPECT_EQ(matrix->rows, s.dataRows());
    // Each data column is 17 modules wide. The other 69 are the start pattern (17), two row
    // indicators (17 each) and the stop pattern (18), so 3 data columns give 120 modules.
    EXPECT_EQ(matrix->columns, 17 * s.dataColumns() + 69);
    EXPECT_EQ(matrix->modules.size(), static_cast<std::size_t>(matrix->rows) * matrix->columns);
    // The grid may be larger than its content but never smaller: 10 rows of 3 columns hold 20 data
    // and 8 correction codewords. The product is taken in 64 bits so that it cannot overflow.
    EXPECT_GE(static_cast<std::int64_t>(s.dataRows()) * s.dataColumns(),
              static_cast<std::int64_t>(s.dataCodewords().size()) + s.errorCorrectionLength());
    // ASSERT stops at the first bad module instead of reporting a failure for every one.
    for (std::uint8_t m : matrix->modules) ASSERT_LE(m, 1);

    PixelImage image;
    // A symbol whose matrix was built can still be refused here, for instance for an illegal bar
    // width, row height or quiet zone.
    if (!attempt([&] { image = s.convertBarcodeMatrixToPixels(); })) return;
    EXPECT_EQ(image.width, s.imageWidth());
    EXPECT_EQ(image.height, s.imageHeight());
    EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * image.height);
}

TEST(StackwrightRobustness, RandomDataAndSettings) {
    // The fixed seed repeats the same cases on each run. All cases share one generator, so adding
    // or removing a draw changes every case after it, and a single case cannot be replayed without
    // those before it.
    test::Fuzz fuzz(20261217);
    for (int i = 0; i < 3000; ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        Stackwright s;
        randomSettings(s, fuzz);
        // PDF417 holds at most 2710 digits, 1850 text characters or 1108 bytes, so data that fills
        // the larger limit cannot fit and has to be refused.
        const std::size_t length = fuzz.chance(75) ? 60 : 3000;
        const int kind = static_cast<int>(fuzz.between(0, 3));
        // A refused encoding does not end the case: sizing and drawing still run on whatever state
        // the encoder was left in.
        attempt([&] {
            switch (kind) {
                case 0: s.encodeWithBinaryData(std::make_shared<const Bytes>(toBytes(fuzz.bytes(length)))); break;
                case 1: s.encodeWithStringData(fuzz.bytes(length)); break;
                case 2: s.encodeWithStringData(fuzz.hostileText(length / 2, "\xc3\xa9")); break;
                default: {
                    // Long digit and letter runs switch the compaction modes.
                    std::string text;
                    // Run lengths are bounded by 16 for the short limit and 751 for the long one.
                    // The characters \x01 and \xe9 have no place in text compaction and force byte
                    // mode between the other runs.
                    for (auto n = fuzz.between(0, 12); n > 0; --n)
                        text += std::string(static_cast<std::size_t>(fuzz.between(1, length / 4 + 1)),
                                            fuzz.pick(std::vector<char>{'0', '7', 'a', 'Z', ' ', '&', '\x01', '\xe9'}));
                    s.encodeWithStringData(text);
                }
            }
        });
        if (fuzz.chance(5)) attempt([&] { s.encodeWithStringData(std::nullopt); });
        if (fuzz.chance(5)) attempt([&] { s.encodeWithBinaryData(std::shared_ptr<const Bytes>()); });
        randomSizing(s, fuzz);
        expectConsistentSymbol(s);
        // A failed ASSERT returns only from expectConsistentSymbol, so the loop has to be stopped
        // here.
        if (HasFatalFailure()) return;
    }
}

// The encoder's single steps on a state set through the unchecked setters: each step works or
// refuses with tarnkit::Exception, whatever the state holds.
TEST(StackwrightRobustness, StepsOnArbitraryState) {
    test::Fuzz fuzz(31337);
    auto small = [&](std::int64_t lo, std::int64_t hi) { return fuzz.mostly(lo, hi); };
    for (int i = 0; i < 3000; ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        Stackwright s;
        // Some cases start from a really encoded state and the rest from a newly constructed
        // encoder, before single fields are overwritten.
        if (fuzz.chance(60)) attempt([&] { s.encodeWithBinaryData(toBytes(fuzz.hostileText(40, "0123456789"))); });
        const std::vector<std::function<void()>> state = {
            [&] { s.setBarcodeDataPos(small(-2, 60)); },
            [&] { s.setBarcodeDataLength(small(-2, 60)); },
            [&] {
                // The position and length above are drawn independently of this buffer, so they
                // can point past its end, and the buffer itself can be null.
                auto data = std::make_shared<const Bytes>(toBytes(fuzz.bytes(30)));
                s.setBarcodeBinaryData(fuzz.chance(20) ? nullptr : data);
            },
            [&] { s.setEncodingMode(static_cast<EncodingMode>(fuzz.between(-2, 5))); },
            [&] { s.setTextEncodingMode(static_cast<TextEncodingMode>(fuzz.between(-2, 8))); },
            [&] { s.setErrorCorrectionLevel(static_cast<ErrorCorrectionLevel>(fuzz.between(-2, 14))); },
            [&] { s.setErrorCorrectionLength(small(-4, 600)); },
            [&] { s.setDataRows(small(-2, 95)); },
            [&] { s.setDataColumns(small(-2, 32)); },
            [&] { s.setImageWidth(small(-2, 1500)); },
            [&] { s.setImageHeight(small(-2, 1500)); },
            [&] {
                std::vector<std::int32_t> codewords(static_cast<std::size_t>(fuzz.between(0, 40)));
                // Valid codewords run from 0 to 928, so this range crosses both ends.
                for (auto& c : codewords) c = small(-2, 1000);
                s.setDataCodewords(codewords);
            },
            [&] {
                // Rows, columns and module count are drawn separately, so they seldom agree: 5
                // rows of 120 columns need 600 modules, but the vector may hold 10.
                ModuleMatrix m;
                m.rows = small(-1, 5);
                m.columns = small(-1, 120);
                m.modules.assign(static_cast<std::size_t>(fuzz.between(0, 600)), 1);
                s.setPdf417BarcodeMatrix(m);
            },
        };
        // These setters run without attempt, so they must accept any value: even a
        // tarnkit::Exception thrown here fails the test.
        for (auto n = fuzz.between(1, 5); n > 0; --n) fuzz.pick(state)();
        const std::vector<std::function<void()>> steps = {
            [&] { s.countDigits(); },
            [&] { s.countText(); },
            [&] { s.countBytes(); },
            [&] { s.countPunctuationWithCurrentTextCount(small(-1, 10)); },
            [&] { s.encodeNumericSegment(small(-1, 50)); },
            [&] { s.encodeTextSegment(small(-1, 50)); },
            [&] { s.encodeByteSegment(small(-1, 50)); },
            [&] { s.dataEncoding(); },
            [&] { s.totalLength(); },
            [&] { s.SetErrorCorrectionLevel(); },
            [&] { s.aspect1to2Column(); },
            [&] { s.widthToHeightRatio(static_cast<double>(fuzz.coordinate())); },
            [&] { s.SetImageWidthAndHeight(); },
            [&] { s.createBarcodeMatrix(); },
            [&] {
                const PixelImage image = s.convertBarcodeMatrixToPixels();
                EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width) * image.height);
            },
            [&] {
                // The second argument is drawn apart from the grid size and may exceed it.
                std::vector<std::int32_t> grid(static_cast<std::size_t>(fuzz.between(0, 600)));
                for (auto& c : grid) c = small(-2, 1000);
                s.calculateErrorCorrection(grid, small(-1, 600));
            },
            [&] {
                ModuleMatrix m;
                m.rows = static_cast<std::int32_t>(fuzz.between(-1, 4));
                m.columns = static_cast<std::int32_t>(fuzz.between(-1, 60));
                if (m.rows > 0 && m.columns > 0 && fuzz.chance(80))
                    m.modules.assign(static_cast<std::size_t>(m.rows) * static_cast<std::size_t>(m.columns), 0);
                // The width is raised only after the modules are allocated, so the matrix claims
                // 2147483647 columns while its vector stays small. With two or more rows, the
                // product of the two counts no longer fits in 32 bits.
                if (fuzz.chance(5)) m.columns = std::numeric_limits<std::int32_t>::max();
                s.codewordToModules(small(-1, 5), small(-1, 60), small(-1, 1000), m);
            },
        };
        // The steps share one encoder, so each starts from what the previous one left behind,
        // including a step that was refused partway.
        for (auto n = fuzz.between(1, 6); n > 0; --n) attempt(fuzz.pick(steps));
        if (HasFatalFailure()) return;
    }
}

// PDF417 allows 3 to 90 rows and 1 to 30 columns, so 91 is just past the row limit, while 31 is
// too many columns but a legal row count.
TEST(StackwrightRobustness, ExtremeRowAndColumnCounts) {
    // Counts at the ends of the type size nothing or are refused, here or when drawing.
    const std::int32_t counts[] = {std::numeric_limits<std::int32_t>::min(), -1, 0, 31, 91,
                                   std::numeric_limits<std::int32_t>::max()};
    for (std::int32_t count : counts) {
        for (int step = 0; step < 4; ++step) {
            SCOPED_TRACE(std::to_string(count) + " step " + std::to_string(step));
            Stackwright s;
            // This runs outside attempt: plain text with default settings has to encode, and an
            // exception here fails the test.
            s.encodeWithStringData("ROBUST 12345");
            attempt([&] {
                switch (step) {
                    case 0: s.SetDataRows(count); break;
                    case 1: s.SetDataColumns(count); break;
                    case 2: s.SetDataRowsAndColumnsWithDataRows(count, 1); break;
                    default: s.SetDataRowsAndColumnsWithDataRows(1, count); break;
                }
            });
            // Runs whether or not the count was accepted, so a refused count must also leave an
            // encoder that draws consistently or refuses.
            expectConsistentSymbol(s);
        }
    }
}

}  // namespace
}  // namespace tarnkit
