/*
 * Checks how lines, boxes, text and fonts become commands, both from plain dot values and from
 * model objects that carry a ruler. The plain classes write integers nearly as given, while the
 * underscore classes convert from ruler units to dots, cut off the fraction and then produce the
 * same commands. Model coordinates are given as x and y but written as row and column, so the
 * numbers swap places. Ruler and resolution come from the shared Defaults unless a test sets them,
 * which is why tests of converted values hold a guard.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KivTestSupport.h"
#include "tarnkit/labelmaker/kiv/KivShapes.h"
#include "tarnkit/labelmaker/kiv/KivText.h"
#include "tarnkit/labelmaker/model/Enumerations.h"
#include "tests/support/LogCapture.h"

namespace tarnkit {
namespace {

TEST(KivShapesTest, LinesPickTheirCommandByCoordinates) {
    struct Case {
        std::int32_t LT, SR, SC, ER, EC;
        std::string expected;
    };
    // Equal rows give HORZ, equal columns VERT and anything else DIAG. Rows are compared first, so
    // a single point becomes HORZ. The coordinate that both ends share is written once and comes
    // first: VERT writes column 20 and then rows 10 to 300. Thickness 0 or -5 is raised to 1.
    const std::vector<Case> cases = {
        {3, 10, 20, 10, 200, "HORZ\r\n3;10;20;200\r\nSTOP\r\n"},
        {3, 10, 20, 300, 20, "VERT\r\n3;20;10;300\r\nSTOP\r\n"},
        {4, 10, 20, 300, 200, "DIAG\r\n4;10;20;300;200\r\nSTOP\r\n"},
        {2, 5, 5, 5, 5, "HORZ\r\n2;5;5;5\r\nSTOP\r\n"},
        {0, 1, 2, 3, 4, "DIAG\r\n1;1;2;3;4\r\nSTOP\r\n"},
        {-5, 1, 2, 1, 4, "HORZ\r\n1;1;2;4\r\nSTOP\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(KivLine(c.LT, c.SR, c.SC, c.ER, c.EC).description(), c.expected);

    KivLine plain;
    EXPECT_EQ(plain.LT(), 1);
    plain.setLT(0);  // only the initialiser applies the minimum
    plain.setEC(9);
    EXPECT_EQ(plain.description(), "HORZ\r\n0;0;0;9\r\nSTOP\r\n");
}

TEST(KivShapesTest, BoxWritesTheRadiusOnlyWhenSet) {
    KivBox box(1, 10, 20, 110, 220);
    EXPECT_EQ(box.description(), "BOX\r\n1;10;20;110;220\r\nSTOP\r\n");
    box.setRD(5);
    EXPECT_EQ(box.description(), "BOX\r\n1;10;20;110;220;5\r\nSTOP\r\n");
    // A negative radius counts as unset, so its parameter goes away together with the delimiter.
    box.setRD(-2);
    EXPECT_EQ(box.description(), "BOX\r\n1;10;20;110;220\r\nSTOP\r\n");
    EXPECT_EQ(KivBox(0, 0, 0, 1, 1).LT(), 1);
}

TEST(KivShapesTest, ModelShapesConvertAndTruncate) {
    test::DefaultsGuard guard;
    // Fractions are cut, not rounded: 1.9 becomes 1 and 3.7 becomes 3. The thickness 0.5 would
    // become 0, but the minimum of 1 still applies.
    EXPECT_EQ(_KivLine(1.9f, 1.9f, 3.7f, 3.7f, 0.5f).description(), "DIAG\r\n1;1;1;3;3\r\nSTOP\r\n");

    _KivLine inchLine(1.0f, 0.5f, 2.0f, 0.5f, 0.01f);
    inchLine.setRuler(test::inches());
    // At 300 dpi, y of 0.5 inch is row 150, and x from 1 to 2 inches is columns 300 to 600.
    EXPECT_EQ(inchLine.description(), "HORZ\r\n3;150;300;600\r\nSTOP\r\n");

    // 11.811024 dots per mm at 300 dpi: 10 mm is 118 dots, 1 mm is 11.
    _KivBox box(10.0f, 10.0f, 20.0f, 30.0f, 0.5f);
    box.setRuler(test::millimetres());
    box.setCornerRounding(1.0f);
    // The end point of x 20 and y 30 mm is written row first, as 354;236. The 0.5 mm thickness is
    // 5.9 dots and is cut to 5.
    EXPECT_EQ(box.description(), "BOX\r\n5;118;118;354;236;11\r\nSTOP\r\n");

    // Absent points are (0, 0).
    _KivLine empty(nullptr, nullptr, 3.0f);
    EXPECT_EQ(empty.description(), "HORZ\r\n3;0;0;0\r\nSTOP\r\n");

    // The box takes Defaults' ruler when it is made, and every rendering reads the current fields.
    Defaults::SetRuler(test::inches());
    _KivBox inchBox(std::make_shared<Points>(1.0f, 1.0f), std::make_shared<Points>(2.0f, 2.0f), 0.01f);
    EXPECT_EQ(inchBox.description(), "BOX\r\n3;300;300;600;600\r\nSTOP\r\n");
    // The resolution is read at rendering time, so doubling it doubles every number of the box
    // that already exists.
    test::DefaultsGuard::useDpi(600.0f);
    EXPECT_EQ(inchBox.description(), "BOX\r\n6;600;600;1200;1200\r\nSTOP\r\n");
}

TEST(KivTextTest, AlphanumericOptions) {
    KivAlphanumeric example(10, 20, 1, 1, "ABC");
    example.setAlign(2);
    example.setRotation(1);
    EXPECT_EQ(example.description(), "ALPHA\r\nCJUST;CW;10;20;1;1;*ABC*\r\nSTOP\r\n");

    // Setting all options fixes their order: alignment, rotation, R, POINT, and then position and
    // size. The text holds an asterisk, so the frame is a double quote.
    KivAlphanumeric all(1, 2, 12, 10, "2*3");
    all.setAlign(3);
    all.setRotation(3);
    all.setReverse(true);
    all.setUsingPoints(true);
    EXPECT_EQ(all.description(), "ALPHA\r\nRJUST;INV;R;POINT;1;2;12;10;\"2*3\"\r\nSTOP\r\n");

    KivAlphanumeric odd(1, 2, 3, 4, "X");
    odd.setAlign(1);     // left: no word
    odd.setRotation(7);  // outside the table: an empty parameter
    EXPECT_EQ(odd.description(), "ALPHA\r\n;1;2;3;4;*X*\r\nSTOP\r\n");
    EXPECT_EQ(KivAlphanumeric().description(), "ALPHA\r\n0;0;0;0;**\r\nSTOP\r\n");
}

TEST(KivTextTest, DarkIsWrittenAndReportedUnsupported) {
    // Capturing must start before the rendering, which is expected to leave exactly one message
    // while DARK is still written to the command.
    test::LogCapture log;
    KivAlphanumeric dark(1, 2, 3, 4, "D");
    dark.setDark(true);
    EXPECT_EQ(dark.description(), "ALPHA\r\nDARK;1;2;3;4;*D*\r\nSTOP\r\n");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Parameter [Dark] is not supported."});
}

TEST(KivTextTest, FontLine) {
    // Without a name the delimiter after FONT stays; bold and slant add their words just when set.
    EXPECT_EQ(KivFont().description(), "FONT;\r\n");
    KivFont font("92500.sf");
    EXPECT_EQ(font.description(), "FONT;NAME 92500.sf\r\n");
    font.setBold(true);
    font.setItalic(true);
    EXPECT_EQ(font.description(), "FONT;NAME 92500.sf;BOLD ON;SLANT RIGHT\r\n");
}

TEST(KivTextTest, ModelTextSizesByUnits) {
    test::DefaultsGuard guard;
    struct Case {
        unsigned long units;
        float sizeX, sizeY;
        std::string alphaParameters;
    };
    // Sizes are given as x, y and written as y;x. Percent is a share of 139, so 50 gives 69.5, cut
    // to 69, and values outside the range give 0. Ruler units become points: 150 dots * 72 / 300 =
    // 36. POINT is written when both point sizes are above zero; with an x of 0 it is missing. An
    // unknown unit gives 0 for both sizes.
    const std::vector<Case> cases = {
        {FontSizeUnitsEnum::PERCENT, 50.0f, 100.0f, "10;20;139;69"},
        {FontSizeUnitsEnum::PERCENT, 150.0f, -1.0f, "10;20;0;0"},
        {FontSizeUnitsEnum::POINTS, 0.0f, 12.0f, "10;20;12;0"},
        {FontSizeUnitsEnum::POINTS, 10.5f, 12.9f, "POINT;10;20;12;10"},
        {FontSizeUnitsEnum::RULER_UNITS, 150.0f, 300.0f, "POINT;10;20;72;36"},  // dots at 300 dpi
        {7, 10.0f, 12.0f, "10;20;0;0"},
    };
    for (const auto& c : cases) {
        _KivText text(std::make_shared<TextItem>(20.0f, 10.0f, c.sizeX, c.sizeY, "Hi"));
        text.setFontSizeUnits(c.units);
        EXPECT_EQ(text.description(),
                  "FONT;NAME 93779.sf\r\nALPHA\r\n" + c.alphaParameters + ";*Hi*\r\nSTOP\r\n")
            << c.units << " " << c.sizeX << "x" << c.sizeY;
    }
}

TEST(KivTextTest, ModelTextSettingsAndItems) {
    test::DefaultsGuard guard;
    _KivText text;
    // Without text items just the font line remains, with the default font name.
    EXPECT_EQ(text.description(), "FONT;NAME 93779.sf\r\n");

    text.setRuler(test::inches());
    // An empty name differs from one never set: it removes the NAME word instead of falling back
    // to the default.
    text.setFontName(std::string());
    text.setFontStyle(FontStyleEnum::BOLD | FontStyleEnum::ITALIC);
    text.setAlignment(AlignEnum::CENTER);
    text.setRotation(RotateEnum::COUNTER_CLOCKWISE);
    text.text().push_back(std::make_shared<TextItem>(1.0f, 0.5f, 0.5f, 1.0f, "one"));
    text.text().push_back(std::make_shared<TextItem>(1.0f, 1.0f, 0.25f, 0.25f, "t*o"));
    // The unit is set after the items were added and still applies to them, because sizes are
    // converted during rendering. One FONT line serves both items, and each item gets its own
    // frame character.
    text.setFontSizeUnits(FontSizeUnitsEnum::RULER_UNITS);
    EXPECT_EQ(text.description(),
              "FONT;BOLD ON;SLANT RIGHT\r\n"
              "ALPHA\r\nCJUST;CCW;POINT;150;300;72;36;*one*\r\nSTOP\r\n"
              "ALPHA\r\nCJUST;CCW;POINT;300;300;18;18;\"t*o\"\r\nSTOP\r\n");

    text.setFontName(std::string("92244.sf"));
    text.setFontStyle(FontStyleEnum::ITALIC);
    // Unknown model values write no word and no empty parameter, unlike rotation 7 set directly on
    // KivAlphanumeric, which leaves a bare delimiter.
    text.setAlignment(9);
    text.setRotation(9);
    text.text().pop_back();
    EXPECT_EQ(text.description(),
              "FONT;NAME 92244.sf;SLANT RIGHT\r\nALPHA\r\nPOINT;150;300;72;36;*one*\r\nSTOP\r\n");
}

TEST(KivTextTest, FontSizeForKiv) {
    _KivText text;
    auto given = std::make_shared<FontSize>(3.0f, 4.0f);
    // Sizes already in points need no conversion, so the very same object is returned; the
    // pointers are compared, not the values.
    EXPECT_EQ(text.getFontSizeKiv(given, FontSizeUnitsEnum::POINTS, nullptr), given);
    const auto percent = text.getFontSizeKiv(std::make_shared<FontSize>(0.0f, 100.0f), FontSizeUnitsEnum::PERCENT, nullptr);
    EXPECT_EQ(percent->x(), 0.0f);
    EXPECT_EQ(percent->y(), 139.0f);
    // 25.4 mm are one inch and so 72 points. The comparison allows for float rounding, as 25.4 has
    // no exact binary form.
    const auto mm = text.getFontSizeKiv(std::make_shared<FontSize>(25.4f, 0.0f), FontSizeUnitsEnum::RULER_UNITS,
                                        test::millimetres());
    EXPECT_FLOAT_EQ(mm->x(), 72.0f);
    // A missing size gives a new object with zero width, so the caller can read it without a null
    // check.
    const auto none = text.getFontSizeKiv(nullptr, FontSizeUnitsEnum::POINTS, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->x(), 0.0f);
}

}  // namespace
}  // namespace tarnkit
