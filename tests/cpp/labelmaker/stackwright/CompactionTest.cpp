// Data codewords: header, segmentation, numeric, text and byte compaction.

#include <gtest/gtest.h>

#include "tarnkit/labelmaker/stackwright/Stackwright.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit {
namespace {

using Codewords = std::vector<std::int32_t>;

Codewords encodeText(const std::string& text, EncodingControl control = EncodingControl::AUTO) {
    Stackwright s;
    s.SetEncodingControl(control);
    s.encodeWithStringData(text);
    return s.dataCodewords();
}

Codewords encodeBytes(const Bytes& bytes) {
    Stackwright s;
    s.encodeWithBinaryData(bytes);
    return s.dataCodewords();
}

std::string withByte(const std::string& a, std::uint8_t b, const std::string& c) {
    return a + std::string(1, static_cast<char>(b)) + c;
}

TEST(StackwrightCompaction, WorkedExamples) {
    struct Case {
        std::string input;
        Codewords expected;
    };
    const Case cases[] = {
        {"ABCDE", {0, 1, 63, 149}},
        {"abcde", {0, 810, 32, 94}},
        {"ABC", {0, 901, 65, 66, 67}},
        {"1234567890123", {0, 902, 17, 110, 836, 811, 223}},
        {"123456789012", {0, 841, 63, 125, 187, 249, 1, 89}},
        {"@@@@A", {0, 865, 93, 93, 870}},
        {"HELLO world", {0, 214, 341, 446, 832, 437, 333}},
    };
    for (const auto& c : cases) EXPECT_EQ(encodeText(c.input), c.expected) << c.input;
}

TEST(StackwrightCompaction, BytesNeverGiveNegativeCodewords) {
    EXPECT_EQ(encodeBytes(Bytes(6, 0xFF)), (Codewords{0, 924, 429, 11, 71, 222, 855}));
    EXPECT_EQ(encodeBytes(toBytes(withByte("ABCDE", 0x80, "FGHIJ"))),
              (Codewords{0, 1, 63, 149, 913, 128, 156, 218, 299}));
    // Seven bytes: 901, five codewords for six bytes, one for the seventh.
    const Codewords seven = encodeBytes(Bytes{1, 2, 3, 4, 5, 6, 7});
    ASSERT_EQ(seven.size(), 8u);
    EXPECT_EQ(seven[1], 901);
    EXPECT_EQ(seven[7], 7);
    // ABC, 0x80, DEF: one byte segment of seven.
    EXPECT_EQ(encodeBytes(toBytes(withByte("ABC", 0x80, "DEF")))[1], 901);
}

TEST(StackwrightCompaction, PunctuationLatchAndShift) {
    Stackwright s;
    // Semicolon then three punctuation-only characters: latch 28, 25 (values 28 25 0 1 2 3 + E).
    s.encodeWithStringData("X;<>@");
    EXPECT_EQ(s.dataCodewords(), (Codewords{0, 30 * 23 + 28, 30 * 25 + 0, 30 * 1 + 2, 30 * 3 + 29}));
    // Semicolon then a letter: shift 29 and its value 0.
    s.encodeWithStringData("XY;AB");
    EXPECT_EQ(s.dataCodewords(), (Codewords{0, 30 * 23 + 24, 30 * 29 + 0, 30 * 0 + 1}));
}

// A text segment over `text` after codewords that left the given sub-mode.
Stackwright textSegmentFrom(TextEncodingMode mode, const std::string& text) {
    Stackwright s;
    s.setBarcodeBinaryData(std::make_shared<const Bytes>(toBytes(text)));
    s.setBarcodeDataLength(static_cast<std::int32_t>(text.size()));
    s.setEncodingMode(EncodingMode::TEXT);
    s.setTextEncodingMode(mode);
    return s;
}

TEST(StackwrightCompaction, TextSegmentGoesOnFromTheSubModeLeft) {
    using M = TextEncodingMode;
    struct Case {
        M from;
        std::string text;
        Codewords expected;
        M after;
    };
    const Case cases[] = {
        {M::LOWER, "aBcd", {27, 32, 119}, M::LOWER},           // 0 | 27 1 (shift) | 2 3 | pad
        {M::MIXED, "12aB", {32, 810, 811}, M::LOWER},          // 1 2 | 27 0 (latch) | 27 1 (shift)
        {M::PUNCT, ";A!", {29, 29, 329}, M::UPPER},            // 0 | 29 0 (latch to upper) | 29 10 | pad
        {M::SHIFT_UPPER, "AB", {1}, M::SHIFT_UPPER},           // taken as upper, and kept
        {M::SHIFT_PUNCT, "Ab", {27, 59}, M::LOWER},            // 0 | 27 1 | pad
    };
    for (const auto& c : cases) {
        Stackwright s = textSegmentFrom(c.from, c.text);
        s.encodeTextSegment(static_cast<std::int32_t>(c.text.size()));
        EXPECT_EQ(s.dataCodewords(), c.expected) << c.text;
        EXPECT_EQ(s.textEncodingMode(), c.after) << c.text;
        EXPECT_EQ(s.barcodeDataPos(), static_cast<std::int32_t>(c.text.size()));
    }
    // A byte without a text value stops the segment there, with nothing written.
    Stackwright s = textSegmentFrom(M::LOWER, withByte("ab", 0x80, ""));
    try {
        s.encodeTextSegment(3);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.name(), "ApplicationException");
        EXPECT_EQ(e.reason(), "Program error: Text lower submode.");
    }
    EXPECT_EQ(s.barcodeDataPos(), 2);
    EXPECT_TRUE(s.dataCodewords().empty());
    EXPECT_EQ(s.textEncodingMode(), M::LOWER);
}

