// The Vorn PDF417 command, sized by Stackwright.

#include <gtest/gtest.h>

#include "tarnkit/labelmaker/units/CellSize.h"
#include "tarnkit/labelmaker/units/Pair.h"
#include "tarnkit/labelmaker/units/Ruler.h"
#include "tarnkit/labelmaker/vorn_pdf417/VornPdf417.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit {
namespace {

std::shared_ptr<Pdf417Barcode> symbol(const std::string& data, float xdim = 2, float ydim = 6) {
    auto dots = std::make_shared<Ruler>(ScaleEnum::DOT);
    auto s = std::make_shared<Pdf417Barcode>(std::make_shared<Points>(10.7f, 20.2f), data);
    s->setRuler(dots);
    s->setCellSize(std::make_shared<CellRect>(xdim, ydim, dots));
    return s;
}

TEST(VornPdf417, SizeFromTheAspectTableThenExplicitColumns) {
    // "A": 3 data codewords + 8 at level 2 = 11, which the aspect table gives 2 columns.
    auto s = symbol("A");
    EXPECT_EQ(s->description(), "PDF417 10,20,204,0,0,W2,H6,C2,E2,\"A\"\r\n");
    EXPECT_EQ(s->columns(), 2);
    EXPECT_EQ(s->description(), "PDF417 10,20,204,0,0,W2,H6,C2,E2,\"A\"\r\n");
}

TEST(VornPdf417, ColumnsAboveThirtyKeepTheOneColumnSize) {
    auto s = symbol("ABCDEFGHIJ");
    s->setColumns(40);
    EXPECT_EQ(s->description(), "PDF417 10,20,170,0,0,W2,H6,C40,E2,\"ABCDEFGHIJ\"\r\n");
    EXPECT_EQ(s->columns(), 40);
}

TEST(VornPdf417, WidthAndPositionByRotation) {
    // "ABCDEFGHIJ": 6 data codewords + 8 = 14, on 3 columns 5 rows; W = 7 x 2 x 17 = 238.
    auto s = symbol("ABCDEFGHIJ");
    s->setColumns(3);
    const std::pair<long, std::string> cases[] = {
        {0, "10,20,238,0,0,"},
        {1, "52,20,238,0,90,"},    // x + 5 x 6 + 2 x 6
        {2, "10,262,238,0,270,"},  // y + 238 + 2 x 2
        {3, "252,62,238,0,180,"},
        {7, "10,20,238,0,0,"},     // no word for it: unrotated
    };
    for (const auto& [rotation, head] : cases) {
        s->setRotation(rotation);
        EXPECT_EQ(s->description(), "PDF417 " + head + "W2,H6,C3,E2,\"ABCDEFGHIJ\"\r\n") << rotation;
    }
}

TEST(VornPdf417, RowsLimitedToTheSymbolRange) {
    // 14 codewords in 3 rows (1 asked for, raised to 3): 5 columns.
    auto s = symbol("ABCDEFGHIJ");
    s->setRows(1);
    EXPECT_EQ(s->description(), "PDF417 10,20,306,0,0,W2,H6,C5,E2,\"ABCDEFGHIJ\"\r\n");
    EXPECT_EQ(s->columns(), 5);
}

TEST(VornPdf417, AutomaticLevelWritesTheRequestAsGiven) {
    auto s = symbol("ABCDEFGHIJ");
    s->setErrorCorrection(9);
    s->setColumns(3);
    // The encoder's automatic level (2 for 6 codewords) sizes the symbol; E9 goes to the printer.
    EXPECT_EQ(s->description(), "PDF417 10,20,238,0,0,W2,H6,C3,E9,\"ABCDEFGHIJ\"\r\n");
    s->setErrorCorrection(-1);  // read as unsigned: above 8, automatic too
    EXPECT_EQ(s->description(), "PDF417 10,20,238,0,0,W2,H6,C3,E-1,\"ABCDEFGHIJ\"\r\n");
}

TEST(VornPdf417, CellSizeInItsOwnUnits) {
    // 0.01 inch at 300 dpi: 3 dots wide; no row height: the encoder's 6 stays, no H.
    auto s = symbol("ABCDEFGHIJ");
    s->setCellSize(std::make_shared<CellRect>(0.01f, 0.0f, std::make_shared<Ruler>(ScaleEnum::INCH)));
    s->setColumns(3);
    EXPECT_EQ(s->description(), "PDF417 10,20,357,0,0,W3,C3,E2,\"ABCDEFGHIJ\"\r\n");
    s->setCellSize(nullptr);
    EXPECT_EQ(s->description(), "PDF417 10,20,238,0,0,C3,E2,\"ABCDEFGHIJ\"\r\n");
}

TEST(VornPdf417, EncoderErrorsPassThrough) {
    auto empty = std::make_shared<Pdf417Barcode>();
    try {
        empty->description();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.name(), "InvalidArgument");
        EXPECT_EQ(e.reason(), "PDF417 Input barcode data string is null or empty.");
    }
    auto big = symbol(std::string(2000, 'Q'));
    try {
        big->description();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.name(), "ApplicationException");
        EXPECT_EQ(e.reason(), "PDF417 barcode data overflow");
    }
}

TEST(VornPdf417, DataCannotLeaveItsFrame) {
    auto s = symbol("AB\"\r\n^XA");
    EXPECT_THROW(s->description(), Exception);
}

}  // namespace
}  // namespace tarnkit
