/*
 * Checks what freshly built Aztec, Data Matrix, QR, PDF417 and Maxicode objects hold, and how they
 * clamp numbers and assemble message text. Each test builds its own objects and reads them back
 * through getters, so no test depends on another. The expected cell sizes and rulers come from the
 * process-wide Defaults at the moment of comparison, so a change to Defaults between construction
 * and check would make these tests fail.
 */
#include <memory>

#include <gtest/gtest.h>

#include "tarnkit/labelmaker/model/Barcode2D.h"
#include "tarnkit/labelmaker/model/Enumerations.h"
#include "tarnkit/labelmaker/model/Maxicode.h"
#include "tarnkit/labelmaker/units/Defaults.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit {
namespace {

TEST(Model2DTest, AztecStartsWithTheSharedDefaults) {
    AAztecBarcode aztec;
    EXPECT_EQ(aztec.type(), 0u);
    EXPECT_EQ(aztec.layers(), 1);
    EXPECT_EQ(aztec.fixedErrCorrection(), 23);
    EXPECT_EQ(aztec.cellSize(), Defaults::cellSize());
    // Pointers compare by address, so this demands the very ruler object held by Defaults, not
    // merely an equal one.
    EXPECT_EQ(aztec.ruler(), Defaults::ruler());
    EXPECT_FALSE(aztec.data().has_value());
    EXPECT_THROW(aztec.description(), UnrecognisedOperation);
}

TEST(Model2DTest, AztecLimits) {
    struct Case { std::int32_t layers; unsigned long type; std::int32_t expected; };
    // The lower limit is 1 throughout, but the upper one depends on the type: 7 layers become 4
    // for type 2 and stay 7 for type 0, while 40 becomes 32 for types 0 and 3.
    const Case cases[] = {{0, 0, 1}, {-5, 2, 1}, {40, 3, 32}, {7, 2, 4}, {3, 2, 3}, {7, 0, 7}, {40, 0, 32}};
    for (const Case& c : cases) {
        AAztecBarcode aztec;
        aztec.setLayers(c.layers);
        aztec.setType(c.type);
        EXPECT_EQ(aztec.getLayersWithinRange(), c.expected) << c.layers << "/" << c.type;
    }
    // Percentages are held to 1 to 99 inclusive, so 0 becomes 1 and 150 becomes 99.
    const std::pair<std::int32_t, std::int32_t> percents[] = {{0, 1}, {1, 1}, {50, 50}, {99, 99}, {150, 99}};
    for (auto [in, out] : percents) {
        AAztecBarcode aztec;
        aztec.setFixedErrCorrection(in);
        EXPECT_EQ(aztec.getErrCorrectionPercent(), out) << in;
    }
    for (unsigned long type = 0; type <= 4; ++type) {
        AAztecBarcode aztec;
        aztec.setType(type);
        EXPECT_EQ(aztec.hasLayers(), type == 2 || type == 3) << type;
    }
}

TEST(Model2DTest, DataMatrixControlCharacters) {
    ADataMatrix dm(std::make_shared<Points>(1.0f, 1.0f), std::string("A"));
    // A control code is written as the delimiter and the character 64 places higher: 29 + 64 = 93,
    // which is "]". Code 65 is printable and passes unchanged, and 0xE9 comes back as two UTF-8
    // bytes.
    EXPECT_EQ(dm.ctrlChar(29), "~]");
    EXPECT_EQ(dm.ctrlChar(4), "~D");
    EXPECT_EQ(dm.ctrlChar(65), "A");
    EXPECT_EQ(dm.ctrlChar(0xE9), "\xC3\xA9");
    EXPECT_EQ(dm.fnc1(), "~1");
    dm.setCtrlCharDelimiter('^');
    EXPECT_EQ(dm.fnc1(), "^1");
    EXPECT_EQ(dm.rowsCols(), std::make_pair(0.0, 0.0));
    EXPECT_FALSE(dm.rectangle());
    EXPECT_EQ(dm.cellSize(), Defaults::cellSize());
}

TEST(Model2DTest, QRConstruction) {
    // The default constructor leaves the cell size null and the model 0; only the constructors
    // that take a position fill in working values.
    AQRBarcode plain;
    EXPECT_EQ(plain.model(), 0u);
    EXPECT_EQ(plain.cellSize(), nullptr);

    AQRBarcode qr(std::make_shared<Points>(), std::string("HELLO"));
    EXPECT_EQ(qr.mask(), 0u);
    EXPECT_EQ(qr.model(), QRCodeModelEnum::MODEL2);
    EXPECT_EQ(qr.errorCorrection(), QRCodeErrorCorrectionEnum::CORRECTION15);
    EXPECT_EQ(qr.cellSize(), Defaults::cellSize());
    EXPECT_FALSE(qr.dataManuallyEncoded().has_value());

    AQRBarcode manual(std::make_shared<Points>(), QRSegmentList{{QRCodeManualEncodingEnum::NUMERIC, "123"}});
    EXPECT_FALSE(manual.data().has_value());
    ASSERT_TRUE(manual.dataManuallyEncoded().has_value());
    EXPECT_EQ(manual.dataManuallyEncoded()->at(0).second, "123");
}

TEST(Model2DTest, Pdf417DefaultsAndRangeClamp) {
    APdf417 pdf;
    EXPECT_EQ(pdf.errorCorrection(), 2);
    EXPECT_EQ(pdf.rows(), 0);
    EXPECT_EQ(pdf.columns(), 0);
    EXPECT_EQ(pdf.cellSize(), Defaults::cellSizeRect());
    struct Case { std::int32_t v, lo, hi, out; };
    // Both limits are inclusive: 90 stays 90, while 95 drops to it.
    for (const Case& c : {Case{0, 3, 90, 3}, Case{95, 3, 90, 90}, Case{90, 3, 90, 90}, Case{10, 3, 90, 10}}) {
        EXPECT_EQ(APdf417::limitRange(c.v, c.lo, c.hi), c.out) << c.v;
    }
}

TEST(Model2DTest, MaxicodeMessages) {
    // Separate strings keep each hex escape apart from the digits that follow; written inline,
    // "\x1D840" would be read as one escape.
    const std::string GS = "\x1D", RS = "\x1E", EOT = "\x04";
    AMaxicodeMsg plain;
    EXPECT_EQ(plain.mode(), 4);
    EXPECT_EQ(plain.data(), "");
    EXPECT_EQ(AMaxicodeMsg(4, "PRIMARY", "REST").data(), "PRIMARYREST");

    AMaxicodeMsgStructured structured(2, "12345", "840", "001", std::string("ABC"));
    EXPECT_EQ(structured.data(), "12345" + GS + "840" + GS + "001" + GS + "ABC" + EOT);
    // Without remaining data the GS after "001" still stands, directly before EOT.
    AMaxicodeMsgStructured noRemaining(2, "12345", "840", "001", std::nullopt);
    EXPECT_EQ(noRemaining.data(), "12345" + GS + "840" + GS + "001" + GS + EOT);
    EXPECT_EQ(AMaxicodeMsgStructured().mode(), 2);

    // GS after "01", as ISO/IEC 15434 has it.
    AMaxicodeMsgStructuredOpenSystemStandard oss(2, "96", "12345", "840", "001", "ABC");
    EXPECT_EQ(oss.data(),
              "[)>" + RS + "01" + GS + "96" + GS + "12345" + GS + "840" + GS + "001" + GS + "ABC" + RS + EOT);

    AMaxicodeBarcode symbol(std::make_shared<Points>(1.0f, 2.0f), std::make_shared<AMaxicodeMsg>());
    EXPECT_EQ(symbol.description(), "");
    EXPECT_EQ(symbol.ruler(), nullptr);
}

}  // namespace
}  // namespace tarnkit