TEST(StackwrightCompaction, PadInPunctuationLeavesUpperCase) {
    // ABC;<>@ ends in punctuation with an odd count: the pad 29 latches readers to upper case, so
    // the "!!!!!" after the byte shift must latch to punctuation again.
    Stackwright s;
    s.encodeWithBinaryData(toBytes(withByte("ABC;<>@", 0x80, "!!!!!")));
    const Codewords expected = {0,
                                30 * 0 + 1, 30 * 2 + 28, 30 * 25 + 0, 30 * 1 + 2, 30 * 3 + 29,
                                913, 128,
                                30 * 28 + 25, 30 * 10 + 10, 30 * 10 + 10, 30 * 10 + 29};
    EXPECT_EQ(s.dataCodewords(), expected);
    // The second segment ends padded in punctuation too: readers are back in upper case.
    EXPECT_EQ(s.textEncodingMode(), TextEncodingMode::UPPER);
}

TEST(StackwrightCompaction, TextAndByteNeverUsesNumeric) {
    const Codewords c = encodeText("123456789012345", EncodingControl::TEXT_AND_BYTE);
    ASSERT_GE(c.size(), 7u);
    EXPECT_EQ((Codewords{c[1], c[2], c[3], c[4], c[5], c[6]}), (Codewords{913, '1', 913, '2', 913, '3'}));
    // The remaining 12 digits go to text compaction (through mixed): 28 then digits.
    EXPECT_EQ(c[7], 30 * 28 + 4);
    EXPECT_EQ(std::count(c.begin(), c.end(), 902), 0);
}

TEST(StackwrightCompaction, ByteOnlyKeepsTheModeOfThePreviousEncoding) {
    Stackwright s;
    s.SetEncodingControl(EncodingControl::BYTE_ONLY);
    s.encodeWithStringData("A");
    EXPECT_EQ(s.dataCodewords(), (Codewords{0, 913, 65}));
    s.encodeWithStringData("ABCDEFG");  // ends in byte compaction
    s.encodeWithStringData("A");
    EXPECT_EQ(s.dataCodewords(), (Codewords{0, 901, 65}));
}

TEST(StackwrightCompaction, NumericGroupsOf44) {
    // 45 digits: one group of 44 (15 codewords) and one of 1 ("1d" < 900: one codeword).
    const Codewords c = encodeText(std::string(45, '7'));
    ASSERT_EQ(c.size(), 1u + 1 + 15 + 1);
    EXPECT_EQ(c[1], 902);
    EXPECT_EQ(c.back(), 17);
    // The largest group, "1" and 44 nines, still takes 15 codewords.
    const Codewords nines = encodeText(std::string(44, '9'));
    ASSERT_EQ(nines.size(), 17u);
    for (std::size_t i = 2; i < nines.size(); ++i) EXPECT_LT(nines[i], 900);
}

