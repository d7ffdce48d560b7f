/*
 * Checks the text building blocks of KIV label commands: constants, command and parameter-line
 * objects, number-to-word tables, the choice of a framing character, and the translation of model
 * enums. A command renders as an optional tilde, its command word, its stored parameter lines and
 * then its suffix. Framing looks for a character that the data does not hold and wraps the data in
 * it. Barcode enums of the model go through KivTranslate first and then through the KIV table, so
 * the two numberings must not be mixed. Refusals are compared as the exception kind and its
 * message joined by a bar.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KivTestSupport.h"
#include "tarnkit/labelmaker/kiv/KIV.h"
#include "tarnkit/labelmaker/kiv/KivCmd.h"
#include "tarnkit/labelmaker/kiv/KivConstants.h"
#include "tarnkit/labelmaker/kiv/KivFraming.h"
#include "tarnkit/labelmaker/kiv/KivTranslate.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit {
namespace {

using test::raised;

TEST(KivConstantsTest, Values) {
    EXPECT_STREQ(KIVDelimeterSFCC, "~");
    EXPECT_STREQ(KIVDelimeterParams, ";");
    EXPECT_STREQ(KIVLineTerminator, "\r\n");
    EXPECT_EQ(KIVDataFrameChar, '*');
    EXPECT_EQ(KIVDataFrameRestrictedChar, '/');
    EXPECT_EQ(KIVAlphaExpansionMin, 0.0f);
    EXPECT_EQ(KIVAlphaExpansionMax, 139.0f);
    EXPECT_EQ(KIVTwoByteExpansionMin, 0.0f);
    EXPECT_EQ(KIVTwoByteExpansionMax, 63.0f);
}

TEST(KivCmdTest, CommandText) {
    // With no parameter lines and no suffix, nothing ends the line: the text is the tilde and the
    // word alone.
    KivCmd bare;
    bare.setCMD("X");
    EXPECT_EQ(bare.description(), "~X");

    // Passing false leaves out the tilde. The command word brings its own line break here, while
    // the suffix gets one appended when it is written.
    KivCmd line(false, "HORZ\r\n", "STOP");
    auto params = line.getNewParameterLineWithStartOfLine("", KIVLineTerminator);
    params->parameters() = {"3", "10", "20", "200"};
    EXPECT_EQ(line.getAsString(), "HORZ\r\n3;10;20;200\r\nSTOP\r\n");

    // The returned line is the stored one: later changes show in the text.
    params->setPrefix(";");
    EXPECT_EQ(line.description(), "HORZ\r\n;3;10;20;200\r\nSTOP\r\n");

    // An empty suffix removes its line terminator too, so no blank line is left behind.
    line.setCmdSuffix("");
    EXPECT_EQ(line.description(), "HORZ\r\n;3;10;20;200\r\n");

    line.clearParameterLines();
    EXPECT_TRUE(line.parameterLines().empty());
    EXPECT_EQ(line.description(), "HORZ\r\n");

    // This command word has no line break of its own, so the prefix ";" is what separates it from
    // the first parameter on the same line.
    KivCmd scale(false, "SCALE", "");
    scale.getNewParameterLineWithStartOfLine(";", KIVLineTerminator)->parameters() = {"DOT", "300", "300"};
    EXPECT_EQ(scale.description(), "SCALE;DOT;300;300\r\n");

    KivCmd initial;
    EXPECT_TRUE(initial.useSfcc());
    EXPECT_EQ(initial.CMD(), "");
    EXPECT_EQ(initial.cmdSuffix(), "");
    // The constructor taking two texts keeps the tilde. The suffix follows the word directly, and
    // the line break comes after the suffix.
    KivCmd withSuffix("FONT", "STOP");
    EXPECT_TRUE(withSuffix.useSfcc());
    EXPECT_EQ(withSuffix.description(), "~FONTSTOP\r\n");
}

TEST(KivCmdTest, ParameterLineText) {
    struct Case {
        std::optional<std::string> prefix, suffix;
        std::vector<std::string> parameters;
        std::string expected;
    };
    // Delimiters stand between parameters, so one parameter has none and an empty list leaves just
    // prefix and suffix. An explicit nullopt writes nothing for that part.
    const std::vector<Case> cases = {
        {"", "\r\n", {"10", "20", "30"}, "10;20;30\r\n"},
        {"", "", {"7"}, "7"},
        {"", "", {"1", "2"}, "1;2"},
        {";", "\r\n", {}, ";\r\n"},
        {std::nullopt, std::nullopt, {"A", "B"}, "A;B"},
    };
    for (const auto& c : cases) {
        KivParamLine line(c.prefix, c.suffix);
        line.parameters() = c.parameters;
        EXPECT_EQ(line.description(), c.expected);
    }
    // Leaving the arguments out is not the same as passing nullopt: both parts then default to a
    // line break, and giving a prefix alone still leaves the line break as suffix.
    EXPECT_EQ(KivParamLine().description(), "\r\n\r\n");
    KivParamLine prefixed(";");
    prefixed.parameters() = {"X"};
    EXPECT_EQ(prefixed.getAsString(), ";X\r\n");
}

TEST(KivWordsTest, Tables) {
    struct Case {
        // The word functions share one signature, so a single table can drive them all through a
        // function pointer.
        std::string (*word)(long);
        long value;
        std::string expected;
    };
    // Numbers outside a table, negative ones included, give an empty word instead of failing. Zero
    // for the two RFID tables is the exception and is checked separately below.
    const std::vector<Case> cases = {
        {KIV::rotationToString, 0, ""},        {KIV::rotationToString, 1, "CW"},
        {KIV::rotationToString, 2, "CCW"},     {KIV::rotationToString, 3, "INV"},
        {KIV::rotationToString, 4, ""},        {KIV::rotationToString, -1, ""},
        {KIV::alignmentToString, 1, ""},       {KIV::alignmentToString, 2, "CJUST"},
        {KIV::alignmentToString, 3, "RJUST"},  {KIV::alignmentToString, 0, ""},
        {KIV::barcodeType1DToString, 0, ""},   {KIV::barcodeType1DToString, 1, "C3/9"},
        {KIV::barcodeType1DToString, 2, "C128A"}, {KIV::barcodeType1DToString, 3, "C128B"},
        {KIV::barcodeType1DToString, 4, "C128C"}, {KIV::barcodeType1DToString, 5, "EAN13"},
        {KIV::barcodeType1DToString, 6, "EAN8"},  {KIV::barcodeType1DToString, 7, "UPC-A"},
        {KIV::barcodeType1DToString, 8, "I-2/5"}, {KIV::barcodeType1DToString, 9, "CODABAR"},
        {KIV::barcodeType1DToString, 10, "UCC-128"}, {KIV::barcodeType1DToString, 11, "CODE93"},
        {KIV::barcodeType1DToString, 12, ""},  {KIV::barcodeType1DToString, -3, ""},
        {KIV::barcodeType2DToString, 1, "MAXICODE"}, {KIV::barcodeType2DToString, 2, "QRCODE"},
        {KIV::barcodeType2DToString, 3, "PDF417"},   {KIV::barcodeType2DToString, 4, "AZTEC"},
        {KIV::barcodeType2DToString, 5, "DATAMATRIX"}, {KIV::barcodeType2DToString, 6, ""},
        {KIV::barcodeType2DToString, 0, ""},
        {KIV::rfidFormatToString, 1, "B"},     {KIV::rfidFormatToString, 2, "D"},
        {KIV::rfidFormatToString, 3, "S"},     {KIV::rfidFormatToString, 4, "H"},
        {KIV::rfidFormatToString, 5, ""},      {KIV::rfidFormatToString, -1, ""},
        {KIV::rfidMemBlockToString, 1, "EPC"}, {KIV::rfidMemBlockToString, 2, "TID"},
        {KIV::rfidMemBlockToString, 3, "USR"}, {KIV::rfidMemBlockToString, 4, "ACS"},
        {KIV::rfidMemBlockToString, 5, "KIL"}, {KIV::rfidMemBlockToString, 6, "PC"},
        {KIV::rfidMemBlockToString, 7, "RSV"}, {KIV::rfidMemBlockToString, 8, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.word(c.value), c.expected) << "value " << c.value;

    // Zero means that nothing was selected. For these two tables it raises, whereas 5 or -1 as a
    // format quietly gives an empty word.
    EXPECT_EQ(raised([] { KIV::rfidFormatToString(0); }),
              "NSInvalidArgumentException|A valid RFID data format needs to be selected.");
    EXPECT_EQ(raised([] { KIV::rfidMemBlockToString(0); }),
              "NSInvalidArgumentException|A valid RFID memory bank needs to be selected.");
}

TEST(KivWordsTest, NumericHelpers) {
    // Thickness has a floor of 1: zero and negative values are raised to it, and larger ones pass
    // unchanged.
    for (int lt : {0, 1, -5}) EXPECT_EQ(KIV::minLT(lt), 1);
    EXPECT_EQ(KIV::minLT(2), 2);
    EXPECT_EQ(KIV::minLT(9), 9);
    // The conversion is dots * 72 / dpi, as in 100 * 72 / 144 = 50. At 50 dpi the formula would
    // enlarge the value to 144, but the input comes back unchanged.
    EXPECT_EQ(KIV::rduDotsFromDots(100.0f, 50.0f), 100.0f);
    EXPECT_EQ(KIV::rduDotsFromDots(100.0f, 144.0f), 50.0f);
    EXPECT_EQ(KIV::rduDotsFromDots(300.0f, 300.0f), 72.0f);
}

// All characters 33..126 except the given ones.
std::string printableExcept(const std::string& left) {
    std::string s;
    // The counter is an int and is cast for each comparison and append. Starting at 33 leaves out
    // the space.
    for (int c = 33; c <= 126; ++c) {
        if (left.find(static_cast<char>(c)) == std::string::npos) s += static_cast<char>(c);
    }
    return s;
}

// U+0080..U+00FF in UTF-8, except the given code points.
std::string latin1Except(std::vector<int> left) {
    std::string s;
    for (int c = 128; c <= 255; ++c) {
        if (std::find(left.begin(), left.end(), c) != left.end()) continue;
        // Code points from 128 to 255 take two bytes in UTF-8: the upper bits go into the lead
        // byte and the lower six into the second. For 233, 233 >> 6 is 3, giving C3, and 233 & 3F
        // is 29 hex, giving A9.
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

TEST(KivFramingTest, ChoosesFirstFreeCandidate) {
    struct Case {
        std::string data;
        unsigned expected;
    };
    // Each of the first rows with taken characters adds the one expected just before, so the
    // expected column spells out the order of preference. Once the printable candidates are used
    // up, the search goes on at code point 128 and upwards; with all but 200 taken, it must reach
    // 200.
    const std::vector<Case> cases = {
        {"", '*'},
        {"ABC", '*'},
        {"A*B", '"'},
        {"*\"", '\''},
        {"*\"'", '_'},
        {"*\"'_", '`'},
        {"*\"'_`", '-'},
        {"*\"'_`-", '#'},
        {"*\"'_`-#", '^'},
        {"*\"'_`-#^", '+'},
        {"*\"'_`-#^+", '!'},
        {"*\"'_`-#^+!", '$'},
        // Tilde, semicolon and slash never frame, so they do not count as taken either.
        {"~;/", '*'},
        {printableExcept("~;/"), 128},
        {printableExcept("~;/") + latin1Except({200}), 200},
        // UTF-8 bytes of other characters are not taken for Latin-1 characters: U+20AC is E2 82 AC.
        {printableExcept("~;/") + "\xE2\x82\xAC", 128},
        {printableExcept("~;/") + "\xC2\x80", 129},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KIV::getPrintableDataFrameChar(c.data), c.expected) << c.data;
    }
    // Absent data is treated like empty data and gets the first candidate.
    EXPECT_EQ(KIV::getPrintableDataFrameChar(std::nullopt), '*');
}

TEST(KivFramingTest, ValidCharacters) {
    EXPECT_TRUE(KIV::isValidFramingChar('*', "ABC"));
    EXPECT_TRUE(KIV::isValidFramingChar('*', std::nullopt));
    EXPECT_FALSE(KIV::isValidFramingChar('*', "A*"));
    // These three are refused even for empty data, because they have a meaning of their own in the
    // command text.
    for (unsigned char never : {'~', ';', '/'}) EXPECT_FALSE(KIV::isValidFramingChar(never, ""));
    // The check compares characters, not bytes. The data ends in U+00E9, stored as C3 A9, so 0xE9
    // is taken, while 0xC3 occurs merely as a byte and stays free.
    EXPECT_FALSE(KIV::isValidFramingChar(0xE9, "caf\xC3\xA9"));
    EXPECT_TRUE(KIV::isValidFramingChar(0xC3, "caf\xC3\xA9"));
}

TEST(KivFramingTest, FramedTextIsUtf8) {
    EXPECT_EQ(kivFramed("ABC"), "*ABC*");
    EXPECT_EQ(kivFramed("2*3=6"), "\"2*3=6\"");
    EXPECT_EQ(kivFramed(""), "**");
    EXPECT_EQ(kivFrameCharText('#'), "#");
    // The framing character is a code point, so from 128 on it must be written as two UTF-8 bytes;
    // a single raw byte would make the text invalid UTF-8.
    EXPECT_EQ(kivFrameCharText(128), "\xC2\x80");
    EXPECT_EQ(kivFrameCharText(255), "\xC3\xBF");
    const std::string data = printableExcept("~;/");
    EXPECT_EQ(kivFramed(data), "\xC2\x80" + data + "\xC2\x80");
}

TEST(KivFramingTest, NoFreeCharacterIsRefused) {
    // Holds every candidate, both the printable ones and the Latin-1 range, so the search runs
    // out. It must then raise, since framing with a character found in the data would end the
    // field early.
    const std::string everything = printableExcept("~;/") + latin1Except({});
    EXPECT_EQ(raised([&] { KIV::getPrintableDataFrameChar(everything); }),
              "DataFrameException|No framing character is free: the data holds every candidate.");
    EXPECT_THROW(kivFramed(everything + "?"), Exception);
}

TEST(KivTranslateTest, Mappings) {
    // Unknown rotations fall back to 0 and unknown alignments to 1, and the KIV tables give an
    // empty word for both.
    for (long r : {1L, 2L, 3L}) EXPECT_EQ(KivTranslate::rotationWithEnum(r), r);
    for (long r : {0L, 4L, -1L}) EXPECT_EQ(KivTranslate::rotationWithEnum(r), 0);
    EXPECT_EQ(KivTranslate::alignmentWithEnum(2), 2);
    EXPECT_EQ(KivTranslate::alignmentWithEnum(3), 3);
    for (long a : {0L, 1L, 4L}) EXPECT_EQ(KivTranslate::alignmentWithEnum(a), 1);

    const std::vector<std::pair<long, std::string>> oneD = {
        {0, ""},      {1, "CODE93"}, {2, "C3/9"},  {3, "C128B"},   {4, "EAN13"},
        {5, "EAN8"},  {6, "UPC-A"},  {7, "I-2/5"}, {8, "CODABAR"}, {9, ""},
    };
    // Running both steps shows that the numberings differ: model value 1 is CODE93, which the KIV
    // table holds at 11. Model value 3 happens to keep its number.
    for (const auto& [model, word] : oneD) {
        EXPECT_EQ(KIV::barcodeType1DToString(KivTranslate::barcodeType1DWithEnum(model)), word) << model;
    }
    EXPECT_EQ(KivTranslate::barcodeType1DWithEnum(3), 3);

    // The model counts from 0 and KIV from 1, so the value shifts by one, while the error
    // correction level below keeps its number.
    EXPECT_EQ(KivTranslate::qrCodeModelWithEnum(0), 1);
    EXPECT_EQ(KivTranslate::qrCodeModelWithEnum(1), 2);
    for (unsigned long e = 0; e <= 3; ++e) EXPECT_EQ(KivTranslate::qrCodeErrorCorrectionWithEnum(e), long(e));
    // The leading empty string turns the sum into a concatenation, so the four results read as one
    // text in enum order.
    EXPECT_EQ(std::string() + KivTranslate::qrCodeEncodingWithEnum(0) + KivTranslate::qrCodeEncodingWithEnum(1) +
                  KivTranslate::qrCodeEncodingWithEnum(2) + KivTranslate::qrCodeEncodingWithEnum(3),
              "NABK");
    const std::vector<std::string> banks = {"EPC", "TID", "USR", "ACS", "KIL", "PC", "RSV"};
    // Memory banks are numbered from 1, hence the b - 1 into a list that starts at 0.
    for (unsigned long b = 1; b <= 7; ++b) EXPECT_EQ(KivTranslate::rfidMemBlockWithEnum(b), banks[b - 1]);
    const std::vector<std::string> locks = {"", "LOCK", "PERMALOCK", "UNLOCK", "PERMAUNLOCK", ""};
    // Lock types outside 1 to 4 give an empty word and are not refused, unlike memory banks
    // outside 1 to 7.
    for (unsigned long t = 0; t < locks.size(); ++t) EXPECT_EQ(KivTranslate::rfidLockTypeWithEnum(t), locks[t]);
}

TEST(KivTranslateTest, Refusals) {
    // These translations refuse unknown values instead of falling back. Bank 0 raises
    // ArgumentException here, but NSInvalidArgumentException with the same message from
    // KIV::rfidMemBlockToString, so callers see which path was taken.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {raised([] { KivTranslate::qrCodeModelWithEnum(2); }), "ArgumentException|KIV QR Code mode 2 not handled"},
        {raised([] { KivTranslate::qrCodeErrorCorrectionWithEnum(4); }),
         "ArgumentException|KIV QR Code Error Correction Level 4 not handled"},
        {raised([] { KivTranslate::qrCodeEncodingWithEnum(4); }),
         "ArgumentException|KIV QR Code Manual Encoding Type 4 not handled"},
        {raised([] { KivTranslate::rfidMemBlockWithEnum(0); }),
         "ArgumentException|A valid RFID memory bank needs to be selected."},
        {raised([] { KivTranslate::rfidMemBlockWithEnum(8); }),
         "ArgumentException|KIV RFID memory block type 8 not handled"},
    };
    for (const auto& [got, expected] : cases) EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace tarnkit
