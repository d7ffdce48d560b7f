/*
 * Checks the DIAGONAL and BOX commands as written by two sets of classes. Line and Box take whole
 * dots, row before column, and write the column first. _Line and _Box take x and y as floats,
 * convert them through a ruler and drop the fraction, so the ruler and the printer resolution
 * decide the numbers: 0.5 inch comes out as 150 at 300 dots per inch.
 */
#include <gtest/gtest.h>

#include "VornTestSupport.h"
#include "tarnkit/labelmaker/vorn/VornShapes.h"

namespace tarnkit {
namespace {

TEST(VornShapesTest, FormLayerText) {
    struct Case { std::string got, want; };
    Line thin(0, 1, 2, 3, 4);
    Line reset(5, 1, 2, 3, 4);
    // The constructor raises a thickness of 0 to 1, but the setter keeps it, so this line is
    // written with 0.
    reset.setLT(0);
    Box rounded(3, 10, 20, 110, 70);
    rounded.setRD(8);
    Box negative(2, -5, -6, 7, 8);
    const Case cases[] = {
        {Line(3, 10, 20, 10, 220).description(), "DIAGONAL 20,10,220,10,3\r\n\r\n"},
        {thin.description(), "DIAGONAL 2,1,4,3,1\r\n\r\n"},
        {Line(1, 1, 2, 3, 4).description(), "DIAGONAL 2,1,4,3,1\r\n\r\n"},
        {reset.description(), "DIAGONAL 2,1,4,3,0\r\n\r\n"},
        {Box(3, 10, 20, 110, 70).description(), "BOX 20,10,70,110,3\r\n\r\n"},
        {rounded.description(), "BOX 20,10,70,110,3,8\r\n\r\n"},
        {negative.description(), "BOX -6,-5,8,7,2\r\n\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(VornShapesTest, ModelShapesConvertAndTruncate) {
    _Line line(10.9f, 20.9f, 30.9f, 40.9f, 2.9f);
    line.setRuler(test::dotRuler());
    EXPECT_EQ(line.description(), "DIAGONAL 10,20,30,40,2\r\n\r\n");

    _Box box(0.5f, 1.0f, 2.0f, 1.5f, 0.02f);
    box.setRuler(test::inchRuler());
    box.setCornerRounding(0.05f);
    EXPECT_EQ(box.description(), "BOX 150,300,600,450,6,15\r\n\r\n");

    // A rounding under one dot is written as none.
    _Box square(0.0f, 0.0f, 10.0f, 10.0f, 1.0f);
    square.setRuler(test::dotRuler());
    square.setCornerRounding(0.9f);
    EXPECT_EQ(square.description(), "BOX 0,0,10,10,1\r\n\r\n");

    // Absent positions are read as the origin.
    _Line empty;
    EXPECT_EQ(empty.description(), "DIAGONAL 0,0,0,0,1\r\n\r\n");
}

TEST(VornShapesTest, LineFollowsDefaultsRulerBoxKeepsItsOwn) {
    test::DefaultsGuard guard;
    Defaults::SetRuler(test::inchRuler());
    _Box box(1.0f, 1.0f, 2.0f, 2.0f, 0.01f);
    _Line line(1.0f, 1.0f, 2.0f, 2.0f, 0.01f);
    // The box keeps the inch ruler that was the default when it was built, giving 300; the line
    // looks the default up when written, giving 1. The line's 0.01 dot thickness is raised to 1.
    Defaults::SetRuler(test::dotRuler());
    EXPECT_EQ(box.description(), "BOX 300,300,600,600,3\r\n\r\n");
    EXPECT_EQ(line.description(), "DIAGONAL 1,1,2,2,1\r\n\r\n");
}

TEST(VornShapesTest, HugeValuesSaturate) {
    _Line line(1e12f, -1e12f, 0.0f, 0.0f, 1.0f);
    line.setRuler(test::dotRuler());
    EXPECT_EQ(line.description(), "DIAGONAL 2147483647,-2147483648,0,0,1\r\n\r\n");
    // A 0-dpi resolution on a millimetre ruler gives 0 dots, never undefined behaviour.
    test::DefaultsGuard guard;
    // This changes the shared resolution object itself, so the guard must already exist to put the
    // old value back.
    Defaults::printerResolution()->SetDotsPerInch(0.0f);
    _Box box(1.0f, 1.0f, 2.0f, 2.0f, 1.0f);
    box.setRuler(std::make_shared<Ruler>(ScaleEnum::MM));
    EXPECT_EQ(box.description(), "BOX 0,0,0,0,1\r\n\r\n");
}

}  // namespace
}  // namespace tarnkit
