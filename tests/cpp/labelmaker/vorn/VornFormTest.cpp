/*
 * Tests how a label becomes a complete print job. A Label has a form whose object list starts with
 * the label's scale; rendering writes a header, the objects in the order they were added, then
 * PRINT and an end remark. The objects are shared and rendered afresh on each call, so changes
 * made after adding show up, and the DPI in the header is read from the shared defaults at that
 * moment.
 */
#include <gtest/gtest.h>

#include "VornTestSupport.h"
#include "tarnkit/labelmaker/vorn/VornForm.h"
#include "tarnkit/labelmaker/vorn/VornShapes.h"

namespace tarnkit {
namespace {

using test::thrown;

// FH and FV are the 8 and 12 of built-in font 1.
const std::string kHeaderL1 =
    "REM L1 FORM BEGIN\r\nCLS\r\nDPI = 300\r\nFONT$ = \"1\"\r\nFH = 8\r\nFV = 12\r\n";

TEST(VornFormTest, NewLabelRendersHeaderScaleAndTrailer) {
    Label label("L1");
    // ASSERT ends the test on failure, since reading element 0 of an empty list would be undefined
    // behaviour.
    ASSERT_EQ(label.form()->vornObjects().size(), 1u);
    EXPECT_EQ(label.form()->vornObjects()[0], label.scale());
    EXPECT_EQ(label.description(), kHeaderL1 + "REM SCALE 300,300\r\n\r\nPRINT 1\r\nREM L1 FORM END\r\n");
    EXPECT_EQ(label.description(), label.form()->getAsString());
}

TEST(VornFormTest, ResolutionIsReadByLabelAtCreationAndByFormAtRendering) {
    test::DefaultsGuard guard;
    // Built at 300 dpi, so its scale keeps 300,300 even though its header later says DPI = 203.
    Label before("A");
    Defaults::SetPrinterResolution(std::make_shared<PrintResolution>(203.0f, 2));
    Label after("A");
    const std::string afterText = after.description();
    EXPECT_NE(afterText.find("DPI = 203\r\n"), std::string::npos);
    EXPECT_NE(afterText.find("REM SCALE 203,203\r\n"), std::string::npos);
    const std::string beforeText = before.description();
    EXPECT_NE(beforeText.find("DPI = 203\r\n"), std::string::npos);
    EXPECT_NE(beforeText.find("REM SCALE 300,300\r\n"), std::string::npos);

    Defaults::printerResolution()->SetDotsPerInch(203.9f);
    // The resolution is cut, not rounded: 203.9 prints as 203.
    const std::string truncated = Label("T").description();
    EXPECT_NE(truncated.find("DPI = 203\r\n"), std::string::npos);
    EXPECT_NE(truncated.find("REM SCALE 203,203\r\n"), std::string::npos);
}

TEST(VornFormTest, NameRawContentAndSharedObjects) {
    Label label("L1");
    label.SetName("X");
    EXPECT_EQ(label.name(), "X");
    auto line = std::make_shared<Line>(3, 10, 20, 10, 220);
    label.addObject(line);
    label.addRawContent("XYZ");
    line->setEC(230);  // changed after adding: the next rendering shows it
    EXPECT_EQ(label.description(),
              "REM X FORM BEGIN\r\nCLS\r\nDPI = 300\r\nFONT$ = \"1\"\r\nFH = 8\r\nFV = 12\r\n"
              "REM SCALE 300,300\r\n\r\nDIAGONAL 20,10,230,10,3\r\n\r\n\r\nXYZ\r\nPRINT 1\r\nREM X FORM END\r\n");

    // The form keeps the scale it was given; changing that object changes the text.
    label.scale()->setVertResolution(600);
    // The vertical resolution is the first of the two numbers.
    EXPECT_NE(label.description().find("REM SCALE 600,300\r\n"), std::string::npos);
    // Replacing the label's scale does not touch the form, which still renders the first scale
    // object.
    label.setScale(std::make_shared<Scale>(0, 100, 100));
    EXPECT_NE(label.description().find("REM SCALE 600,300\r\n"), std::string::npos);
}

TEST(VornFormTest, Builders) {
    VornForm form("F");
    // A bare form has no scale of its own; it is added like the other objects.
    form.scaleWithUnits(2, 203, 203);
    // A thickness of 0 is printed as 1, and the corner 10, 20 is written as 20,10.
    form.boxWithLineThickness(0, 10, 20, 110, 70);
    form.lineWithLineThickness(1, 5, 6, 7, 8);
    form.barcode1DWithType(2, 50, 60, "ABC");
    EXPECT_EQ(form.getAsString(),
              "REM F FORM BEGIN\r\nCLS\r\nDPI = 300\r\nFONT$ = \"1\"\r\nFH = 8\r\nFV = 12\r\n"
              "REM SCALE 203,203\r\n\r\n"
              "BOX 20,10,70,110,1\r\n\r\n"
              "DIAGONAL 6,5,8,7,1\r\n\r\n"
              "BARCODE 60,50,\"128\",0,0,\"ABC\"\r\n"
              "PRINT 1\r\nREM F FORM END\r\n");
    EXPECT_EQ(form.description(), form.getAsString());
}

TEST(VornFormTest, Refusals) {
    VornForm form("F");
    EXPECT_EQ(thrown([&] { form.scaleWithUnits(1, 203, 300); }),
              "InvalidArgumentException: The values of horzDpi and vertDpi in VORN must be the same");
    // A refused scale must leave the object list as it was.
    EXPECT_TRUE(form.vornObjects().empty());
    EXPECT_EQ(thrown([] { Scale(0, 300, 203); }),
              "InvalidArgumentException: The values of horzDpi and vertDpi in VORN must be the same");
    EXPECT_EQ(thrown([&] { form.addVornObject(nullptr); }),
              "InvalidArgument: One or more required arguments is null or empty.");

    // A form name is an unquoted single-line field.
    const std::string refused =
        "InvalidArgument: Invalid [Name] data: CR, LF or the parameter delimiter cannot stand in this field.";
    for (const char* name : {"L1\r\nCLS", "A\nB", "A,B"}) {
        // The constructor accepts the name; the check comes at rendering.
        Label label(name);
        EXPECT_EQ(thrown([&] { (void)label.description(); }), refused) << name;
    }
    // Raw content is the caller's own command text and stays as it is.
    Label raw("R");
    raw.addRawContent("TEXT \"a\",\"b\"\r\nPRINT 2");
    EXPECT_NE(raw.description().find("\r\nTEXT \"a\",\"b\"\r\nPRINT 2\r\n"), std::string::npos);
}

TEST(VornFormTest, ScaleText) {
    EXPECT_EQ(Scale().description(), "REM SCALE 300,300\r\n\r\n");
    // The units value does not affect the text and is just kept for reading back.
    EXPECT_EQ(Scale(2, 300, 300).description(), Scale(0, 300, 300).description());
    EXPECT_EQ(Scale(2, 300, 300).units(), 2);
}

}  // namespace
}  // namespace tarnkit
