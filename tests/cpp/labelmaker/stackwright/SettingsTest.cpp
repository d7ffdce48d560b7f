// Checked and unchecked setters.

#include <gtest/gtest.h>

#include <functional>

#include "tarnkit/labelmaker/stackwright/Stackwright.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit {
namespace {

// Runs a setter that must throw and compares both the exception name and its full message. FAIL
// returns from this helper only, so the calling test carries on with its next check. An exception
// of another type is not caught here and ends the test.
void expectRefused(const std::function<void()>& call, const std::string& reason) {
    try {
        call();
        FAIL() << "accepted; expected " << reason;
    } catch (const Exception& e) {
        EXPECT_EQ(e.name(), "InvalidArgument");
        EXPECT_EQ(e.reason(), reason);
    }
}

TEST(StackwrightSettings, Defaults) {
    Stackwright s;
    EXPECT_EQ(s.encodingControl(), EncodingControl::AUTO);
    EXPECT_EQ(s.errorCorrection(), ErrorCorrectionLevel::AUTO_NORMAL);
    EXPECT_EQ(s.narrowBarWidth(), 2);
    // Row height 6 and quiet zone 4 are the smallest values allowed for a narrow bar of 2: 3 x 2
    // and 2 x 2.
    EXPECT_EQ(s.rowHeight(), 6);
    EXPECT_EQ(s.quietZone(), 4);
    EXPECT_EQ(s.defaultDataColumns(), 3);
    EXPECT_FALSE(s.globalLabelIDCharacterSet());
    EXPECT_EQ(s.encodingMode(), EncodingMode::TEXT);
    EXPECT_EQ(s.textEncodingMode(), TextEncodingMode::UPPER);
    EXPECT_EQ(s.dataRows(), 0);
    EXPECT_EQ(s.imageWidth(), 0);
    EXPECT_EQ(s.pdf417BarcodeMatrix(), nullptr);
    EXPECT_EQ(s.totalLength(), 0);
}

TEST(StackwrightSettings, RangesAndMessages) {
    Stackwright s;
    const std::string control = "PDF417 Encoding control must be Auto, ByteOnly or TextAndByte. Default is Auto.";
    // Passing an integer lets the test hand over numbers that match no enumerator, on either side
    // of the valid range.
    expectRefused([&] { s.SetEncodingControl(std::int64_t{3}); }, control);
    expectRefused([&] { s.SetEncodingControl(std::int64_t{-1}); }, control);
    const std::string ec = "PDF417 Error correction request is invalid. Default is Auto normal.";
    expectRefused([&] { s.SetErrorCorrection(std::int64_t{13}); }, ec);
    expectRefused([&] { s.SetErrorCorrection(std::int64_t{-1}); }, ec);
    const std::string bar = "PDF417 Narrow bar width must be one or more. Default is two.";
    expectRefused([&] { s.SetNarrowBarWidth(0); }, bar);
    expectRefused([&] { s.SetNarrowBarWidth(101); }, bar);
    const std::string row = "PDF417 Row height must be at least 3 times the narrow bar width. Default is six.";
    // The lower limit follows the current narrow bar width, still 2 because the calls above were
    // refused: 3 x 2 = 6, so 5 is too small. The upper limit is fixed, with 300 accepted further
    // down and 301 refused.
    expectRefused([&] { s.SetRowHeight(5); }, row);
    expectRefused([&] { s.SetRowHeight(301); }, row);
    const std::string quiet = "PDF417 Quiet zone must be at least 2 times the narrow bar width. Default is four.";
    // The same scheme applies here: at least 2 x 2 = 4 and at most 200.
    expectRefused([&] { s.SetQuietZone(3); }, quiet);
    expectRefused([&] { s.SetQuietZone(-4); }, quiet);
    expectRefused([&] { s.SetQuietZone(201); }, quiet);
    const std::string columns = "PDF417 Default data columns must be 1 to 30. Default is three.";
    expectRefused([&] { s.SetDefaultDataColumns(0); }, columns);
    expectRefused([&] { s.SetDefaultDataColumns(31); }, columns);
    const std::string user = "PDF417 Global label identifier user defined value. Must be 810900 to 811799 or zero. "
                             "Default is not used or zero value.";
    // The two identifier ranges meet without overlapping. 810899 is refused here but is the
    // highest general purpose value, and 810900 is the lowest user defined one.
    expectRefused([&] { s.SetGlobalLabelIDUserDefined(810899); }, user);
    expectRefused([&] { s.SetGlobalLabelIDUserDefined(811800); }, user);
    const std::string general = "PDF417 Global label identifier general purpose value. Must be 900 to 810899 or "
                                "zero. Default is not used or zero value.";
    expectRefused([&] { s.SetGlobalLabelIDGeneralPurpose(899); }, general);
    expectRefused([&] { s.SetGlobalLabelIDGeneralPurpose(810900); }, general);
    // Nothing was stored.
    EXPECT_EQ(s.narrowBarWidth(), 2);
    EXPECT_EQ(s.quietZone(), 4);
    EXPECT_EQ(s.globalLabelIDUserDefined(), 0);

    // Values on the very edge of each range must be accepted, which together with the refusals
    // above pins the limits from both sides.
    s.SetErrorCorrection(std::int64_t{12});
    s.SetRowHeight(300);
    s.SetQuietZone(200);
    s.SetDefaultDataColumns(30);
    s.SetGlobalLabelIDUserDefined(810900);
    s.SetGlobalLabelIDGeneralPurpose(810899);
    EXPECT_EQ(s.errorCorrection(), ErrorCorrectionLevel::AUTO_HIGH);
}

TEST(StackwrightSettings, NarrowBarWidthRaisesRowHeightAndQuietZone) {
    Stackwright s;
    // Widening the bar lifts dependent sizes that would fall below their minimum: 3 x 10 = 30 for
    // the row height and 2 x 10 = 20 for the quiet zone.
    s.SetNarrowBarWidth(10);
    EXPECT_EQ(s.rowHeight(), 30);
    EXPECT_EQ(s.quietZone(), 20);
    s.SetNarrowBarWidth(2);  // never lowers them
    EXPECT_EQ(s.rowHeight(), 30);
    // 10 was below the minimum while the bar was 10 wide, but is allowed again now that the
    // minimum is back to 6.
    s.SetRowHeight(10);
    EXPECT_EQ(s.rowHeight(), 10);
    // This also shows that the quiet zone kept its 20 when the bar went back to 2.
    EXPECT_EQ(s.imageHeight(), 40);  // 0 rows + 2 x 20
}

TEST(StackwrightSettings, CharacterSetNames) {
    Stackwright s;
    const std::string reason =
        "PDF417 Character set code in error. Must be ISO-8859-n (1-9, 13, 15). Default is ISO-8859-1.";
    // Text after a valid number is tolerated and stored as given, so "ISO-8859-2x" passes. A
    // further digit is part of the number, so "ISO-8859-10" is refused below and not taken as 1
    // with a tail.
    for (const char* good : {"ISO-8859-1", "ISO-8859-9", "ISO-8859-13", "ISO-8859-15", "ISO-8859-2x"}) {
        s.SetGlobalLabelIDCharacterSet(std::string(good));
        EXPECT_EQ(s.globalLabelIDCharacterSet(), std::optional<std::string>(good));
    }
    // Matching is case-sensitive and nothing is trimmed from a name, so lower case or a leading
    // space is enough for refusal.
    for (const char* bad : {"ISO-8859-10", "ISO-8859-0", "ISO-8859-", "UTF-8", "iso-8859-1", " ISO-8859-1"})
        expectRefused([&] { s.SetGlobalLabelIDCharacterSet(std::string(bad)); }, reason);
    // A string of blanks counts as no character set and clears the stored name instead of being
    // refused.
    s.SetGlobalLabelIDCharacterSet(std::string(" \t"));
    EXPECT_FALSE(s.globalLabelIDCharacterSet());
    s.SetGlobalLabelIDCharacterSet(std::nullopt);
    EXPECT_FALSE(s.globalLabelIDCharacterSet());
}

// The setters with a lower-case first letter skip the range checks, so encoding has to catch bad
// values itself. Each bad value is put back before the next is tried, so that every throw has a
// single cause.
TEST(StackwrightSettings, UncheckedSettersStoreAsGivenAndEncodingRefusesWhatItCannotWrite) {
    Stackwright s;
    s.setNarrowBarWidth(-3);
    EXPECT_EQ(s.narrowBarWidth(), -3);
    EXPECT_EQ(s.imageWidth(), 0);  // not recomputed
    s.setNarrowBarWidth(2);

    // The first codeword of the pair is the value divided by 900, less 1: 900 gives 0, but 5 gives
    // 0 - 1.
    s.setGlobalLabelIDGeneralPurpose(5);  // would give the codeword -1
    EXPECT_THROW(s.encodeWithStringData("ABCDE"), Exception);
    s.setGlobalLabelIDGeneralPurpose(0);
    s.setGlobalLabelIDCharacterSet("ISO-8859-999");
    // The character set is checked for binary input too, although the bytes are already given.
    EXPECT_THROW(s.encodeWithBinaryData(toBytes("ABCDE")), Exception);
    s.setGlobalLabelIDCharacterSet(std::nullopt);
    s.setDefaultDataColumns(0);
    EXPECT_THROW(s.encodeWithStringData("ABCDE"), Exception);
    s.setDefaultDataColumns(3);
    // After three refused encodings the same object must still work once its settings are valid.
    s.encodeWithStringData("ABCDE");
    EXPECT_EQ(s.dataRows(), 4);
}

}  // namespace
}  // namespace tarnkit
