/*
 * Tests the pieces that Vorn commands are built from. VornCmd joins a command name and its
 * parameter lines into text, VORN and Translate turn enumeration numbers into printer words and
 * numbers, and the framing functions vet text before it goes into a command. The lookups differ on
 * unknown input: some return an empty word or a default, others throw, and the tables fix which
 * does which. The separator characters are changeable globals, so a test that alters them must put
 * them back.
 */
#include <gtest/gtest.h>

#include "VornTestSupport.h"
#include "tarnkit/labelmaker/vorn/Translate.h"
#include "tarnkit/labelmaker/vorn/VORN.h"
#include "tarnkit/labelmaker/vorn/VornCmd.h"
#include "tarnkit/labelmaker/vorn/VornConstants.h"
#include "tarnkit/labelmaker/vorn/VornFraming.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit {
namespace {

using test::thrown;

TEST(VornCmdTest, CommandText) {
    EXPECT_EQ(VornCmd("PRINT").description(), "PRINT \r\n");

    // The third argument stays out of the text, as the search for STOP below confirms.
    VornCmd box(false, "BOX", "STOP");
    box.clearParameterLines();
    // The returned line stays part of the command, so filling it afterwards changes the output.
    // Its own CRLF suffix comes before the command's CRLF, which is why BOX ends with two.
    auto line = box.getNewParameterLineWithStartOfLine(VORNLineTerminator, VORNLineTerminator);
    // Without this the parameters would start on a new line after BOX.
    line->setPrefix("");
    line->parameters() = {"10", "20", "110", "70", "3"};
    EXPECT_EQ(box.getAsString(), "BOX 10,20,110,70,3\r\n\r\n");
    EXPECT_EQ(box.description(), box.getAsString());
    EXPECT_EQ(VornCmd("BOX", "STOP").description().find("STOP"), std::string::npos);

    // A line added to a command that was never cleared is still written.
    VornCmd fresh("X");
    fresh.getNewParameterLineWithStartOfLine(",", "")->parameters().push_back("1");
    EXPECT_EQ(fresh.description(), "X ,1\r\n");
    fresh.clearParameterLines();
    EXPECT_EQ(fresh.description(), "X \r\n");
}

TEST(VornCmdTest, ParameterLineText) {
    struct Case { std::optional<std::string> prefix, suffix; std::vector<std::string> params; std::string text; };
    // An explicit nullopt writes nothing, while an omitted argument falls back to CRLF, as the
    // checks after the loop show. Parameters are joined without quoting or escaping, so x,y as one
    // value looks the same as two.
    const Case cases[] = {
        {"", "\r\n", {"1", "2", "3"}, "1,2,3\r\n"},
        {"", "\r\n", {}, "\r\n"},
        {std::nullopt, std::nullopt, {"a"}, "a"},
        {"\r\n", "\r\n", {"x,y", "\"q\""}, "\r\nx,y,\"q\"\r\n"},
    };
    for (const Case& c : cases) {
        VornParamLine line(c.prefix, c.suffix);
        line.parameters() = c.params;
        EXPECT_EQ(line.description(), c.text);
    }
    VornParamLine plain;
    EXPECT_EQ(plain.getAsString(), "\r\n\r\n");
    VornParamLine startOnly(std::string(","));
    EXPECT_EQ(startOnly.suffix(), "\r\n");
}

TEST(VornCmdTest, ModifiableCharactersAreReadAtEveryUse) {
    VornCmd cmd("A");
    auto line = cmd.getNewParameterLineWithStartOfLine("", "");
    line->parameters() = {"1", "2"};
    VORNDelimeterParams = ';';
    VORNCmdPostChar = '_';
    const std::string text = cmd.description();
    // Both characters are restored before the checks. The same object then prints a comma again,
    // which shows that its text is not cached.
    VORNDelimeterParams = ',';
    VORNCmdPostChar = ' ';
    EXPECT_EQ(text, "A_1;2\r\n");
    EXPECT_EQ(cmd.description(), "A 1,2\r\n");
}

TEST(VornCmdTest, WordTables) {
    struct Case { std::string got, want; };
    // Rotation 2 is 270 and 3 is 180, so the numbers do not follow the angle. An unknown rotation
    // falls back to 0, whereas VORN gives an empty word for an unknown barcode type or memory
    // block.
    const Case cases[] = {
        {VORN::rotationToString(1), "90"}, {VORN::rotationToString(2), "270"}, {VORN::rotationToString(3), "180"},
        {VORN::rotationToString(4), "0"}, {VORN::rotationToString(-1), "0"},
        {VORN::alignmentToString(1), "0"}, {VORN::alignmentToString(2), "2"}, {VORN::alignmentToString(3), "3"},
        {VORN::barcodeType1DToString(1), "39"}, {VORN::barcodeType1DToString(6), "25"},
        {VORN::barcodeType1DToString(8), "93"}, {VORN::barcodeType1DToString(9), ""},
        {VORN::barcodeType2DToString(5), "DMATRIX"}, {VORN::barcodeType2DToString(0), ""},
        {VORN::rfidFormatForType(1), "B"}, {VORN::rfidFormatForType(2), "D"}, {VORN::rfidFormatForType(3), ""},
        {VORN::rfidFormatForType(4), "H"}, {VORN::rfidFormatForType(5), ""}, {VORN::rfidFormatForType(-1), ""},
        {VORN::rfidMemBlockToString(3), "USR"}, {VORN::rfidMemBlockToString(7), "RSV"},
        {VORN::rfidMemBlockToString(8), ""}, {VORN::rfidMemBlockToString(-2), ""},
        {Translate::rfidMemBlockWithEnum(7), "RSV"}, {Translate::rfidMemBlockWithEnum(1), "EPC"},
        {Translate::rfidLockTypeWithEnum(2), "PERMALOCK"}, {Translate::rfidLockTypeWithEnum(5), ""},
        {Translate::rfidLockTypeWithEnum(0), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);

    // The pair comes in the order of FH and FV in a form's header, where font 1 gives 8 and 12.
    EXPECT_EQ(VORN::builtInFontSizeForFontName("5"), (std::array<std::int32_t, 2>{32, 48}));
    EXPECT_EQ(VORN::builtInFontSizeForFontName("1"), (std::array<std::int32_t, 2>{8, 12}));
    EXPECT_EQ(VORN::builtInFontSizeForFontName("8"), (std::array<std::int32_t, 2>{14, 25}));
    // The frame stays a double quote even when the data holds one, so such data has to be refused
    // by the framing check.
    EXPECT_EQ(VORN::getPrintableDataFrameChar("a\"b"), '"');
}

TEST(VornCmdTest, NumericHelpers) {
    // Dots shrink by 72/dpi when the resolution is above 72: 300 dots at 300 dpi become 72. At 50
    // dpi the 100 dots stay as they are and do not grow to 144.
    EXPECT_EQ(VORN::rduDotsFromDots(100.0f, 50.0f), 100.0f);
    EXPECT_EQ(VORN::rduDotsFromDots(300.0f, 300.0f), 72.0f);
    EXPECT_EQ(VORN::rduDotsFromDots(100.0f, 72.0f), 100.0f);
    for (int lt : {0, 1, -3}) EXPECT_EQ(VORN::minLT(lt), 1);
    EXPECT_EQ(VORN::minLT(2), 2);

    EXPECT_EQ(Translate::rotationWithEnum(3), 3);
    EXPECT_EQ(Translate::rotationWithEnum(4), 0);
    EXPECT_EQ(Translate::alignmentWithEnum(0), 1);
    EXPECT_EQ(Translate::alignmentWithEnum(3), 3);
    // Indexed by the model's type number. Model 1 maps to 8 and models 2 to 8 map one lower, so
    // the two numberings must not be mixed; 0 and 9 give 0.
    const long vornTypes[] = {0, 8, 1, 2, 3, 4, 5, 6, 7, 0};
    for (long model = 0; model <= 9; ++model) EXPECT_EQ(Translate::barcodeType1DWithEnum(model), vornTypes[model]);
    EXPECT_EQ(Translate::qrCodeModelWithEnum(0), 1);
    EXPECT_EQ(Translate::qrCodeModelWithEnum(1), 2);
    EXPECT_EQ(Translate::qrCodeErrCorrectionWithEnum(3), 3);
    EXPECT_EQ(Translate::qrCodeEncodingWithEnum(2), 'B');
    EXPECT_EQ(Translate::qrCodeEncodingWithEnum(3), 'K');
}

TEST(VornCmdTest, Refusals) {
    struct Case { std::string got, want; };
    // Memory bank 0 throws in both classes, but they part ways on 8: Translate throws where VORN
    // returns an empty word. Font name 12 is refused as a whole and not read by its first digit.
    const Case cases[] = {
        {thrown([] { VORN::rfidFormatForType(0); }),
         "InvalidFormatException: A valid RFID data format needs to be selected."},
        {thrown([] { VORN::rfidMemBlockToString(0); }),
         "InvalidMemBlockException: A valid RFID memory bank needs to be selected."},
        {thrown([] { VORN::builtInFontSizeForFontName("0"); }), "InvalidFontNameException: Invalid Build-In FontName"},
        {thrown([] { VORN::builtInFontSizeForFontName(""); }), "InvalidFontNameException: Invalid Build-In FontName"},
        {thrown([] { VORN::builtInFontSizeForFontName("12"); }), "InvalidFontNameException: Invalid Build-In FontName"},
        {thrown([] { Translate::qrCodeModelWithEnum(2); }), "ArgumentException: VORN QR Code mode 2 not handled"},
        {thrown([] { Translate::qrCodeErrCorrectionWithEnum(4); }),
         "ArgumentException: VORN QR Code Error Correction Level 4 not handled"},
        {thrown([] { Translate::qrCodeEncodingWithEnum(4); }),
         "ArgumentException: VORN QR Code Manual Encoding Type 4 not handled"},
        {thrown([] { Translate::rfidMemBlockWithEnum(0); }),
         "ArgumentException: A valid RFID memory bank needs to be selected."},
        {thrown([] { Translate::rfidMemBlockWithEnum(8); }), "ArgumentException: VORN RFID memory bank 8 not handled"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(VornCmdTest, FramingChecks) {
    // Framing returns the text with its quotes added, and empty text still gets a pair; the field
    // check returns its text unchanged.
    EXPECT_EQ(vornFramedData("Data", "A,B 1'2"), "\"A,B 1'2\"");
    EXPECT_EQ(vornFramedData("Data", ""), "\"\"");
    EXPECT_EQ(checkVornField("Name", "Form 1"), "Form 1");
    struct Case { std::string got, want; };
    const std::string quoted = "InvalidArgument: Invalid [Data] data: a framing quote, CR or LF cannot stand inside framed data.";
    const std::string field = "InvalidArgument: Invalid [Name] data: CR, LF or the parameter delimiter cannot stand in this field.";
    // A comma may stand inside quotes but not in an unquoted field, where it would split one
    // parameter into two.
    const Case cases[] = {
        {thrown([] { vornFramedData("Data", "ab\"c"); }), quoted},
        {thrown([] { vornFramedData("Data", "x\"\r\nPRINT 1\r\n"); }), quoted},
        {thrown([] { vornFramedData("Data", "a\rb"); }), quoted},
        {thrown([] { vornFramedData("Data", "a\nb"); }), quoted},
        {thrown([] { checkVornField("Name", "a,b"); }), field},
        {thrown([] { checkVornField("Name", "a\r\nCLS"); }), field},
        {thrown([] { checkVornField("Name", "a\n"); }), field},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
}  // namespace tarnkit
