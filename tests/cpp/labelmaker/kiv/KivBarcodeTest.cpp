/*
 * Pins the exact text that the Kiv barcode classes produce, field by field, since the order of the
 * fields and the line ends are part of the output. Form-level symbols take a Kiv type code and a
 * position and write them almost as given. The model symbols hold points, cell sizes and bar
 * widths, which description() converts to dots through rulers and the default resolution. Setters
 * accept unsuitable values; the refusal comes when description() is called, which is why the tests
 * wrap that call in raised and compare the exception's name and message.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KivTestSupport.h"
#include "tarnkit/labelmaker/kiv/KivBarcode1D.h"
#include "tarnkit/labelmaker/kiv/KivBarcode2D.h"
#include "tarnkit/labelmaker/kiv/KivMaxicode.h"
#include "tarnkit/labelmaker/model/Enumerations.h"

namespace tarnkit {
namespace {

using test::raised;

// Builds the expected text of a symbol without a PDF line. The caller supplies the frame around
// the data because it varies: asterisks normally, double quotes when the data itself contains an
// asterisk.
std::string symbol(const std::string& parameters, const std::string& framedData) {
    return "BARCODE\r\n" + parameters + "\r\n" + framedData + "\r\nSTOP\r\n";
}

TEST(KivBarcode1DTest, FormLevelSymbol) {
    KivBarcode1D ean(5, 100, 50, "123456789012");
    ean.setMagnification("XRD3:3:4:4:6:6:6:6");
    ean.setHeight(5.0f);
    ean.setPdf(true);
    EXPECT_EQ(ean.description(),
              "BARCODE\r\nEAN13;XRD3:3:4:4:6:6:6:6;H5;100;50\r\n*123456789012*\r\nPDF\r\nSTOP\r\n");

    // The height is cut to a whole number, so 12.7 gives H12, and 0 or a negative height writes no
    // H field. Asking for the text on top is enough to get the PDF;A line, even with pdf off.
    // Rotation 1 writes CW and 2 writes CCW, ahead of the height.
    struct Case {
        float height;
        bool pdf, pdfLocTop;
        long rotation;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {-1.0f, false, false, 0, symbol("C3/9;7;8", "*A-1*")},
        {0.0f, false, false, 0, symbol("C3/9;7;8", "*A-1*")},
        {12.7f, false, false, 0, symbol("C3/9;H12;7;8", "*A-1*")},
        {1.0f, false, true, 1, "BARCODE\r\nC3/9;CW;H1;7;8\r\n*A-1*\r\nPDF;A\r\nSTOP\r\n"},
        {1.0f, true, true, 2, "BARCODE\r\nC3/9;CCW;H1;7;8\r\n*A-1*\r\nPDF;A\r\nSTOP\r\n"},
    };
    for (const auto& c : cases) {
        KivBarcode1D bc(1, 7, 8, "A-1");
        bc.setHeight(c.height);
        bc.setPdf(c.pdf);
        bc.setPdfLocTop(c.pdfLocTop);
        bc.setRotation(c.rotation);
        EXPECT_EQ(bc.description(), c.expected) << c.height;
    }
    // An unknown Kiv code writes an empty type word.
    EXPECT_EQ(KivBarcode1D(12, 1, 2, "9").description(), symbol(";1;2", "*9*"));
    // The default height is the negative value that leaves the H field out.
    EXPECT_EQ(KivBarcode1D().height(), -1.0f);
}

// The setup record must lead to the same fields as the setters: type code 10 becomes UCC-128,
// rotation 3 becomes INV and the height 8.9 is cut to H8.
TEST(KivBarcode1DTest, FromSetupRecord) {
    KivBarcode1DProperties setup;
    setup.setType(10);
    setup.setRotation(3);
    setup.setMagnification("XRD4:4:9:9");
    setup.setHeight(8.9f);
    setup.setPrintHumanReadable(true);
    setup.setPrintHumanReadableOnTop(true);
    EXPECT_EQ(KivBarcode1D(setup, 30, 40, "(00)123").description(),
              "BARCODE\r\nUCC-128;INV;XRD4:4:9:9;H8;30;40\r\n*(00)123*\r\nPDF;A\r\nSTOP\r\n");
}

// The eight numbers are four bar widths, written twice each; the short form keeps the first and
// the last pair. At 300 dpi 4:4:5:5:8:8:9:9 shortens to 4:4:9:9.
TEST(KivBarcode1DTest, MagnificationFollowsResolution) {
    const KivBarWidths widths;
    EXPECT_EQ(widths.ruler()->scale(), ScaleEnum::INCH);
    struct Case {
        float dpi;
        std::string eight, four;
    };
    const std::vector<Case> cases = {
        {203.0f, "3:3:4:4:6:6:6:6", "3:3:6:6"},
        {300.0f, "4:4:5:5:8:8:9:9", "4:4:9:9"},
        {600.0f, "9:9:11:11:16:16:19:19", "9:9:19:19"},
    };
    for (const auto& c : cases) {
        const PrintPlane plane(nullptr, std::make_shared<PrintResolution>(c.dpi, 2));
        // These type numbers are those of the model enumeration, not the codes KivBarcode1D takes:
        // there 1 is C3/9, whose model symbol uses the four-number form, while type 1 here has
        // eight numbers.
        for (long type : {1L, 3L, 4L, 5L, 6L}) EXPECT_EQ(widths.bcdMagnification1DWithType(type, plane, nullptr), c.eight);
        for (long type : {2L, 7L, 8L}) EXPECT_EQ(widths.bcdMagnification1DWithType(type, plane, nullptr), c.four);
    }
    // Widths without a ruler of their own are in the unit of the plane's ruler.
    const KivBarWidths dots(3.0f, 6.0f);
    // The widths 3 and 6 come out unscaled, with the two middle widths spaced evenly between them:
    // 3, 4, 5, 6.
    EXPECT_EQ(dots.bcdMagnification1DWithType(1, PrintPlane(std::make_shared<Ruler>()), nullptr), "3:3:4:4:5:5:6:6");
    for (long type : {0L, 9L, -1L}) {
        EXPECT_EQ(raised([&] { widths.bcdMagnification1DWithType(type, PrintPlane(), nullptr); }),
                  "ArgumentException|Magnification for Barcode type " + std::to_string(type) + " not handled");
    }
}

TEST(KivBarcode1DTest, ModelSymbolOnePerItem) {
    test::DefaultsGuard guard;
    KivBarcode_1D model;
    // A model without items describes itself as an empty string rather than as a symbol without
    // data.
    EXPECT_EQ(model.description(), "");

    model.setBarcodeType(BarcodeTypeEnum1D::EAN13);
    model.setPrintHumanReadable(true);
    // The item takes its vertical position first, but the horizontal one is printed first, so 50
    // and 100 become 100;50. The third number is the height, written in tenths of an inch: 150
    // dots at 300 dpi are 0.5 inch, hence H5. The second item gives no height and gets no H field.
    model.barcodes().push_back(std::make_shared<BarcodeItem>(50.0f, 100.0f, 150.0f, "123456789012"));
    model.barcodes().push_back(std::make_shared<BarcodeItem>(60.0f, 400.0f, "4006381333931"));
    EXPECT_EQ(model.description(),
              "BARCODE\r\nEAN13;XRD4:4:5:5:8:8:9:9;H5;100;50\r\n*123456789012*\r\nPDF\r\nSTOP\r\n"
              "BARCODE\r\nEAN13;XRD4:4:5:5:8:8:9:9;400;60\r\n*4006381333931*\r\nPDF\r\nSTOP\r\n");

    KivBarcode_1D code39(std::make_shared<BarcodeItem>(1.0f, 0.5f, 0.25f, "AB-12"));
    code39.setBarcodeType(BarcodeTypeEnum1D::CODE39);
    code39.setRuler(test::inches());
    code39.setRotation(RotateEnum::CLOCKWISE);
    // In inches at 300 dpi, 0.5 across and 1.0 down become 150;300. The height of 0.25 inch is 2.5
    // tenths and is cut to H2.
    EXPECT_EQ(code39.description(), symbol("C3/9;CW;XRD4:4:9:9;H2;150;300", "*AB-12*"));

    // The default resolution is looked up when the symbol is described, so the existing object
    // changes its output: 0.5 inch is now 101.5 dots, cut to 101. H2 stays because the height does
    // not depend on the dots.
    test::DefaultsGuard::useDpi(203.0f);
    // A rotation without a name drops the field instead of raising an error.
    code39.setRotation(8);
    EXPECT_EQ(code39.description(), symbol("C3/9;XRD3:3:6:6;H2;101;203", "*AB-12*"));
}

TEST(KivBarcode1DTest, ModelSymbolRefusals) {
    // A valid ABarWidths of another kind, needed to show that the symbol insists on KivBarWidths
    // and not just on the base class.
    struct OtherWidths : ABarWidths {
        OtherWidths() : ABarWidths(1.0f, 2.0f) {}
    };
    KivBarcode_1D model(std::make_shared<BarcodeItem>(1.0f, 2.0f, "X"));
    model.setBarcodeType(BarcodeTypeEnum1D::CODE128);
    EXPECT_EQ(model.description(), symbol("C128B;XRD4:4:5:5:8:8:9:9;2;1", "*X*"));

    model.setBarWidths(std::make_shared<OtherWidths>());
    EXPECT_EQ(raised([&] { model.description(); }),
              "InvalidArgumentException|The bar widths of a Kiv 1D barcode must be a KivBarWidths object.");
    model.setBarWidths(nullptr);
    EXPECT_EQ(raised([&] { model.description(); }), "InvalidArgumentException|A Kiv 1D barcode needs bar widths.");

    // Proper widths are put back first, since otherwise the missing widths would be reported
    // instead of the undefined type.
    model.setBarWidths(std::make_shared<KivBarWidths>());
    model.setBarcodeType(BarcodeTypeEnum1D::NOT_DEFINED);
    EXPECT_EQ(raised([&] { model.description(); }),
              "ArgumentException|Magnification for Barcode type 0 not handled");
}

TEST(KivBarcode2DTest, FormLevelSymbol) {
    EXPECT_EQ(KivBarcode2D(2, 10, 20, "ABC").description(), "BARCODE\r\nQRCODE;10;20\r\n*ABC*\r\nSTOP\r\n");
    KivBarcode2DProperties setup;
    setup.setType(5);
    setup.setRotation(1);
    // An asterisk in the data would look like the end of the frame, so a*b is framed with double
    // quotes. Empty data keeps its frame and becomes two asterisks.
    EXPECT_EQ(KivBarcode2D(setup, 1, 2, "a*b").description(), symbol("DATAMATRIX;CW;1;2", "\"a*b\""));
    EXPECT_EQ(KivBarcode2D(9, 1, 2, "").description(), symbol(";1;2", "**"));
}

TEST(KivBarcode2DTest, QrCode) {
    // Points takes the vertical coordinate first: 20 and 10 are printed as 10;20.
    const auto start = std::make_shared<Points>(20.0f, 10.0f);
    KivQRBarcode qr(start, std::string("ABC"));
    EXPECT_EQ(qr.description(), symbol("QRCODE;XD5;T2;E1;M0;I0;10;20", "*ABC*"));

    qr.setModel(QRCodeModelEnum::MODEL1);
    qr.setErrorCorrection(QRCodeErrorCorrectionEnum::CORRECTION30);
    qr.setMask(QRCodeMaskEnum::MASK5);
    qr.setRotation(RotateEnum::INVERTED);
    // A cell size of zero drops the XD field, and so does a null cell size below. The XD5 seen
    // before comes from the default cell.
    qr.setCellSize(std::make_shared<CellSquare>(0.0f, test::inches()));
    EXPECT_EQ(qr.description(), symbol("QRCODE;INV;T1;E3;M5;I0;10;20", "*ABC*"));
    qr.setCellSize(nullptr);
    qr.setRotation(5);
    EXPECT_EQ(qr.description(), symbol("QRCODE;T1;E3;M5;I0;10;20", "*ABC*"));

    // The umlaut takes two UTF-8 bytes: the binary segment counts 3.
    KivQRBarcode manual(start, QRSegmentList{{QRCodeManualEncodingEnum::BINARY, "\xC3\xA4" "1"},
                                             {QRCodeManualEncodingEnum::NUMERIC, "123"}});
    EXPECT_FALSE(manual.data().has_value());
    // I1 marks manually encoded data. Segments are joined by commas, and a binary one carries its
    // byte count in four digits, B0003 here. The literal is split before the 1 because a hex
    // escape takes in every hex digit that follows it.
    EXPECT_EQ(manual.description(), symbol("QRCODE;XD5;T2;E1;M0;I1;10;20", "*B0003\xC3\xA4" "1,N123*"));
    // One asterisk in one segment changes the frame of the whole symbol to double quotes. The
    // doubled A is the segment's letter followed by its data AB*.
    manual.setDataManuallyEncoded(QRSegmentList{{QRCodeManualEncodingEnum::ALPHA_NUMERIC, "AB*"},
                                                {QRCodeManualEncodingEnum::KANJI, "x"}});
    EXPECT_EQ(manual.description(), symbol("QRCODE;XD5;T2;E1;M0;I1;10;20", "\"AAB*,Kx\""));
}

TEST(KivBarcode2DTest, QrCodeRefusals) {
    KivQRBarcode qr(nullptr, std::string("A"));
    // The model has to be put right before the next check, or its error would be raised instead of
    // the one for the correction level. Missing start points do not prevent either error.
    qr.setModel(2);
    EXPECT_EQ(raised([&] { qr.description(); }), "ArgumentException|KIV QR Code mode 2 not handled");
    qr.setModel(1);
    qr.setErrorCorrection(4);
    EXPECT_EQ(raised([&] { qr.description(); }),
              "ArgumentException|KIV QR Code Error Correction Level 4 not handled");
    // The first segment is valid, so the error shows that one bad segment refuses the whole
    // symbol. The exception name differs from the two above and is part of what is compared.
    KivQRBarcode manual(nullptr, QRSegmentList{{0, "1"}, {4, "x"}});
    EXPECT_EQ(raised([&] { manual.description(); }), "InvalidArgument|KIV QR Code Manual Format 4 not handled");
}

TEST(KivBarcode2DTest, ModuleWidthRoundingPerSymbol) {
    // One cell of 4.9 dots is shared by the three symbols: Data Matrix cuts it to 4, while Aztec
    // and QR round it to 5.
    const auto cell = std::make_shared<CellSquare>(4.9f, std::make_shared<Ruler>());
    KivDataMatrixBarcode dm(std::make_shared<Points>(20.0f, 10.0f), std::string("DM"));
    KivAztecBarcode aztec(std::make_shared<Points>(20.0f, 10.0f), std::string("AZ"));
    KivQRBarcode qr(std::make_shared<Points>(20.0f, 10.0f), std::string("QR"));
    dm.setCellSize(cell);
    aztec.setCellSize(cell);
    qr.setCellSize(cell);
    EXPECT_EQ(dm.description(), symbol("DATAMATRIX;XD4;ECC200;10;20", "*DM*"));
    EXPECT_EQ(aztec.description(), symbol("AZTEC;XD5;FORMAT0,0;10;20", "*AZ*"));
    EXPECT_EQ(qr.description(), symbol("QRCODE;XD5;T2;E1;M0;I0;10;20", "*QR*"));
}

TEST(KivBarcode2DTest, DataMatrix) {
    KivDataMatrixBarcode dm(std::make_shared<Points>(0.5f, 1.0f), std::string("~1"));
    EXPECT_EQ(dm.ctrlCharDelimiter(), 0);
    EXPECT_EQ(KivDataMatrixBarcode().ctrlCharDelimiter(), 0);
    dm.setRuler(test::inches());
    // Sizes are cut to whole numbers, 26.9 to C26, and the columns are written before the rows.
    dm.setRowsCols({12.0, 26.9});
    dm.setRectangle(true);
    dm.setRotation(RotateEnum::COUNTER_CLOCKWISE);
    EXPECT_EQ(dm.description(), symbol("DATAMATRIX;CCW;XD4;C26;R12;SH2;ECC200;300;150", "*~1*"));
    // With a zero column count neither field is written, although the row count is still 12. Both
    // must be set for the size to appear.
    dm.setRowsCols({12.0, 0.0});
    dm.setRectangle(false);
    EXPECT_EQ(dm.description(), symbol("DATAMATRIX;CCW;XD4;ECC200;300;150", "*~1*"));
}

TEST(KivBarcode2DTest, AztecFormats) {
    struct Case {
        unsigned long type;
        std::int32_t layers, percent;
        std::string format;
    };
    // The first number of the format carries either a mode or, for fixed error correction, a
    // percentage held within 1 to 99: 150 becomes 99 and 0 becomes 1. The second is the layer
    // count, limited to 4 for compact symbols and to 1 through 32 for full ones. An unknown type
    // falls back to the default format.
    const std::vector<Case> cases = {
        {AztecCodeTypeEnum::DEFAULT, 1, 23, "FORMAT0,0"},
        {AztecCodeTypeEnum::FIXED_ERR_CORRECTION, 1, 150, "FORMAT99,0"},
        {AztecCodeTypeEnum::FIXED_ERR_CORRECTION, 1, 0, "FORMAT1,0"},
        {AztecCodeTypeEnum::COMPACT, 7, 23, "FORMAT100,4"},
        {AztecCodeTypeEnum::FULL, 40, 23, "FORMAT101,32"},
        {AztecCodeTypeEnum::FULL, 0, 23, "FORMAT101,1"},
        {AztecCodeTypeEnum::RUNE, 5, 23, "FORMAT102,0"},
        {9, 5, 50, "FORMAT0,0"},
    };
    for (const auto& c : cases) {
        KivAztecBarcode aztec(std::make_shared<Points>(20.0f, 10.0f), std::string("AZ"));
        aztec.setType(c.type);
        aztec.setLayers(c.layers);
        aztec.setFixedErrCorrection(c.percent);
        EXPECT_EQ(aztec.description(), symbol("AZTEC;XD5;" + c.format + ";10;20", "*AZ*")) << c.type;
    }
    KivAztecBarcode empty;
    empty.setRotation(RotateEnum::CLOCKWISE);
    // Without start points the symbol is placed at 0;0, and without data the frame stays empty.
    EXPECT_EQ(empty.description(), symbol("AZTEC;CW;XD5;FORMAT0,0;0;0", "**"));
}

TEST(KivBarcode2DTest, Pdf417) {
    struct Case {
        std::int32_t rows, columns;
        long rotation;
        std::string parameters;
    };
    // A positive row count is held within 3 to 90, so 2 becomes R3 and 95 becomes R90. It also
    // wins over the columns: 95 rows with 7 columns write no C field. Columns appear when the rows
    // are zero or negative, as in the case with -1 and 12.
    const std::vector<Case> cases = {
        {0, 0, 0, "PDF417;XD5;YD9;S2;10;20"},
        {2, 0, 0, "PDF417;XD5;YD9;R3;S2;10;20"},
        {95, 7, 0, "PDF417;XD5;YD9;R90;S2;10;20"},
        {0, 120, 0, "PDF417;XD5;YD9;C90;S2;10;20"},
        {-1, 12, 1, "PDF417;CW;XD5;YD9;C12;S2;10;20"},
        // A rotation outside 1..3 prints the symbol unrotated, as for every Kiv symbol.
        {0, 0, 4, "PDF417;XD5;YD9;S2;10;20"},
        {0, 0, -1, "PDF417;XD5;YD9;S2;10;20"},
    };
    for (const auto& c : cases) {
        KivPdf417Barcode pdf(std::make_shared<Points>(20.0f, 10.0f), std::string("PDF"));
        pdf.setRows(c.rows);
        pdf.setColumns(c.columns);
        pdf.setRotation(c.rotation);
        EXPECT_EQ(pdf.description(), symbol(c.parameters, "*PDF*")) << c.rows << "," << c.columns;
    }
    KivPdf417Barcode pdf(nullptr, std::nullopt);
    pdf.setErrorCorrection(Pdf417ErrCorrectionEnum::LEVEL5);
    // Width and height of the cell are dropped separately: the zero height removes YD while XD2
    // stays. A null cell size removes both.
    pdf.setCellSize(std::make_shared<CellRect>(2.0f, 0.0f, std::make_shared<Ruler>()));
    EXPECT_EQ(pdf.description(), symbol("PDF417;XD2;S5;0;0", "**"));
    pdf.setCellSize(nullptr);
    EXPECT_EQ(pdf.description(), symbol("PDF417;S5;0;0", "**"));
}

TEST(KivBarcode2DTest, MaxiCode) {
    auto message = std::make_shared<KivMaxicodeMsg>(4, "PRIMARY", "REST");
    KivMaxicodeBarcode maxi(std::make_shared<Points>(20.0f, 10.0f), message);
    EXPECT_EQ(maxi.description(), symbol("MAXICODE;M4;10;20", "*PRIMARY;REST*"));
    maxi.setRotation(RotateEnum::INVERTED);
    maxi.setZipperPattern(true);
    // The rotation follows the M and Z fields here, whereas the other symbols write it directly
    // after the type word.
    EXPECT_EQ(maxi.description(), symbol("MAXICODE;M4;Z;INV;10;20", "*PRIMARY;REST*"));

    // The three address parts are written in the reverse of the order they are passed in: 001,
    // 840, 12345. The optional message follows after a semicolon.
    maxi.setData(std::make_shared<KivMaxicodeMsgStructured>(2, "12345", "840", "001", std::string("ABC")));
    maxi.setRotation(6);
    EXPECT_EQ(maxi.description(), symbol("MAXICODE;M2;Z;10;20", "*00184012345;ABC*"));

    // This form keeps the order of its arguments: a fixed start ending in 01, then 07, 12345, 840,
    // 001 and the message with no semicolon. The asterisk in the message calls for the
    // double-quote frame.
    maxi.setData(std::make_shared<KivMaxicodeMsgStructuredOpenSystemStandard>(3, "07", "12345", "840", "001", "A*B"));
    EXPECT_EQ(maxi.description(), symbol("MAXICODE;M3;Z;10;20", "\"[)>010712345840001A*B\""));

    // A missing message is an error here, unlike the missing data of a PDF417 or Aztec symbol,
    // which gives an empty frame.
    maxi.setData(nullptr);
    EXPECT_EQ(raised([&] { maxi.description(); }), "InvalidArgument|A MaxiCode symbol needs a message.");
}

}  // namespace
}  // namespace tarnkit
