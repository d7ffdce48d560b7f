/*
 * Renders one label that mixes shapes, text, barcodes, RFID commands and raw content, and compares
 * the entire job text, so a change in spacing, order or unit conversion shows up here. It then
 * alters two of the shared objects and renders again to show that the text is not cached.
 */
#include <gtest/gtest.h>

#include "VornTestSupport.h"
#include "tarnkit/labelmaker/model/Enumerations.h"
#include "tarnkit/labelmaker/vorn/VornBarcode1D.h"
#include "tarnkit/labelmaker/vorn/VornBarcode2D.h"
#include "tarnkit/labelmaker/vorn/VornForm.h"
#include "tarnkit/labelmaker/vorn/VornRfid.h"
#include "tarnkit/labelmaker/vorn/VornShapes.h"
#include "tarnkit/labelmaker/vorn/VornText.h"
#include "tests/support/LogCapture.h"

namespace tarnkit {
namespace {

// Every Vorn writer in one label, on an inch ruler at 300 dpi.
TEST(VornLabelTest, EveryWriterInOneForm) {
    test::DefaultsGuard guard;
    // Set before the objects are built, because none of them is given a ruler of its own. At 300
    // dpi the box's 4 inches become 1200 dots and its 0.01 line becomes 3.
    Defaults::SetRuler(test::inchRuler());
    test::LogCapture log;

    Label label("ALL");
    label.addObject(std::make_shared<_Box>(0.0f, 0.0f, 4.0f, 2.0f, 0.01f));
    label.addObject(std::make_shared<_Line>(0.1f, 1.0f, 3.9f, 1.0f, 0.02f));

    auto text = std::make_shared<_Text>(std::make_shared<TextItem>(0.2f, 0.3f, 10.0f, 12.0f, "Ship to"));
    text->setFontName("2");
    // Bold does not reach the command text; it leaves one log line and the text is printed without
    // it.
    text->setFontStyle(FontStyleEnum::BOLD);
    // Adds a REVERSE command after the text, with the width left to the printer through TEXTPIXEL.
    text->setReverse(true);
    label.addObject(text);

    auto barcode = std::make_shared<Barcode_1D>(std::make_shared<BarcodeItem>(0.2f, 1.2f, 0.5f, "12345678"));
    barcode->setBarcodeType(BarcodeTypeEnum1D::CODE39);
    // 0.01 and 0.02 inch are 3 and 6 dots, a 1:2 ratio that CODE39 allows, so no ratio message is
    // logged.
    barcode->setBarWidths(std::make_shared<BarWidths>(0.01f, 0.02f));
    label.addObject(barcode);

    auto qr = std::make_shared<QRBarcode>(std::make_shared<Points>(3.0f, 0.2f), std::string("HELLO"));
    // Rotation adds J7 but leaves the QR start at 900,60, unlike the DataMatrix below.
    qr->setRotation(RotateEnum::CLOCKWISE);
    label.addObject(qr);
    auto dm = std::make_shared<DataMatrixBarcode>(std::make_shared<Points>(3.0f, 1.0f), std::string("DM"));
    dm->setRowsCols({10.0, 10.0});
    // Ten rows and columns of 5 dots make 50 dots, so the start moves from 900,300 to 950,350.
    dm->setRotation(RotateEnum::INVERTED);
    label.addObject(dm);
    auto aztec = std::make_shared<AztecBarcode>(std::make_shared<Points>(2.0f, 1.0f), std::string("AZ"));
    aztec->setType(AztecCodeTypeEnum::RUNE);
    label.addObject(aztec);

    label.addObject(std::make_shared<Rfid_Write>(RfidMemBlockEnum::EPC, "0011AABB"));
    // Added through the form instead of the label, yet it keeps its place between the RFID write
    // and the raw line. The read and the verify command share the field name DF1.
    label.form()->rfidVerifyWithProps(std::make_shared<RfidReadProperties>(32, 2),
                                      std::make_shared<RfidReadBitField>(32, 4, 1));
    label.addRawContent("REM raw");

    const std::string expected =
        "REM ALL FORM BEGIN\r\nCLS\r\nDPI = 300\r\nFONT$ = \"1\"\r\nFH = 8\r\nFV = 12\r\n"
        "REM SCALE 300,300\r\n\r\n"
        "BOX 0,0,1200,600,3\r\n\r\n"
        "DIAGONAL 30,300,1170,300,6\r\n\r\n"
        "FONT$ = \"2\"\r\nFH = 12\r\nFV = 20 \r\n\r\n"
        "TEXT 60,(90 - (int)(12*DPI/72*0.79)),FONT$,0,10,12,\"Ship to\"\r\n\r\n"
        "REVERSE 60, (90 - INT(12*DPI/72*0.79)), TEXTPIXEL(\"Ship to\", FONT$, 10), INT(12*DPI/72*0.79) \r\n"
        "BARCODE 60,360,\"39\",INT(0.5*DPI),0,0,3,6,\"12345678\"\r\n"
        "QRCODE 900,60,M,5,A,90,J7,M2,\"HELLO\"\r\n"
        "DMATRIX 950,350,144000,144000,c126,x5,r180,10,10,\"DM\"\r\n"
        "AZTEC 600,300,0,5,300,1,\"AZ\"\r\n"
        "RFID WRITE 0,H,0,32,EPC,\"0011AABB\"\r\n"
        "RFRTAG ,H,32,TID\r\n32,DF1,H\r\n"
        "VERIFY ,DF1,H,\"DF1: \",\"\\r\\n\"\r\n\r\n"
        "\r\nREM raw\r\n"
        "PRINT 1\r\nREM ALL FORM END\r\n";
    EXPECT_EQ(label.description(), expected);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Parameter [Bold] is not supported."});

    // The same objects render anew: a change after adding shows in the next text.
    qr->setRotation(RotateEnum::NONE);
    text->text()[0]->setData("Bill to");
    const std::string again = label.description();
    EXPECT_NE(again.find("QRCODE 900,60,M,5,A,0,M2,\"HELLO\"\r\n"), std::string::npos);
    EXPECT_NE(again.find("\"Bill to\""), std::string::npos);
    EXPECT_EQ(again.find("\"Ship to\""), std::string::npos);
}

}  // namespace
}  // namespace tarnkit
