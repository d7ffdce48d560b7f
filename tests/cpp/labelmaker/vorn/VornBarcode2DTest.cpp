/*
 * Pins the command text for two-dimensional symbols: the generic Barcode2D, which prints its
 * numbers as given, and the QR, DataMatrix and Aztec writers, which convert a start point and cell
 * size to dots. For a rotated DataMatrix or Aztec symbol the writer moves the start by the
 * symbol's size, so the size rules, including the Aztec helpers tested here, decide the printed
 * position. What the three writers refuse, they refuse in description(), not in the constructor or
 * setters.
 */
#include <functional>

#include <gtest/gtest.h>

#include "VornTestSupport.h"
#include "tarnkit/labelmaker/model/Enumerations.h"
#include "tarnkit/labelmaker/vorn/VornBarcode2D.h"
#include "tarnkit/labelmaker/vorn/VornForm.h"

namespace tarnkit {
namespace {

using test::thrown;

std::shared_ptr<IPoint> at(float x, float y) { return std::make_shared<Points>(x, y); }
std::shared_ptr<ICellSquare> dotCell(float xdim) { return std::make_shared<CellSquare>(xdim, test::dotRuler()); }

// Here the positions keep their order, 10,20, where Barcode1D swaps them. Type 9 has no name, so
// the parameter line starts with a bare comma.
TEST(VornBarcode2DTest, GenericCommand) {
    Barcode2DProperties aztec;
    aztec.setType(4);
    aztec.setRotation(1);
    Barcode2D rotated(aztec, 10, 20, "ABC");
    Barcode2D unknownRotation(2, 10, 20, "ABC");
    // The rotation field appears once a rotation has been set, even an unknown one: 7 prints as 0,
    // while an untouched barcode has no such field.
    unknownRotation.setRotation(7);
    struct Case { std::string got, want; };
    const Case cases[] = {
        {Barcode2D(2, 10, 20, "ABC").description(), "BARCODE \r\nQRCODE,10,20,\"ABC\"\r\n"},
        {rotated.description(), "BARCODE \r\nAZTEC,90,10,20,\"ABC\"\r\n"},
        {unknownRotation.description(), "BARCODE \r\nQRCODE,0,10,20,\"ABC\"\r\n"},
        {Barcode2D(9, 1, 2, "").description(), "BARCODE \r\n,1,2,\"\"\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);

    VornForm form("F");
    form.barcode2DWithType(5, 1, 2, "D");
    form.barcode2DWithSetup(aztec, 3, 4, "E");
    EXPECT_NE(form.getAsString().find("BARCODE \r\nDMATRIX,1,2,\"D\"\r\nBARCODE \r\nAZTEC,90,3,4,\"E\"\r\nPRINT 1"),
              std::string::npos);
}

TEST(VornBarcode2DTest, QRCode) {
    struct Case { std::function<void(QRBarcode&)> setup; std::string text; };
    // The first row shows the defaults that the others change. A mask prints one lower than it was
    // set (3 gives S2) and is left out when unset. Rotations 1, 2 and 3 add J7, J3 and J9. A zero
    // cell drops its field, and 2.5 dots round to 3.
    const Case cases[] = {
        {[](QRBarcode&) {}, "QRCODE 10,20,M,5,A,0,M2,\"HELLO\"\r\n"},
        {[](QRBarcode& q) { q.setErrorCorrection(0); }, "QRCODE 10,20,L,5,A,0,M2,\"HELLO\"\r\n"},
        {[](QRBarcode& q) { q.setErrorCorrection(2); }, "QRCODE 10,20,Q,5,A,0,M2,\"HELLO\"\r\n"},
        {[](QRBarcode& q) { q.setErrorCorrection(3); }, "QRCODE 10,20,H,5,A,0,M2,\"HELLO\"\r\n"},
        {[](QRBarcode& q) { q.setModel(0); }, "QRCODE 10,20,M,5,A,0,M1,\"HELLO\"\r\n"},
        {[](QRBarcode& q) { q.setMask(3); }, "QRCODE 10,20,M,5,A,0,M2,S2,\"HELLO\"\r\n"},
        {[](QRBarcode& q) { q.setMask(1); }, "QRCODE 10,20,M,5,A,0,M2,S0,\"HELLO\"\r\n"},
        {[](QRBarcode& q) { q.setRotation(1); }, "QRCODE 10,20,M,5,A,90,J7,M2,\"HELLO\"\r\n"},
        {[](QRBarcode& q) { q.setRotation(2); }, "QRCODE 10,20,M,5,A,270,J3,M2,\"HELLO\"\r\n"},
        {[](QRBarcode& q) { q.setRotation(3); }, "QRCODE 10,20,M,5,A,180,J9,M2,\"HELLO\"\r\n"},
        {[](QRBarcode& q) { q.setRotation(4); }, "QRCODE 10,20,M,5,A,0,M2,\"HELLO\"\r\n"},
        {[](QRBarcode& q) { q.setCellSize(dotCell(0.0f)); }, "QRCODE 10,20,M,A,0,M2,\"HELLO\"\r\n"},
        {[](QRBarcode& q) { q.setCellSize(dotCell(2.5f)); }, "QRCODE 10,20,M,3,A,0,M2,\"HELLO\"\r\n"},
        {[](QRBarcode& q) {
             // Manual segments replace HELLO and turn the A mode field into M. They are joined
             // with an exclamation mark, and a binary one carries a four-digit length: ab becomes
             // B0002ab.
             q.setDataManuallyEncoded(QRSegmentList{{QRCodeManualEncodingEnum::BINARY, "ab"},
                                                    {QRCodeManualEncodingEnum::NUMERIC, "123"}});
             q.setRotation(1);
         },
         "QRCODE 10,20,M,5,M,90,J7,M2,\"B0002ab!N123\"\r\n"},
        {[](QRBarcode& q) {
             // The length counts bytes, not characters: the two UTF-8 bytes of one accented letter
             // give 0002.
             q.setDataManuallyEncoded(QRSegmentList{{QRCodeManualEncodingEnum::ALPHA_NUMERIC, "AB"},
                                                    {QRCodeManualEncodingEnum::BINARY, "\xC3\xA9"},
                                                    {QRCodeManualEncodingEnum::KANJI, "K1"}});
         },
         "QRCODE 10,20,M,5,M,0,M2,\"AAB!B0002\xC3\xA9!KK1\"\r\n"},
    };
    for (const Case& c : cases) {
        QRBarcode qr(at(10.0f, 20.0f), std::string("HELLO"));
        qr.setRuler(test::dotRuler());
        c.setup(qr);
        EXPECT_EQ(qr.description(), c.text);
    }
}

TEST(VornBarcode2DTest, QRCodeRefusals) {
    auto qr = [] { return QRBarcode(at(0.0f, 0.0f), std::string("X")); };
    QRBarcode level = qr(), model = qr(), segment = qr();
    // The setters store these values unchecked. The writer reports InvalidArgument at rendering,
    // whereas the Translate helpers throw ArgumentException for the same level and model.
    level.setErrorCorrection(4);
    model.setModel(2);
    segment.setDataManuallyEncoded(QRSegmentList{{4, "x"}});
    EXPECT_EQ(thrown([&] { (void)level.description(); }),
              "InvalidArgument: VORN QR Code Error Correction Level 4 not handled");
    EXPECT_EQ(thrown([&] { (void)model.description(); }), "InvalidArgument: VORN QR Code mode 2 not handled");
    EXPECT_EQ(thrown([&] { (void)segment.description(); }),
              "InvalidArgument: VORN QR Code Manual Format 4 not handled");
}

TEST(VornBarcode2DTest, DataMatrix) {
    struct Case { float xdim; double rows, cols; long rotation; bool rectangle; std::string text; };
    // With 16 rows, 24 columns and cell 5, rotation 2 adds 16*5 = 80 to y, and rotation 3 adds 80
    // to x and 24*5 = 120 to y. Rotation 1 adds the columns to x. A zero cell drops the x field
    // but counts as 1 in the shift, so x goes from 10 to 34. Fractions are cut when the counts are
    // printed but kept in the shift: 36.9*5 = 184.5 puts x at 194.
    const Case cases[] = {
        {2, 0, 0, 0, false, "DMATRIX 10,20,144000,144000,c126,x2,\"D\"\r\n"},
        {0, 0, 0, 0, false, "DMATRIX 10,20,144000,144000,c126,\"D\"\r\n"},
        {0, 16, 24, 1, false, "DMATRIX 34,20,144000,144000,c126,r90,16,24,\"D\"\r\n"},
        {5, 16, 24, 2, false, "DMATRIX 10,100,144000,144000,c126,x5,r270,16,24,\"D\"\r\n"},
        {5, 16, 24, 3, false, "DMATRIX 90,140,144000,144000,c126,x5,r180,16,24,\"D\"\r\n"},
        {5, 16, 24, 0, true, "DMATRIX 10,20,144000,144000,c126,x5,a1,16,24,\"D\"\r\n"},
        {5, 12.7, 36.9, 1, true, "DMATRIX 194,20,144000,144000,c126,x5,r90,a1,12,36,\"D\"\r\n"},
        // Rotated without a known size: the start is written unshifted.
        {5, 0, 24, 1, false, "DMATRIX 10,20,144000,144000,c126,x5,r90,\"D\"\r\n"},
        {5, 16, 0, 2, false, "DMATRIX 10,20,144000,144000,c126,x5,r270,\"D\"\r\n"},
        // Unknown rotations are unrotated.
        {5, 16, 24, 4, false, "DMATRIX 10,20,144000,144000,c126,x5,16,24,\"D\"\r\n"},
    };
    for (const Case& c : cases) {
        DataMatrixBarcode dm(at(10.0f, 20.0f), std::string("D"));
        dm.setRuler(test::dotRuler());
        dm.setCellSize(dotCell(c.xdim));
        // Both counts must be non-zero to be printed; if one is 0, neither appears and no shift is
        // made.
        dm.setRowsCols({c.rows, c.cols});
        dm.setRotation(c.rotation);
        dm.setRectangle(c.rectangle);
        EXPECT_EQ(dm.description(), c.text) << c.rows << "x" << c.cols << " r" << c.rotation;
    }
    // This is character 126, matching the c126 field in the commands above.
    EXPECT_EQ(DataMatrixBarcode().ctrlCharDelimiter(), '~');
}

TEST(VornBarcode2DTest, Aztec) {
    struct Case { unsigned long type; std::int32_t layers, percent; long rotation; float xdim; std::string text; };
    // ABC with type 0 has data length 6, which needs 15 modules, so at cell 5 rotation 1 moves x
    // by 75, from 10 to 85; rotation 2 moves y and rotation 3 both. A zero cell drops its field
    // and makes no shift. The field after the cell is 0 for type 0, the percentage for type 1 (150
    // prints as 99), 100 plus layers for type 2 (6 layers print as 104), 200 plus layers for type
    // 3 and 300 for type 4.
    const Case cases[] = {
        {0, 1, 23, 0, 5, "AZTEC 10,20,0,5,0,1,\"ABC\"\r\n"},
        {0, 1, 23, 1, 5, "AZTEC 85,20,90,5,0,1,\"ABC\"\r\n"},
        {1, 1, 50, 0, 5, "AZTEC 10,20,0,5,50,1,\"ABC\"\r\n"},
        {1, 1, 150, 2, 5, "AZTEC 10,215,270,5,99,1,\"ABC\"\r\n"},
        {2, 6, 23, 2, 5, "AZTEC 10,155,270,5,104,1,\"ABC\"\r\n"},
        {3, 10, 23, 3, 2, "AZTEC 112,122,180,2,210,1,\"ABC\"\r\n"},
        {4, 1, 23, 3, 5, "AZTEC 85,95,180,5,300,1,\"ABC\"\r\n"},
        {4, 1, 23, 1, 0, "AZTEC 10,20,90,300,1,\"ABC\"\r\n"},
        {4, 1, 23, 6, 5, "AZTEC 10,20,0,5,300,1,\"ABC\"\r\n"},
    };
    for (const Case& c : cases) {
        AztecBarcode aztec(at(10.0f, 20.0f), std::string("ABC"));
        aztec.setRuler(test::dotRuler());
        aztec.setCellSize(dotCell(c.xdim));
        aztec.setType(c.type);
        aztec.setLayers(c.layers);
        aztec.setFixedErrCorrection(c.percent);
        aztec.setRotation(c.rotation);
        EXPECT_EQ(aztec.description(), c.text) << c.type << " r" << c.rotation;
    }
    // The default cell of 0.015 inch is 4.5 dots at 300 dpi, rounded to 5.
    AztecBarcode plain(at(0.0f, 0.0f), std::string("A"));
    plain.setRuler(test::dotRuler());
    EXPECT_EQ(plain.description(), "AZTEC 0,0,0,5,0,1,\"A\"\r\n");

    AztecBarcode unknown(at(0.0f, 0.0f), std::string("A"));
    unknown.setType(5);
    EXPECT_EQ(thrown([&] { (void)unknown.description(); }), "NSInternalInconsistencyException: Unknown");

    // Too large for 32 layers: unrotated it is left to the printer, rotated it has no position.
    AztecBarcode large(at(0.0f, 0.0f), std::string(6000, 'A'));
    EXPECT_EQ(large.description().substr(0, 18), "AZTEC 0,0,0,5,0,1,");
    large.setRotation(1);
    EXPECT_EQ(thrown([&] { (void)large.description(); }),
              "InvalidArgument: Invalid [Data] data: too large for an Aztec symbol, so no rotated position exists.");
}

TEST(VornBarcode2DTest, AztecHelpers) {
    EXPECT_EQ(AztecBarcode::calculateLengthWithECC(100, 23), 123);
    EXPECT_EQ(AztecBarcode::calculateAztecModuleCount(126, 23), 27);
    EXPECT_EQ(AztecBarcode::calculateAztecModuleCount(6, 23), 15);
    // The result -1 means that no symbol is large enough, so a caller must test for it before
    // using the result as a size.
    EXPECT_EQ(AztecBarcode::calculateAztecModuleCount(100000, 23), -1);
    const std::pair<std::int32_t, std::int32_t> totals[] = {{1, 88}, {2, 120}, {3, 151}, {4, 167}, {5, 258}, {32, 7125}};
    for (auto [layers, codewords] : totals) EXPECT_EQ(AztecBarcode::calculateTotalCodewordsForLayers(layers), codewords);
    // A huge layer count gives the largest 32-bit value instead of overflowing.
    EXPECT_EQ(AztecBarcode::calculateTotalCodewordsForLayers(2000000000), 2147483647);

    EXPECT_EQ(AztecBarcode::calculateDataLength("ABC", 0, 0), 6);
    EXPECT_EQ(AztecBarcode::calculateDataLength("ABC", 1, 50), 4);
    for (unsigned long type : {2ul, 3ul, 4ul}) EXPECT_EQ(AztecBarcode::calculateDataLength("ABC", type, 0), -1);
    // 0 and 100 sit just outside the accepted 1 to 99. The check belongs to type 1, since type 0
    // passes with 0 above. The writer, by contrast, prints 150 as 99 instead of throwing.
    for (std::int32_t p : {0, 100}) {
        EXPECT_EQ(thrown([&] { AztecBarcode::calculateDataLength("ABC", 1, p); }),
                  "NSInvalidArgumentException: ECC Range must between 1~99");
    }
    EXPECT_EQ(thrown([] { AztecBarcode::calculateDataLength("ABC", 5, 0); }), "NSInternalInconsistencyException: Unknown");
}

TEST(VornBarcode2DTest, DataThatBreaksTheFrameIsRefused) {
    const std::string refused =
        "InvalidArgument: Invalid [Data] data: a framing quote, CR or LF cannot stand inside framed data.";
    for (const char* data : {"A\"B", "A\r\nPRINT 1", "A\rB", "A\nB"}) {
        QRBarcode qr(at(0.0f, 0.0f), std::string(data));
        DataMatrixBarcode dm(at(0.0f, 0.0f), std::string(data));
        AztecBarcode aztec(at(0.0f, 0.0f), std::string(data));
        // A binary segment is checked as well: its length prefix does not exempt it, because the
        // manual text still ends up between quotes.
        QRBarcode manual(at(0.0f, 0.0f), QRSegmentList{{QRCodeManualEncodingEnum::BINARY, data}});
        EXPECT_EQ(thrown([&] { (void)qr.description(); }), refused);
        EXPECT_EQ(thrown([&] { (void)dm.description(); }), refused);
        EXPECT_EQ(thrown([&] { (void)aztec.description(); }), refused);
        EXPECT_EQ(thrown([&] { (void)manual.description(); }), refused);
        EXPECT_EQ(thrown([&] { (void)Barcode2D(2, 0, 0, data).description(); }), refused);
    }
    // DataMatrix carries control characters in the delimiter form.
    DataMatrixBarcode dm(at(0.0f, 0.0f), std::nullopt);
    dm.setRuler(test::dotRuler());
    // A control character becomes ~ and the character 64 places higher: 13 gives M and 10 gives J,
    // so no raw CR or LF reaches the framed data. FNC1 is written as ~1.
    dm.setData("A" + dm.ctrlChar(13) + dm.ctrlChar(10) + "B" + dm.fnc1());
    EXPECT_EQ(dm.description(), "DMATRIX 0,0,144000,144000,c126,x5,\"A~M~JB~1\"\r\n");
    // Absent data is written as an empty frame.
    QRBarcode empty(at(0.0f, 0.0f), std::nullopt);
    empty.setRuler(test::dotRuler());
    EXPECT_EQ(empty.description(), "QRCODE 0,0,M,5,A,0,M2,\"\"\r\n");
}

}  // namespace
}  // namespace tarnkit
