/*
 * Checks the font, TEXT and REVERSE commands that Font and Alphanumeric write, and how _Text turns
 * its settings and items into them. Positions depend on two switches, points or multiples and
 * baseline or top-left, combined with rotation and alignment. Part of the arithmetic is left to
 * the printer, so the expected text holds expressions such as 12*FV and not their results. _Text
 * writes the font command first, because the TEXT command after it refers to FONT$ and may use FV.
 */
#include <functional>

#include <gtest/gtest.h>

#include "VornTestSupport.h"
#include "tarnkit/labelmaker/model/Enumerations.h"
#include "tarnkit/labelmaker/vorn/VornForm.h"
#include "tarnkit/labelmaker/vorn/VornText.h"
#include "tests/support/LogCapture.h"

namespace tarnkit {
namespace {

using test::thrown;

// F is the quoted data; TPc and TPs are the same text length expression without and with spaces
// after the commas. Hp is the height in points mode: at 300 dots per inch, 12*300/72 is 50, and
// INT(50*0.79) is 39 dots. Hm is the height in multiples of FV.
const std::string F = "\"AB\"";
const std::string TPc = "TEXTPIXEL(\"AB\",FONT$,12)";
const std::string TPs = "TEXTPIXEL(\"AB\", FONT$, 12)";
const std::string Hp = "INT(12*DPI/72*0.79)";
const std::string Hm = "12*FV";

enum Mode { TopLeftPoints, BaselinePoints, BaselineMultiples, TopLeftMultiples };

// The row, 50, is passed before the column, 100, although the commands write the column first.
// Reference point 1 stands for the baseline and 0 for top-left. Reverse is switched on here, so a
// test of the TEXT command alone has to turn it off.
Alphanumeric make(Mode mode, long rotation, long align) {
    Alphanumeric a(50, 100, 12, 12, "AB");
    a.setUsingPoints(mode == TopLeftPoints || mode == BaselinePoints);
    a.setReferencePoint(mode == BaselinePoints || mode == BaselineMultiples ? 1 : 0);
    a.setRotation(rotation);
    a.setAlign(align);
    a.setReverse(true);
    return a;
}

// The part after the TEXT command.
std::string reversePart(const std::string& text) {
    // The first blank line ends the TEXT command, and 4 skips its CR LF CR LF. Without that mark
    // the whole text is returned, so a failed comparison shows what was written.
    const auto end = text.find("\r\n\r\n");
    return end == std::string::npos ? text : text.substr(end + 4);
}

TEST(VornTextTest, FontCommand) {
    Font bold("3");
    bold.setBold(true);
    bold.setItalic(true);
    // The capture must exist before the table, because the table's initialisers already call
    // description(), which reports the unsupported styles.
    test::LogCapture log;
    struct Case { std::string got, want; };
    // Fonts 1 and 3 also write FH and FV, while 0 and a font file name write FONT$ alone. Bold and
    // italic leave the text unchanged.
    const Case cases[] = {
        {Font("1").description(), "FONT$ = \"1\"\r\nFH = 8\r\nFV = 12 \r\n\r\n"},
        {bold.description(), "FONT$ = \"3\"\r\nFH = 16\r\nFV = 24 \r\n\r\n"},
        {Font("0").description(), "FONT$ = \"0\" \r\n\r\n"},
        {Font("92500.sf").description(), "FONT$ = \"92500.sf\" \r\n\r\n"},
        {Font().description(), " \r\n\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Parameter [Bold] is not supported.",
                                                     "Parameter [Italic] is not supported."}));
}

TEST(VornTextTest, TextCommandPositions) {
    struct Case { Mode mode; long rotation; long align; std::string text; };
    // Rotations 1, 2 and 3 are written as 90, 270 and 180, so the numbers do not follow the angle.
    // The baseline offset turns with the text: it lowers the row for 0, raises the column for 1,
    // lowers the column for 2 and raises the row for 3. Top-left positions go out as given.
    // Alignments 0 and 1 are left out; 2 and 3 are written before the data.
    const Case cases[] = {
        {BaselinePoints, 0, 0, "TEXT 100,(50 - (int)(12*DPI/72*0.79)),FONT$,0,12,12," + F + "\r\n\r\n"},
        {BaselinePoints, 1, 1, "TEXT (100 + (int)(12*DPI/72*0.79)),50,FONT$,90,12,12," + F + "\r\n\r\n"},
        {BaselinePoints, 2, 2, "TEXT (100 - (int)(12*DPI/72*0.79)),50,FONT$,270,12,12,2," + F + "\r\n\r\n"},
        {BaselinePoints, 3, 3, "TEXT 100,(50 + (int)(12*DPI/72*0.79)),FONT$,180,12,12,3," + F + "\r\n\r\n"},
        {BaselineMultiples, 0, 0, "TEXT 100,(50 - 12*FV),FONT$,0,12,12," + F + "\r\n\r\n"},
        {BaselineMultiples, 1, 0, "TEXT (100 + 12*FV),50,FONT$,90,12,12," + F + "\r\n\r\n"},
        {BaselineMultiples, 2, 0, "TEXT (100 - 12*FV),50,FONT$,270,12,12," + F + "\r\n\r\n"},
        {BaselineMultiples, 3, 0, "TEXT 100,(50 + 12*FV),FONT$,180,12,12," + F + "\r\n\r\n"},
        {TopLeftPoints, 1, 2, "TEXT 100,50,FONT$,90,12,12,2," + F + "\r\n\r\n"},
        {TopLeftMultiples, 3, 0, "TEXT 100,50,FONT$,180,12,12," + F + "\r\n\r\n"},
        // A rotation the language does not know is written, and placed, as 0.
        {BaselinePoints, 5, 0, "TEXT 100,(50 - (int)(12*DPI/72*0.79)),FONT$,0,12,12," + F + "\r\n\r\n"},
        {BaselineMultiples, -1, 0, "TEXT 100,(50 - 12*FV),FONT$,0,12,12," + F + "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        Alphanumeric a = make(c.mode, c.rotation, c.align);
        a.setReverse(false);
        EXPECT_EQ(a.description(), c.text) << c.mode << "/" << c.rotation << "/" << c.align;
    }
}

TEST(VornTextTest, ReverseVideoRectangles) {
    struct Case { Mode mode; long rotation; long align; std::string line; };
    // REVERSE takes column, row, width and height; at rotations 1 and 2 the text length becomes
    // the height. At 0 and 1, alignment 2 starts half a length back and 3 a full length. At 2 and
    // 3 the direction flips, so alignments 0 and 1 need the full shift and 3 none: top-left,
    // rotation 2, alignment 3 starts at 100,50. The text height is subtracted for baseline text at
    // 0 and 2, and for top-left text at 1 and 3.
    const Case cases[] = {
        {TopLeftPoints, 0, 0, "REVERSE 100,50," + TPc + "," + Hp + "\r\n"},
        {TopLeftPoints, 0, 2, "REVERSE (100 - " + TPc + "/2),50," + TPc + "," + Hp + "\r\n"},
        {TopLeftPoints, 0, 3, "REVERSE (100 - " + TPc + "),50," + TPc + "," + Hp + "\r\n"},
        {TopLeftPoints, 1, 2, "REVERSE (100 - " + Hp + "),(50 - " + TPc + "/2)," + Hp + "," + TPc + "\r\n"},
        {TopLeftPoints, 2, 1, "REVERSE 100 ,(50 - " + TPc + ")," + Hp + "," + TPc + "\r\n"},
        {TopLeftPoints, 2, 2, "REVERSE 100 ,(50 - " + TPc + "/2)," + Hp + "," + TPc + "\r\n"},
        {TopLeftPoints, 2, 3, "REVERSE 100,50," + Hp + "," + TPc + "\r\n"},
        {TopLeftPoints, 3, 0, "REVERSE (100 - " + TPc + "),(50 - " + Hp + ")," + TPc + "," + Hp + "\r\n"},
        {TopLeftPoints, 3, 3, "REVERSE 100,(50 - " + Hp + ")," + TPc + "," + Hp + "\r\n"},
        {BaselinePoints, 0, 0, "REVERSE 100, (50 - " + Hp + "), " + TPs + ", " + Hp + " \r\n"},
        {BaselinePoints, 0, 2, "REVERSE (100 - " + TPs + "/2), (50 - " + Hp + "), " + TPs + ", " + Hp + " \r\n"},
        {BaselinePoints, 1, 1, "REVERSE 100, 50, " + Hp + ", " + TPs + " \r\n"},
        {BaselinePoints, 1, 3, "REVERSE 100, (50 - " + TPs + "), " + Hp + ", " + TPs + " \r\n"},
        {BaselinePoints, 2, 0, "REVERSE (100 - " + Hp + "), (50 - " + TPc + "), " + Hp + ", " + TPs + " \r\n"},
        {BaselinePoints, 2, 2, "REVERSE (100 - " + Hp + "), (50 - " + TPs + "/2), " + Hp + ", " + TPs + " \r\n"},
        {BaselinePoints, 3, 0, "REVERSE (100 - " + TPc + "), 50, " + TPs + ", " + Hp + " \r\n"},
        {BaselinePoints, 3, 3, "REVERSE 100, 50, " + TPs + ", " + Hp + " \r\n"},
        {BaselineMultiples, 0, 0, "REVERSE 100,(50 - " + Hm + ")," + TPc + "," + Hm + "\r\n"},
        {BaselineMultiples, 1, 2, "REVERSE 100,(50 - " + TPc + "/2)," + Hm + "," + TPc + "\r\n"},
        {BaselineMultiples, 2, 3, "REVERSE (100 - " + Hm + "),50," + Hm + "," + TPc + "\r\n"},
        {BaselineMultiples, 3, 2, "REVERSE (100 - " + TPc + "/2),50," + TPc + "," + Hm + "\r\n"},
        {TopLeftMultiples, 0, 3, "REVERSE (100 - " + TPc + "),50," + TPc + "," + Hm + "\r\n"},
        {TopLeftMultiples, 1, 0, "REVERSE (100 - " + Hm + "),50," + Hm + "," + TPc + "\r\n"},
        {TopLeftMultiples, 2, 0, "REVERSE 100,(50 - " + TPc + ")," + Hm + "," + TPc + "\r\n"},
        {TopLeftMultiples, 3, 1, "REVERSE (100 - " + TPc + "),(50 - " + Hm + ")," + TPc + "," + Hm + "\r\n"},
        // Unknown rotations reverse-print as unrotated text; alignments outside 0..3 print none.
        {TopLeftPoints, 4, 0, "REVERSE 100,50," + TPc + "," + Hp + "\r\n"},
        {TopLeftPoints, 0, 5, ""},
        {BaselineMultiples, 0, -1, ""},
    };
    // Spaces count in this comparison: baseline points commands have one after each separating
    // comma and one before the line end, which the other combinations do not.
    for (const Case& c : cases) {
        EXPECT_EQ(reversePart(make(c.mode, c.rotation, c.align).description()), c.line)
            << c.mode << "/" << c.rotation << "/" << c.align;
    }
    // Each builder writes its own combination, whatever the object's reference point and mode.
    Alphanumeric a = make(BaselineMultiples, 1, 2);
    // The object is set up for baseline multiples, yet this gives the same line as the top-left
    // points row with rotation 1 and alignment 2. Rotation and alignment still come from the
    // object.
    EXPECT_EQ(a.reverseStringUsingPointForCenterAlignmentOtherWithParams({}, '"'),
              "REVERSE (100 - " + Hp + "),(50 - " + TPc + "/2)," + Hp + "," + TPc + "\r\n");
    a.setReverse(false);
    EXPECT_EQ(a.handleReversePrintingLeftDownWithParams({}, '"'), "");
}

TEST(VornTextTest, MultiplesModeReplacesZeroSizesAndDarkIsLogged) {
    test::LogCapture log;
    // A new Alphanumeric starts in multiples mode by the baseline. Sizes of 0 are written as 1,
    // and the getters report 1 afterwards.
    Alphanumeric a(5, 6, 0, 0, "X");
    a.setDark(true);
    EXPECT_EQ(a.description(), "TEXT 6,(5 - 1*FV),FONT$,0,1,1,\"X\"\r\n\r\n");
    EXPECT_EQ(a.HE(), 1);
    EXPECT_EQ(a.VE(), 1);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Parameter [Dark] is not supported."});
}

TEST(VornTextTest, ModelTextWriter) {
    test::DefaultsGuard guard;
    struct Case { std::function<void(_Text&)> setup; std::string text; };
    // Each setup changes a fresh _Text, so whatever it leaves alone shows the default: points,
    // baseline, no rotation, font 0. TextItem takes x, y, horizontal size and vertical size, and
    // the baseline offset uses the vertical one, the 10 in the first case.
    const Case cases[] = {
        // Points, baseline, no font name.
        {[](_Text& t) { t.text().push_back(std::make_shared<TextItem>(100.0f, 50.0f, 12.0f, 10.0f, "AB")); },
         "FONT$ = \"0\" \r\n\r\nTEXT 100,(50 - (int)(10*DPI/72*0.79)),FONT$,0,12,10," + F + "\r\n\r\n"},
        // Built-in font, rotation and alignment translated, top-left with reverse video.
        {[](_Text& t) {
             t.setFontName("3");
             t.setRotation(RotateEnum::CLOCKWISE);
             t.setAlignment(AlignEnum::CENTER);
             t.setReferencePoint(0);
             t.setReverse(true);
             t.text().push_back(std::make_shared<TextItem>(100.0f, 50.0f, 12.0f, 12.0f, "AB"));
         },
         "FONT$ = \"3\"\r\nFH = 16\r\nFV = 24 \r\n\r\nTEXT 100,50,FONT$,90,12,12,2," + F + "\r\n\r\n" +
             "REVERSE (100 - " + Hp + "),(50 - " + TPc + "/2)," + Hp + "," + TPc + "\r\n"},
        // Percentages: multiples mode by the baseline, reverse and reference point ignored.
        {[](_Text& t) {
             t.setFontSizeUnits(FontSizeUnitsEnum::PERCENT);
             t.setReverse(true);
             t.setReferencePoint(0);
             t.text().push_back(std::make_shared<TextItem>(10.0f, 20.0f, 50.0f, 150.0f, "Hi"));
         },
         "FONT$ = \"0\" \r\n\r\nTEXT 10,(20 - 1*FV),FONT$,0,5,1,\"Hi\"\r\n\r\n"},
        // Ruler units on a dots ruler at 300 dpi: (25, 50) dots are 6 and 12 points.
        {[](_Text& t) {
             t.setFontSizeUnits(FontSizeUnitsEnum::RULER_UNITS);
             t.setRuler(test::dotRuler());
             t.setReferencePoint(0);
             // Positions lose their fraction, so 7.9 becomes 7 and 8.9 becomes 8. The sizes are
             // converted as 25*72/300 = 6 and 50*72/300 = 12.
             t.text().push_back(std::make_shared<TextItem>(7.9f, 8.9f, 25.0f, 50.0f, "AB"));
         },
         "FONT$ = \"0\" \r\n\r\nTEXT 7,8,FONT$,0,6,12," + F + "\r\n\r\n"},
        // Any reference point other than 0 writes by the baseline; a zero size means multiples.
        {[](_Text& t) {
             t.setReferencePoint(2);
             t.setRuler(test::inchRuler());
             t.text().push_back(std::make_shared<TextItem>(1.0f, 0.5f, "AB"));
         },
         "FONT$ = \"0\" \r\n\r\nTEXT 300,(150 - 1*FV),FONT$,0,1,1," + F + "\r\n\r\n"},
        // No items: the font command alone.
        {[](_Text& t) { t.setFontName("92500.sf"); }, "FONT$ = \"92500.sf\" \r\n\r\n"},
    };
    for (const Case& c : cases) {
        _Text text;
        c.setup(text);
        EXPECT_EQ(text.description(), c.text);
    }
}

TEST(VornTextTest, FontSizeConversions) {
    _Text text;
    auto size = std::make_shared<FontSize>(50.0f, 150.0f);
    auto percent = text.getFontSizeVorn(size, FontSizeUnitsEnum::PERCENT, nullptr);
    EXPECT_EQ(percent->x(), 5.0f);
    EXPECT_EQ(percent->y(), 0.0f);
    // Sizes already in points come back as the same object, not a copy: the comparison is between
    // pointers.
    EXPECT_EQ(text.getFontSizeVorn(size, FontSizeUnitsEnum::POINTS, nullptr), size);
    // A unit the method does not know gives a size of 0 by 0, not an exception.
    auto other = text.getFontSizeVorn(size, 7, nullptr);
    EXPECT_EQ(other->x(), 0.0f);
    EXPECT_EQ(other->y(), 0.0f);
    auto inches = text.getFontSizeVorn(std::make_shared<FontSize>(1.0f, 0.5f), FontSizeUnitsEnum::RULER_UNITS,
                                       test::inchRuler());
    EXPECT_EQ(inches->x(), 72.0f);
    EXPECT_EQ(inches->y(), 36.0f);
}

TEST(VornTextTest, StyleLoggedOnceAndFramingRefused) {
    test::LogCapture log;
    _Text text(std::make_shared<TextItem>(1.0f, 1.0f, 10.0f, 10.0f, "ok"));
    text.setFontStyle(FontStyleEnum::BOLD | FontStyleEnum::ITALIC);
    (void)text.description();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Parameter [Bold] is not supported.",
                                                     "Parameter [Italic] is not supported."}));

    const std::string data =
        "InvalidArgument: Invalid [Data] data: a framing quote, CR or LF cannot stand inside framed data.";
    const std::string font =
        "InvalidArgument: Invalid [FontName] data: a framing quote, CR or LF cannot stand inside framed data.";
    text.text()[0]->setData("a\"\r\nPRINT 9\r\n\"");
    EXPECT_EQ(thrown([&] { (void)text.description(); }), data);
    EXPECT_EQ(thrown([] { (void)Alphanumeric(1, 1, 1, 1, "a\nb").description(); }), data);
    EXPECT_EQ(thrown([] { (void)Font("x\"").description(); }), font);
    // The data is made valid again so that the font name is what causes the next exception.
    text.text()[0]->setData("it's, fine");
    text.setFontName("1\r\nCLS");
    EXPECT_EQ(thrown([&] { (void)text.description(); }), font);
}

TEST(VornTextTest, FormBuilderAndLabel) {
    VornForm form("T");
    // The sizes are passed vertical first: the 2 goes into the row offset, and the command writes
    // 3,2. The builder adds no font command, so FV is the 12 from the form's own setup lines.
    form.textWithStartRow(50, 100, 2, 3, "AB");
    EXPECT_NE(form.getAsString().find("FV = 12\r\nTEXT 100,(50 - 2*FV),FONT$,0,3,2," + F + "\r\n\r\nPRINT 1\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace tarnkit
