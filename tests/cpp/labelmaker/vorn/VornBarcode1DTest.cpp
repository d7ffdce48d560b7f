/*
 * Pins the exact command text, and the log lines beside it, that linear barcodes produce at two
 * levels. Barcode1D takes a printer type number and finished positions and prints them as given.
 * Barcode_1D takes model types and measured positions, scales them by a ruler and the shared
 * default resolution, and needs a bar width ratio that suits its type. That ratio step is also
 * tested alone, through BarWidths.
 */
#include <gtest/gtest.h>

#include "tests/support/LogCapture.h"
#include "VornTestSupport.h"
#include "tarnkit/labelmaker/model/Enumerations.h"
#include "tarnkit/labelmaker/vorn/VornBarcode1D.h"

namespace tarnkit {
namespace {

using test::thrown;

std::shared_ptr<PrintResolution> dpi(float v) { return std::make_shared<PrintResolution>(v, 2); }

// The first position argument is written second: 50, 60 comes out as 60,50. A barcode built
// without a height reports -1 and leaves the height field out.
TEST(VornBarcode1DTest, FormLayerText) {
    Barcode1D plain(1, 50, 60, "ABC");
    EXPECT_EQ(plain.height(), -1.0f);

    Barcode1DProperties props;
    props.setType(2);
    props.setHeight(10.0f);
    props.setRotation(1);
    props.setMagnification("3,6");
    Barcode1D withHeight(props, 5, 7, "12345");
    // Set after withHeight was built, which must still print 0 in the human-readable field, so a
    // barcode takes its settings at construction. With the text line on, the height 1.0*DPI drops
    // to 0.7*DPI.
    props.setPrintHumanReadable(true);
    Barcode1D humanReadable(props, 5, 7, "12345");
    Barcode1D unknownType(42, -3, -4, "X");

    struct Case { std::string got, want; };
    const Case cases[] = {
        {plain.description(), "BARCODE 60,50,\"39\",0,0,\"ABC\"\r\n"},
        {withHeight.description(), "BARCODE 7,5,\"128\",INT(1.0*DPI),0,90,3,6,\"12345\"\r\n"},
        {humanReadable.description(), "BARCODE 7,5,\"128\",INT(0.7*DPI),2,90,3,6,\"12345\"\r\n"},
        {unknownType.description(), "BARCODE -4,-3,\"\",0,0,\"X\"\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(VornBarcode1DTest, PdfLocTopIsLoggedAndLeftOut) {
    test::LogCapture log;
    Barcode1DProperties props;
    props.setType(3);
    props.setPrintHumanReadableOnTop(true);
    Barcode1D barcode(props, 1, 2, "4006381333931");
    EXPECT_EQ(barcode.description(), "BARCODE 2,1,\"EAN13\",0,0,\"4006381333931\"\r\n");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Parameter [PdfLocTop] is not supported."});
}

// Unset widths at 203 dpi give 3,6 for CODE39 but 3,9 for CODE93 and 3,3 for CODE128, so the type
// forces a permitted ratio and the log message reports it; these rows are not refused.
TEST(VornBarcode1DTest, BarWidthRatios) {
    struct Case { float dpi; long type; float narrow, wide; bool inches; std::string text; std::string logLine; };
    const Case cases[] = {
        {203, BarcodeTypeEnum1D::CODE39, 0, 0, false, "3,6", ""},
        {203, BarcodeTypeEnum1D::CODE128, 0, 0, false, "3,3", "Narrow:Wide must be 1:1"},
        {203, BarcodeTypeEnum1D::CODE93, 0, 0, false, "3,9", "Narrow:Wide must be 1:3"},
        {300, BarcodeTypeEnum1D::CODE39, 0, 0, false, "4,12", "Narrow:Wide must be 1:2 or 1:3 or 2:5"},
        {300, BarcodeTypeEnum1D::CODE39, 2, 5, true, "2,5", ""},
        {300, BarcodeTypeEnum1D::CODABAR, 2, 6, true, "2,6", ""},
        {300, BarcodeTypeEnum1D::I2OF5, 2, 4, true, "2,4", ""},
        {300, BarcodeTypeEnum1D::UPCA, 3, 3, true, "3,3", ""},
        {300, BarcodeTypeEnum1D::CODE93, 2, 6, true, "2,6", ""},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        BarWidths widths;
        // Rows with the flag set take their widths in dots, so 2 and 5 come out as 2,5 without
        // scaling.
        if (c.inches) {
            widths = BarWidths(c.narrow, c.wide);
            widths.setRuler(test::dotRuler());
        }
        PrintPlane plane(test::dotRuler(), dpi(c.dpi));
        EXPECT_EQ(widths.bcdMagnification1DWithType(c.type, plane), c.text) << c.dpi << "/" << c.type;
        EXPECT_EQ(log.lines(), c.logLine.empty() ? std::vector<std::string>{}
                                                 : std::vector<std::string>{c.logLine});
    }
    PrintPlane plane;
    for (long type : {0L, 9L}) {
        EXPECT_EQ(thrown([&] { BarWidths().bcdMagnification1DWithType(type, plane); }),
                  "ArgumentException: Magnification for Barcode type " + std::to_string(type) + " not handled");
    }
}

TEST(VornBarcode1DTest, ModelWriterOneCommandPerItem) {
    test::DefaultsGuard guard;
    Defaults::printerResolution()->SetDotsPerInch(203.0f);
    // At 203 dpi, 0.5 inch is 101.5 dots and is cut to 101; -0.1 inch is -20.3 and becomes -20.
    // Here x comes first in both the item and the text.
    Barcode_1D barcode(std::make_shared<BarcodeItem>(0.5f, 1.0f, 1.0f, "ABC-1"));
    barcode.setRuler(test::inchRuler());
    barcode.setBarcodeType(BarcodeTypeEnum1D::CODE39);
    barcode.setRotation(RotateEnum::INVERTED);
    // This item has no height, so its command lacks the INT field while the first one keeps it.
    barcode.barcodes().push_back(std::make_shared<BarcodeItem>(-0.1f, 2.0f, "XYZ"));
    EXPECT_EQ(barcode.description(),
              "BARCODE 101,203,\"39\",INT(1.0*DPI),0,180,3,6,\"ABC-1\"\r\n"
              "BARCODE -20,406,\"39\",0,180,3,6,\"XYZ\"\r\n");

    barcode.setPrintHumanReadable(true);
    barcode.setRotation(7);
    barcode.barcodes().pop_back();
    EXPECT_EQ(barcode.description(), "BARCODE 101,203,\"39\",INT(0.7*DPI),2,0,3,6,\"ABC-1\"\r\n");

    // Changing the item after adding it changes the next rendering.
    barcode.barcodes()[0]->setData("NEW");
    EXPECT_NE(barcode.description().find("\"NEW\""), std::string::npos);

    // With no items there is nothing to render and the missing type goes unnoticed; it matters
    // once an item exists.
    EXPECT_EQ(Barcode_1D().description(), "");
    Barcode_1D noType(std::make_shared<BarcodeItem>(0.0f, 0.0f, "1"));
    EXPECT_EQ(thrown([&] { (void)noType.description(); }),
              "ArgumentException: Magnification for Barcode type 0 not handled");
}

TEST(VornBarcode1DTest, DataThatBreaksTheFrameIsRefused) {
    const std::string refused =
        "InvalidArgument: Invalid [Data] data: a framing quote, CR or LF cannot stand inside framed data.";
    // A quote would end the framed field early and CR or LF would end the command, so the rest of
    // the data could be read as a new command.
    for (const char* data : {"A\"B", "A\"\r\nPRINT 1\r\n", "A\rB", "A\nB"}) {
        EXPECT_EQ(thrown([&] { (void)Barcode1D(1, 0, 0, data).description(); }), refused) << data;
    }
    Barcode_1D model(std::make_shared<BarcodeItem>(0.0f, 0.0f, "x\"y"));
    model.setBarcodeType(BarcodeTypeEnum1D::CODE128);
    EXPECT_EQ(thrown([&] { (void)model.description(); }), refused);
    // Ordinary data with commas and apostrophes renders unchanged.
    EXPECT_EQ(Barcode1D(2, 0, 0, "A,B'C").description(), "BARCODE 0,0,\"128\",0,0,\"A,B'C\"\r\n");
}

}  // namespace
}  // namespace tarnkit
