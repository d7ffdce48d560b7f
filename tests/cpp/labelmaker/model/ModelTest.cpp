/*
 * Checks the plain data objects for text, lines, linear barcodes and RFID, along with the
 * enumeration numbers, hex conversion and font table they are used with. Most tests build an
 * object, read its starting values through getters, then change it and read again. Operations that
 * a base type does not support must raise UnrecognisedOperation rather than return a placeholder.
 */
#include <memory>

#include <gtest/gtest.h>

#include "tarnkit/labelmaker/model/Barcode1D.h"
#include "tarnkit/labelmaker/model/Enumerations.h"
#include "tarnkit/labelmaker/model/ResidentFonts.h"
#include "tarnkit/labelmaker/model/Rfid.h"
#include "tarnkit/labelmaker/model/Shapes.h"
#include "tarnkit/labelmaker/model/Text.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit {
namespace {

TEST(ModelTest, EnumerationValues) {
    EXPECT_EQ(RotateEnum::INVERTED, 3);
    EXPECT_EQ(AlignEnum::RIGHT, 3);
    EXPECT_EQ(BarcodeTypeEnum1D::CODABAR, 8);
    // Styles are bit flags, so two of them combine with a bitwise or.
    EXPECT_EQ(FontStyleEnum::BOLD | FontStyleEnum::ITALIC, 3u);
    EXPECT_EQ(FontSizeUnitsEnum::PERCENT, 2u);
    EXPECT_EQ(RfidMemBlockEnum::RESERVE, 7u);
    EXPECT_EQ(RfidPasswordTypeEnum::PERMA_UNLOCK, 4u);
}

TEST(ModelTest, NewTextHasPointSizesAndNoItems) {
    AText text;
    EXPECT_TRUE(text.text().empty());
    EXPECT_EQ(text.fontSizeUnits(), 1u);
    EXPECT_EQ(text.alignment(), 0);
    EXPECT_EQ(text.rotation(), 0);
    EXPECT_EQ(text.fontStyle(), 0u);
    EXPECT_FALSE(text.fontName().has_value());
    EXPECT_EQ(text.ruler(), nullptr);
    EXPECT_EQ(text.description(), "");

    AText one(std::make_shared<TextItem>(1.0f, 2.0f, "A"));
    // text() gives access to the object's own list, so pushing here adds to the object and not to
    // a copy. The last two floats are the font size, which is why y reads 6.
    one.text().push_back(std::make_shared<TextItem>(3.0f, 4.0f, 5.0f, 6.0f, "B"));
    ASSERT_EQ(one.text().size(), 2u);
    EXPECT_EQ(one.text()[1]->fontSize()->y(), 6.0f);
}

TEST(ModelTest, TextItemSizeIsNeverAbsent) {
    TextItem item(1.0f, 2.0f, "X");
    EXPECT_EQ(item.fontSize()->x(), 0.0f);
    // Setting null must still leave a size of (0, 0), so callers can use the result without a null
    // check.
    item.setFontSize(nullptr);
    auto size = item.fontSize();
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->x(), 0.0f);
    EXPECT_EQ(size->y(), 0.0f);
    // A second call returns the same object, so the getter does not build a new size each time.
    EXPECT_EQ(item.fontSize(), size);
}

TEST(ModelTest, LineDescription) {
    ALine line(std::make_shared<Points>(1.0f, 2.5f), std::make_shared<Points>(3.0f, 4.0f), 0.25f);
    // Numbers are printed with six decimals. The inputs have exact binary forms, so the text has
    // no rounding noise.
    EXPECT_EQ(line.description(),
              "ALine. start: (1.000000,2.500000), end: (3.000000,4.000000), LT: 0.250000");
    EXPECT_EQ(line.ruler(), nullptr);
    ALine empty;
    EXPECT_EQ(empty.description(),
              "ALine. start: (0.000000,0.000000), end: (0.000000,0.000000), LT: 0.000000");
}