TEST(StackwrightCompaction, GlobalLabelIdentifiers) {
    Stackwright s;
    s.SetGlobalLabelIDGeneralPurpose(900);
    s.encodeWithStringData("ABCDE");
    EXPECT_EQ((Codewords(s.dataCodewords().begin(), s.dataCodewords().begin() + 4)), (Codewords{0, 926, 0, 0}));
    s.SetGlobalLabelIDGeneralPurpose(810899);
    s.SetGlobalLabelIDUserDefined(811799);
    s.SetGlobalLabelIDCharacterSet("ISO-8859-15");
    s.encodeWithStringData("ABCDE");
    EXPECT_EQ((Codewords(s.dataCodewords().begin(), s.dataCodewords().begin() + 8)),
              (Codewords{0, 927, 17, 926, 899, 899, 925, 899}));
}

TEST(StackwrightCompaction, CharacterSets) {
    Stackwright s;
    s.SetGlobalLabelIDCharacterSet("ISO-8859-2");
    s.encodeWithStringData("ABCDE");
    EXPECT_EQ(s.dataCodewords()[1], 927);
    EXPECT_EQ(s.dataCodewords()[2], 4);
    s.SetGlobalLabelIDCharacterSet("  ");
    EXPECT_FALSE(s.globalLabelIDCharacterSet());

    // Greek needs ISO-8859-7; with no set it cannot be converted.
    Stackwright g;
    try {
        g.encodeWithStringData("\xce\xb1\xce\xb2\xce\xb3");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.name(), "InvalidArgument");
        EXPECT_EQ(e.reason(), "PDF417 Input binary barcode data is null or empty");
    }
    g.SetGlobalLabelIDCharacterSet("ISO-8859-7");
    g.encodeWithStringData("\xce\xb1\xce\xb2\xce\xb3");
    EXPECT_EQ(g.dataCodewords()[2], 9);
    EXPECT_EQ(*g.barcodeBinaryData(), (Bytes{0xE1, 0xE2, 0xE3}));
}

TEST(StackwrightCompaction, NoLossyConversionCanBeAskedFor) {
    // The name passes the setter (it begins with ISO-8859-1) but is not a set the converter knows:
    // no transliteration, no bytes.
    Stackwright s;
    s.SetGlobalLabelIDCharacterSet("ISO-8859-1//TRANSLIT");
    EXPECT_THROW(s.encodeWithStringData("\xe2\x82\xac uro"), Exception);
    EXPECT_THROW(s.encodeWithStringData("plain"), Exception);
    // Broken UTF-8 converts to nothing either.
    Stackwright t;
    EXPECT_THROW(t.encodeWithStringData("ab\xc3"), Exception);
}

TEST(StackwrightCompaction, EmptyInput) {
    Stackwright s;
    s.encodeWithStringData("ABCDE");
    s.createBarcodeMatrix();
    try {
        s.encodeWithBinaryData(Bytes{});
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.reason(), "PDF417 Input binary barcode data is null or empty");
    }
    EXPECT_EQ(s.dataRows(), 0);
    EXPECT_EQ(s.dataColumns(), 0);
    EXPECT_EQ(s.pdf417BarcodeMatrix(), nullptr);
    try {
        s.encodeWithStringData(std::nullopt);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.name(), "InvalidArgument");
        EXPECT_EQ(e.reason(), "PDF417 Input barcode data string is null or empty.");
    }
    EXPECT_THROW(s.encodeWithBinaryData(std::shared_ptr<const Bytes>()), Exception);
}

TEST(StackwrightCompaction, StepsCheckTheirSegment) {
    Stackwright s;
    s.encodeWithStringData("ABCDE");
    s.setBarcodeDataPos(3);
    EXPECT_THROW(s.encodeTextSegment(5), Exception);  // past the end
    EXPECT_THROW(s.encodeByteSegment(-1), Exception);
    s.setBarcodeDataPos(0);
    EXPECT_THROW(s.encodeNumericSegment(2), Exception);  // not digits
    s.setBarcodeDataLength(1000);  // longer than the buffer: counts stop at its end
    EXPECT_EQ(s.countText(), 5);
    EXPECT_EQ(s.countPunctuationWithCurrentTextCount(100), 0);
}

}  // namespace
}  // namespace tarnkit