TEST(ModelTest, Barcode1DBase) {
    ABarcode1D none;
    EXPECT_EQ(none.description(), "Barcode Type: 0, Count: 0");
    EXPECT_FALSE(none.printHumanReadable());
    ABarcode1D one(std::make_shared<BarcodeItem>(1.0f, 2.0f, 0.5f, "123"));
    one.setBarcodeType(BarcodeTypeEnum1D::CODE128);
    EXPECT_EQ(one.description(), "Barcode Type: 3, Count: 1");
    EXPECT_EQ(one.barcodes()[0]->height(), 0.5f);
    EXPECT_EQ(BarcodeItem(1.0f, 2.0f, "9").height(), 0.0f);

    std::string caller = "ABC";
    BarcodeItem item;
    item.setData(caller);
    // Changing the caller's string after setData must not reach the item, which therefore needs
    // its own copy.
    caller[0] = 'Z';
    EXPECT_EQ(item.data(), "ABC");
}

TEST(ModelTest, AbstractOperationsAreRefused) {
    // A try block is used in place of EXPECT_THROW because the operation name inside the exception
    // is checked too.
    try {
        ABarWidths widths;
        FAIL();
    } catch (const UnrecognisedOperation& e) {
        EXPECT_EQ(e.operation(), "init");
    }
    ABarWidths widths(2.0f, 5.0f);
    EXPECT_EQ(widths.wideBar(), 5.0f);
    EXPECT_EQ(widths.ruler(), nullptr);

    // Unlike the bar widths, this type can be built without arguments; only its description is
    // refused.
    ARfidWrite rfid;
    EXPECT_THROW(rfid.description(), UnrecognisedOperation);
}

TEST(ModelTest, RfidWriteStartValues) {
    ARfidWrite rfid;
    EXPECT_EQ(rfid.memory(), 1u);
    EXPECT_EQ(rfid.password(), "");
    EXPECT_EQ(rfid.passwordType(), 0u);
    EXPECT_EQ(rfid.offsetFromStart(), 0);
    EXPECT_EQ(rfid.data(), "");
    ARfidWrite user(RfidMemBlockEnum::USER, "ABCD");
    EXPECT_EQ(user.memory(), 3u);
    EXPECT_EQ(user.data(), "ABCD");
}

TEST(ModelTest, RfidConvert) {
    // Output is upper case, most significant byte first, and padded to the full width: eight
    // digits here, four for the 16-bit value 255.
    EXPECT_EQ(RfidConvert::toHexFromUInt(0x0A0B0C0D), "0A0B0C0D");
    EXPECT_EQ(RfidConvert::toHexFromUShort(255), "00FF");
    EXPECT_EQ(RfidConvert::toHexFromASCIIString("abc"), "616263");
    // One byte outside ASCII empties the whole result; the hex for "caf" is not returned on its
    // own.
    EXPECT_EQ(RfidConvert::toHexFromASCIIString("caf\xC3\xA9"), "");
    EXPECT_EQ(RfidConvert::toHexFromBytes(std::nullopt), "");
    EXPECT_EQ(RfidConvert::toHexFromBytes(Bytes{}), "");
    // The first byte is the most significant: 1 x 16777216 + 2 x 65536 + 3 x 256 + 4 = 16909060.
    EXPECT_EQ(RfidConvert::toUInt(Bytes{1, 2, 3, 4}), 16909060u);
    // Only the first two bytes count; the third is ignored.
    EXPECT_EQ(RfidConvert::toUShort(Bytes{0xAB, 0xCD, 0xEF}), 0xABCDu);
    // Missing bytes read as 0, never past the end.
    EXPECT_EQ(RfidConvert::toUInt(Bytes{1, 2}), 0x01020000u);
    EXPECT_EQ(RfidConvert::toUShort(Bytes{}), 0u);
    EXPECT_EQ(RfidConvert::toBytesFromUShort(0x1234), (Bytes{0x12, 0x34}));
}

TEST(ModelTest, ResidentFontsTable) {
    const auto& names = ResidentFonts::names();
    EXPECT_EQ(names.size(), 9u);
    // Equal addresses show that one shared table is returned, so references to it remain usable
    // across calls.
    EXPECT_EQ(&names, &ResidentFonts::names());
    EXPECT_EQ(names.at("Default"), "93779.sf");
    EXPECT_EQ(names.at("CG Triumverate"), "92244.sf");
    EXPECT_EQ(names.at("CG Triumvirate Bold Condensed"), "92250.sf");
}

}  // namespace
}  // namespace tarnkit
