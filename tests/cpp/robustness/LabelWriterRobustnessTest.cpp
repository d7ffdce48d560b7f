// The Vorn and Kiv writers with hostile texts in every data and name field and odd coordinates:
// rendering gives text or throws tarnkit::Exception, and caller data never ends its field early.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "tarnkit/labelmaker/kiv/KIV.h"
#include "tarnkit/labelmaker/kiv/KivBarcode1D.h"
#include "tarnkit/labelmaker/kiv/KivBarcode2D.h"
#include "tarnkit/labelmaker/kiv/KivForm.h"
#include "tarnkit/labelmaker/kiv/KivMaxicode.h"
#include "tarnkit/labelmaker/kiv/KivRfid.h"
#include "tarnkit/labelmaker/kiv/KivShapes.h"
#include "tarnkit/labelmaker/kiv/KivText.h"
#include "tarnkit/labelmaker/kiv/KivTranslate.h"
#include "tarnkit/labelmaker/kiv/KivFraming.h"
#include "tarnkit/labelmaker/model/Text.h"
#include "tarnkit/labelmaker/units/CellSize.h"
#include "tarnkit/labelmaker/units/Defaults.h"
#include "tarnkit/labelmaker/units/Pair.h"
#include "tarnkit/labelmaker/units/Ruler.h"
#include "tarnkit/labelmaker/vorn/Translate.h"
#include "tarnkit/labelmaker/vorn/VORN.h"
#include "tarnkit/labelmaker/vorn/VornBarcode1D.h"
#include "tarnkit/labelmaker/vorn/VornBarcode2D.h"
#include "tarnkit/labelmaker/vorn/VornForm.h"
#include "tarnkit/labelmaker/vorn_pdf417/VornMaxicode.h"
#include "tarnkit/labelmaker/vorn_pdf417/VornPdf417.h"
#include "tarnkit/labelmaker/vorn/VornRfid.h"
#include "tarnkit/labelmaker/vorn/VornShapes.h"
#include "tarnkit/labelmaker/vorn/VornText.h"
#include "tarnkit/support/Exception.h"
#include "tests/support/LogCapture.h"

namespace tarnkit {
namespace {

// Follows a character that could end a field early; never starts a datum.
const std::string kMarker = "INJ";

// Selects the rules in checkRendering, since the two languages frame their texts differently: Vorn
// uses quotes, while Kiv picks a character that the data does not hold.
enum class Lang { Vorn, Kiv };
// Framed: between framing characters. Field: a single-line field without a frame. Composite: joined
// with other texts before it is framed.
enum class Kind { Framed, Field, Composite };

using Render = std::function<std::string(const std::string& data, test::Fuzz& fuzz)>;

// One text field of one writer. Render places the hostile text in that field and draws everything
// else from the fuzz source; the kind tells checkRendering which characters could end the field
// early. A wrong kind makes the checks too strict or lets a leak pass.
struct Target {
    const char* name;
    Lang lang;
    Kind kind;
    Render render;
};

// Either coordinate may be NaN, infinite or far out of range, because they come straight from the
// fuzz source.
std::shared_ptr<IPoint> at(test::Fuzz& f) { return std::make_shared<Points>(f.coordinate(), f.coordinate()); }
std::shared_ptr<IRuler> ruler(test::Fuzz& f) { return std::make_shared<Ruler>(static_cast<long>(f.between(-1, 4))); }

// Renders the symbol, in about 70 of 100 cases after replacing its ruler. In the remaining cases
// the symbol keeps the ruler it was built with, so that path is rendered too.
template <typename Symbol>
std::string withRuler(Symbol& symbol, test::Fuzz& f) {
    if (f.chance(70)) symbol.setRuler(ruler(f));
    return symbol.description();
}

std::shared_ptr<ICellSquare> square(test::Fuzz& f) { return std::make_shared<CellSquare>(f.coordinate(), ruler(f)); }
std::shared_ptr<ICellRect> rect(test::Fuzz& f) {
    return std::make_shared<CellRect>(f.coordinate(), f.coordinate(), ruler(f));
}
// Mostly 0 to 6, otherwise any integer. A negative one turns into a huge unsigned number, -1 into
// the largest, so the setters also meet values far outside their enumerations.
unsigned long option(test::Fuzz& f) { return static_cast<unsigned long>(f.chance(90) ? f.between(0, 6) : f.integer()); }

// Random symbol settings of each 2D model, ordinary or not.
void shuffle2D(AQRBarcode& b, test::Fuzz& f) {
    // The overloads take the abstract models, so the Vorn and the Kiv symbol of the same kind
    // share one set of random settings. Half of the time the cell size is left alone to keep the
    // default in play.
    b.setMask(option(f));
    b.setModel(option(f));
    b.setErrorCorrection(option(f));
    if (f.chance(50)) b.setCellSize(square(f));
    b.setRotation(f.selector());
}
void shuffle2D(ADataMatrix& b, test::Fuzz& f) {
    // Any byte may become the delimiter, including one that occurs in the data.
    if (f.chance(50)) b.setCtrlCharDelimiter(static_cast<char>(f.between(0, 255)));
    b.setRectangle(f.chance(50));
    // Rows and columns are passed as doubles, so NaN, infinities and fractions arrive here as well
    // as plain counts.
    b.setRowsCols({static_cast<double>(f.coordinate()), static_cast<double>(f.coordinate())});
    if (f.chance(50)) b.setCellSize(square(f));
    b.setRotation(f.selector());
}
void shuffle2D(AAztecBarcode& b, test::Fuzz& f) {
    b.setType(option(f));
    b.setLayers(f.integer());
    b.setFixedErrCorrection(f.integer());
    if (f.chance(50)) b.setCellSize(square(f));
    b.setRotation(f.selector());
}
void shuffle2D(APdf417& b, test::Fuzz& f) {
    b.setRows(f.integer());
    b.setColumns(f.integer());
    b.setErrorCorrection(f.selector());
    // This symbol takes a cell rectangle with separate width and height, where the other three
    // take a square.
    if (f.chance(50)) b.setCellSize(rect(f));
    b.setRotation(f.selector());
}

// Builds any of the 2D symbols from a position and the data. Overload resolution picks the
// matching shuffle2D, so a new symbol type needs an overload for its model before it can be listed
// in the table. One case in five keeps all default settings.
template <typename Symbol>
std::string symbol2D(const std::string& d, test::Fuzz& f) {
    Symbol b(at(f), std::optional<std::string>(d));
    if (f.chance(80)) shuffle2D(b, f);
    return withRuler(b, f);
}

// Segments encoded by hand: the data joins the segments' modes and lengths inside one frame.
template <typename Symbol>
std::string qrSegments(const std::string& d, test::Fuzz& f) {
    // The hostile text is the first of two segments, so the fixed "12" follows it inside the same
    // frame. Each segment gets its own random encoding, which may not suit its text.
    Symbol b(at(f), QRSegmentList{{option(f), d}, {option(f), "12"}});
    if (f.chance(80)) shuffle2D(b, f);
    return withRuler(b, f);
}

// The table is built on first use and kept. One fuzz source runs through the entries in order, so
// adding, moving or changing an entry alters the random cases of those after it. C++ does not fix
// the order in which call arguments are evaluated, so the drawn values may also differ between
// compilers.
const std::vector<Target>& targets() {
    static const std::vector<Target> all = {
        // --- Vorn form layer.
        {"Alphanumeric", Lang::Vorn, Kind::Framed, [](const std::string& d, test::Fuzz& f) {
             Alphanumeric a(f.integer(), f.integer(), f.integer(), f.integer(), d);
             a.setDark(f.chance(50));
             a.setReverse(f.chance(50));
             a.setUsingPoints(f.chance(50));
             a.setRotation(f.selector());
             a.setAlign(f.selector());
             a.setReferencePoint(f.selector());
             return a.description();
         }},
        {"Font", Lang::Vorn, Kind::Framed, [](const std::string& d, test::Fuzz& f) {
             Font font(d);
             font.setBold(f.chance(50));
             font.setItalic(f.chance(50));
             return font.description();
         }},
        {"Barcode1D", Lang::Vorn, Kind::Framed, [](const std::string& d, test::Fuzz& f) {
             Barcode1D b(f.selector(), f.integer(), f.integer(), d);
             b.setHeight(f.coordinate());
             b.setRotation(f.selector());
             b.setPdf(f.chance(50));
             b.setPdfLocTop(f.chance(50));
             return b.description();
         }},
        {"Barcode1D.magnification", Lang::Vorn, Kind::Composite, [](const std::string& d, test::Fuzz& f) {
             // The hostile text goes into the magnification and the barcode data is a harmless
             // constant. Magnification may itself contain commas, so the entry is Composite and
             // gets only the check for a leaked marker.
             Barcode1DProperties props;
             props.setType(f.selector());
             props.setHeight(f.coordinate());
             props.setMagnification(d);
             return Barcode1D(props, f.integer(), f.integer(), "123").description();
         }},
        {"Barcode2D", Lang::Vorn, Kind::Framed, [](const std::string& d, test::Fuzz& f) {
             Barcode2D b(f.selector(), f.integer(), f.integer(), d);
             b.setRotation(f.selector());
             return b.description();
         }},
        {"RfidWrite", Lang::Vorn, Kind::Framed, [](const std::string& d, test::Fuzz& f) {
             return RfidWrite(f.selector(), f.selector(), f.integer(), d).description();
         }},
        {"RfidWriteProperties", Lang::Vorn, Kind::Field, [](const std::string& d, test::Fuzz& f) {
             auto props = std::make_shared<RfidWriteProperties>();
             // Each of the three texts is hostile or empty by its own coin toss, so they are met
             // alone and together. In one case out of eight all are empty, and the case only
             // exercises the numbers.
             props->setLockPW(f.chance(50) ? d : "");
             props->setPermaLockPW(f.chance(50) ? d : "");
             props->setMask(f.chance(50) ? d : "");
             props->setPwFormat(f.selector());
             props->setMemoryBlock(f.selector());
             props->setOffsetFromStart(f.integer());
             props->setBitCountTotal(f.integer());
             // The written data is fixed, so that a refusal can come only from the properties or
             // the numbers.
             auto field = std::make_shared<RfidWriteBitField>(f.integer(), f.selector(), "00");
             return RfidWrite(props, field).description();
         }},
        {"RfidReadProperties", Lang::Vorn, Kind::Field, [](const std::string& d, test::Fuzz& f) {
             auto props = std::make_shared<RfidReadProperties>(f.integer(), f.selector());
             // Same scheme as for writing: the two passwords and the key are each hostile or
             // empty, independently of one another.
             props->setUnlockPW(f.chance(50) ? d : "");
             props->setPermaUnLockPW(f.chance(50) ? d : "");
             props->setAesKey(f.chance(50) ? d : "");
             props->setPwFormat(f.selector());
             props->setOffsetFromStart(f.integer());
             return RfidRead(props, std::make_shared<RfidReadBitField>(f.integer(), f.selector(), f.integer()))
                 .description();
         }},
        {"Verify.fieldTag", Lang::Vorn, Kind::Field, [](const std::string& d, test::Fuzz& f) {
             // The tag is a bare field, while the header and trailer in the next two entries are
             // framed; hence one class appears three times with two kinds.
             Verify v;
             v.setFieldTag(d);
             v.setReportFormat(f.selector());
             return v.description();
         }},
        {"Verify.header", Lang::Vorn, Kind::Framed, [](const std::string& d, test::Fuzz& f) {
             Verify v;
             v.setHeader(d);
             v.setReportFormat(f.selector());
             return v.description();
         }},
        {"Verify.trailer", Lang::Vorn, Kind::Framed, [](const std::string& d, test::Fuzz& f) {
             Verify v;
             v.setTrailer(d);
             v.setReportFormat(f.selector());
             return v.description();
         }},
        {"VornForm.name", Lang::Vorn, Kind::Field, [](const std::string& d, test::Fuzz& f) {
             // The name is written without quotes. The box gives the label some content after the
             // name, so a name that ended early would run into real commands.
             Label label(d);
             label.addObject(std::make_shared<Box>(f.integer(), f.integer(), f.integer(), f.integer(), f.integer()));
             return label.description();
         }},
        {"VornForm.builders", Lang::Vorn, Kind::Framed, [](const std::string& d, test::Fuzz& f) {
             // The form's own name is harmless here; the hostile text goes through exactly one of
             // the four builder methods, picked at random. This covers the path from builder to
             // object to output rather than the object alone.
             VornForm form("F");
             switch (f.between(0, 3)) {
                 case 0: form.textWithStartRow(f.integer(), f.integer(), f.integer(), f.integer(), d); break;
                 case 1: form.barcode1DWithType(f.selector(), f.integer(), f.integer(), d); break;
                 case 2: form.barcode2DWithType(f.selector(), f.integer(), f.integer(), d); break;
                 default: form.rfidWriteWithMemBank(f.selector(), f.selector(), f.integer(), d); break;
             }
             // Puts another command after the one that holds the data, so the text is also checked
             // with output following it.
             form.lineWithLineThickness(f.integer(), f.integer(), f.integer(), f.integer(), f.integer());
             return form.getAsString();
         }},
        // --- Vorn label model.
        {"_Text", Lang::Vorn, Kind::Framed, [](const std::string& d, test::Fuzz& f) {
             _Text text(std::make_shared<TextItem>(f.coordinate(), f.coordinate(), f.coordinate(), f.coordinate(), d));
             text.setRotation(f.selector());
             text.setAlignment(f.selector());
             text.setReverse(f.chance(30));
             // Runs from 0 to 3 for the font size units, drawn separately from the other settings.
             text.setFontSizeUnits(static_cast<unsigned long>(f.between(0, 3)));
             return withRuler(text, f);
         }},
        {"_Text.fontName", Lang::Vorn, Kind::Framed, [](const std::string& d, test::Fuzz& f) {
             // Here the font name is the field under test and the printed text is the constant AB.
             // Vorn frames the name, so the kind is Framed, unlike the Kiv entry for the same
             // field.
             _Text text(std::make_shared<TextItem>(f.coordinate(), f.coordinate(), "AB"));
             text.setFontName(d);
             return withRuler(text, f);
         }},
        {"Barcode_1D", Lang::Vorn, Kind::Framed, [](const std::string& d, test::Fuzz& f) {
             Barcode_1D b(std::make_shared<BarcodeItem>(f.coordinate(), f.coordinate(), f.coordinate(), d));
             b.setBarcodeType(f.selector());
             b.setRotation(f.selector());
             // Without this call the barcode keeps its default bar widths, so both paths are
             // rendered.
             if (f.chance(50)) b.setBarWidths(std::make_shared<BarWidths>(f.coordinate(), f.coordinate()));
             return withRuler(b, f);
         }},
        {"QRBarcode", Lang::Vorn, Kind::Framed, symbol2D<QRBarcode>},
        {"QRBarcode.segments", Lang::Vorn, Kind::Composite, qrSegments<QRBarcode>},
        {"DataMatrixBarcode", Lang::Vorn, Kind::Framed, symbol2D<DataMatrixBarcode>},
        {"AztecBarcode", Lang::Vorn, Kind::Framed, symbol2D<AztecBarcode>},
        {"Pdf417Barcode", Lang::Vorn, Kind::Framed, symbol2D<Pdf417Barcode>},
        {"MaxicodeBarcode", Lang::Vorn, Kind::Composite, [](const std::string& d, test::Fuzz& f) {
             // Takes one of three message forms and puts the same hostile text in each of its text
             // fields. The message joins them before framing, so no single datum has a frame of
             // its own and the kind is Composite.
             std::shared_ptr<IMaxicodeData> msg;
             switch (f.between(0, 2)) {
                 case 0: msg = std::make_shared<MaxicodeMsg>(f.selector(), d, d); break;
                 case 1: msg = std::make_shared<MaxicodeMsgStructured>(f.selector(), d, d, d, d); break;
                 default: msg = std::make_shared<MaxicodeMsgStructuredOpenSystemStandard>(f.selector(), d, d, d, d, d);
             }
             MaxicodeBarcode b(at(f), msg);
             b.setRotation(f.selector());
             return withRuler(b, f);
         }},
        {"Rfid_Write", Lang::Vorn, Kind::Composite, [](const std::string& d, test::Fuzz& f) {
             // The data and the password are the same hostile text. The selector can be -1, which
             // the cast turns into the largest unsigned value.
             Rfid_Write w(static_cast<unsigned long>(f.selector()), d);
             w.setPassword(d);
             w.setPasswordType(static_cast<unsigned long>(f.between(0, 5)));
             w.setOffsetFromStart(f.integer());
             return w.description();
         }},
        {"_Line/_Box", Lang::Vorn, Kind::Composite, [](const std::string&, test::Fuzz& f) {
             // Shapes carry no text, so the data parameter is unnamed and the point is the
             // coordinates: rendering must end in a text or the library's exception even for NaN
             // and infinities.
             _Line line(f.coordinate(), f.coordinate(), f.coordinate(), f.coordinate(), f.coordinate());
             _Box box(f.coordinate(), f.coordinate(), f.coordinate(), f.coordinate(), f.coordinate());
             box.setCornerRounding(f.coordinate());
             return withRuler(line, f) + withRuler(box, f);
         }},
        // --- Kiv form layer.
        {"KivAlphanumeric", Lang::Kiv, Kind::Framed, [](const std::string& d, test::Fuzz& f) {
             KivAlphanumeric a(f.integer(), f.integer(), f.integer(), f.integer(), d);
             a.setDark(f.chance(50));
             a.setReverse(f.chance(50));
             a.setUsingPoints(f.chance(50));
             a.setRotation(f.selector());
             a.setAlign(f.selector());
             return a.description();
         }},
        {"KivFont", Lang::Kiv, Kind::Field, [](const std::string& d, test::Fuzz& f) {
             // Kiv writes the font name as a bare field, so line ends and semicolons are what must
             // not get through; the Vorn font above is framed instead.
             KivFont font(d);
             font.setBold(f.chance(50));
             font.setItalic(f.chance(50));
             return font.description();
         }},
        {"KivBarcode1D", Lang::Kiv, Kind::Framed, [](const std::string& d, test::Fuzz& f) {
             KivBarcode1D b(f.selector(), f.integer(), f.integer(), d);
             b.setHeight(f.coordinate());
             b.setRotation(f.selector());
             b.setPdf(f.chance(50));
             return b.description();
         }},
        {"KivBarcode1D.magnification", Lang::Kiv, Kind::Field, [](const std::string& d, test::Fuzz& f) {
             // Field here, where the Vorn counterpart is Composite: a Kiv magnification holding a
             // semicolon or a line end must not appear verbatim.
             KivBarcode1DProperties props;
             props.setType(f.selector());
             props.setHeight(f.coordinate());
             props.setMagnification(d);
             return KivBarcode1D(props, f.integer(), f.integer(), "123").description();
         }},
        {"KivBarcode2D", Lang::Kiv, Kind::Framed, [](const std::string& d, test::Fuzz& f) {
             KivBarcode2D b(f.selector(), f.integer(), f.integer(), d);
             b.setRotation(f.selector());
             return b.description();
         }},
        {"KivRfidWrite", Lang::Kiv, Kind::Framed, [](const std::string& d, test::Fuzz& f) {
             return KivRfidWrite(f.selector(), f.selector(), f.integer(), d).description();
         }},
        {"KivRfidWriteProperties", Lang::Kiv, Kind::Field, [](const std::string& d, test::Fuzz& f) {
             // Follows the Vorn entry: each text is hostile or empty by its own toss, and the bit
             // field data stays at 00.
             auto props = std::make_shared<KivRfidWriteProperties>();
             props->setLockPW(f.chance(50) ? d : "");
             props->setPermaLockPW(f.chance(50) ? d : "");
             props->setMask(f.chance(50) ? d : "");
             props->setPwFormat(f.selector());
             props->setMemoryBlock(f.selector());
             props->setOffsetFromStart(f.integer());
             return KivRfidWrite(props, std::make_shared<KivRfidWriteBitField>(f.integer(), f.selector(), "00"))
                 .description();
         }},
        {"KivRfidReadProperties", Lang::Kiv, Kind::Field, [](const std::string& d, test::Fuzz& f) {
             auto props = std::make_shared<KivRfidReadProperties>(f.integer(), f.selector());
             props->setUnlockPW(f.chance(50) ? d : "");
             props->setPermaUnLockPW(f.chance(50) ? d : "");
             props->setAesKey(f.chance(50) ? d : "");
             props->setPwFormat(f.selector());
             return KivRfidRead(props, std::make_shared<KivRfidReadBitField>(f.integer(), f.selector(), f.integer()))
                 .description();
         }},
        {"KivVerify.fieldTag", Lang::Kiv, Kind::Field, [](const std::string& d, test::Fuzz& f) {
             KivVerify v;
             v.setFieldTag(d);
             v.setReportFormat(f.selector());
             return v.description();
         }},
        {"KivVerify.header", Lang::Kiv, Kind::Framed, [](const std::string& d, test::Fuzz& f) {
             KivVerify v;
             v.setHeader(d);
             v.setReportFormat(f.selector());
             return v.description();
         }},
        {"KivVerify.trailer", Lang::Kiv, Kind::Framed, [](const std::string& d, test::Fuzz& f) {
             KivVerify v;
             v.setTrailer(d);
             v.setReportFormat(f.selector());
             return v.description();
         }},
        {"KivForm.name", Lang::Kiv, Kind::Field, [](const std::string& d, test::Fuzz& f) {
             // Whether the form is deleted after use is drawn at random, so the name is checked in
             // the output of both variants.
             KivLabel label(d);
             label.form()->setDeleteAfterUse(f.chance(50));
             label.addObject(std::make_shared<KivBox>(f.integer(), f.integer(), f.integer(), f.integer(), f.integer()));
             return label.description();
         }},
        {"KivForm.builders", Lang::Kiv, Kind::Framed, [](const std::string& d, test::Fuzz& f) {
             // As in the Vorn table, one builder receives the data and a line follows it, here
             // against the Kiv framing rules.
             KivForm form("F");
             switch (f.between(0, 3)) {
                 case 0: form.textWithStartRow(f.integer(), f.integer(), f.integer(), f.integer(), d); break;
                 case 1: form.barcode1DWithType(f.selector(), f.integer(), f.integer(), d); break;
                 case 2: form.barcode2DWithType(f.selector(), f.integer(), f.integer(), d); break;
                 default: form.rfidWriteWithMemBank(f.selector(), f.selector(), f.integer(), d); break;
             }
             form.lineWithLineThickness(f.integer(), f.integer(), f.integer(), f.integer(), f.integer());
             return form.getAsString();
         }},
        // --- Kiv label model.
        {"_KivText", Lang::Kiv, Kind::Framed, [](const std::string& d, test::Fuzz& f) {
             _KivText text(
                 std::make_shared<TextItem>(f.coordinate(), f.coordinate(), f.coordinate(), f.coordinate(), d));
             text.setRotation(f.selector());
             text.setAlignment(f.selector());
             text.setFontSizeUnits(static_cast<unsigned long>(f.between(0, 3)));
             return withRuler(text, f);
         }},
        {"_KivText.fontName", Lang::Kiv, Kind::Field, [](const std::string& d, test::Fuzz& f) {
             // The text AB is constant and the name is a bare field, so a match of the data in the
             // output can come only from the name.
             _KivText text(std::make_shared<TextItem>(f.coordinate(), f.coordinate(), "AB"));
             text.setFontName(d);
             return withRuler(text, f);
         }},
        {"KivBarcode_1D", Lang::Kiv, Kind::Framed, [](const std::string& d, test::Fuzz& f) {
             KivBarcode_1D b(std::make_shared<BarcodeItem>(f.coordinate(), f.coordinate(), f.coordinate(), d));
             b.setBarcodeType(f.selector());
             b.setRotation(f.selector());
             // Kiv has its own bar width class; the item with the position and data is the one the
             // Vorn barcode uses.
             if (f.chance(50)) b.setBarWidths(std::make_shared<KivBarWidths>(f.coordinate(), f.coordinate()));
             return withRuler(b, f);
         }},
        {"KivQRBarcode", Lang::Kiv, Kind::Framed, symbol2D<KivQRBarcode>},
        {"KivQRBarcode.segments", Lang::Kiv, Kind::Composite, qrSegments<KivQRBarcode>},
        {"KivDataMatrixBarcode", Lang::Kiv, Kind::Framed, symbol2D<KivDataMatrixBarcode>},
        {"KivAztecBarcode", Lang::Kiv, Kind::Framed, symbol2D<KivAztecBarcode>},
        {"KivPdf417Barcode", Lang::Kiv, Kind::Framed, symbol2D<KivPdf417Barcode>},
        {"KivMaxicodeBarcode", Lang::Kiv, Kind::Composite, [](const std::string& d, test::Fuzz& f) {
             // Uses the Kiv message classes, again with the same text in each text field. The kind
             // is Composite, so checkRendering makes no frame check here and the case mainly shows
             // that rendering ends properly.
             std::shared_ptr<IMaxicodeData> msg;
             switch (f.between(0, 2)) {
                 case 0: msg = std::make_shared<KivMaxicodeMsg>(f.selector(), d, d); break;
                 case 1: msg = std::make_shared<KivMaxicodeMsgStructured>(f.selector(), d, d, d, d); break;
                 default:
                     msg = std::make_shared<KivMaxicodeMsgStructuredOpenSystemStandard>(f.selector(), d, d, d, d, d);
             }
             KivMaxicodeBarcode b(at(f), msg);
             return withRuler(b, f);
         }},
        {"KivRfid_Write", Lang::Kiv, Kind::Composite, [](const std::string& d, test::Fuzz& f) {
             // Data and password share the hostile text, and an out-of-range block number is
             // possible through the cast.
             KivRfid_Write w(static_cast<unsigned long>(f.selector()), d);
             w.setPassword(d);
             w.setPasswordType(static_cast<unsigned long>(f.between(0, 5)));
             w.setOffsetFromStart(f.integer());
             return w.description();
         }},
        {"_KivLine/_KivBox", Lang::Kiv, Kind::Composite, [](const std::string&, test::Fuzz& f) {
             _KivLine line(f.coordinate(), f.coordinate(), f.coordinate(), f.coordinate(), f.coordinate());
             _KivBox box(f.coordinate(), f.coordinate(), f.coordinate(), f.coordinate(), f.coordinate());
             box.setCornerRounding(f.coordinate());
             return withRuler(line, f) + withRuler(box, f);
         }},
    };
    return all;
}

// The set is a C string and ends at its first NUL, so NUL cannot be one of the characters looked
// for.
bool holdsAny(const std::string& text, const char* chars) { return text.find_first_of(chars) != std::string::npos; }

// Kiv's framing character as text around `pos`: one byte, or the two bytes of U+0080..U+00FF.
std::string kivFrameBefore(const std::string& out, std::size_t pos) {
    // Data at the very start has no frame before it; the empty result makes the caller's check
    // fail.
    if (pos == 0) return "";
    const auto last = static_cast<unsigned char>(out[pos - 1]);
    // A byte below 0x80 is a whole character. Anything else is taken as the second byte of a pair:
    // for data preceded by C2 A1 both bytes are returned, since comparing A1 alone would accept
    // half a character.
    if (last < 0x80 || pos < 2) return out.substr(pos - 1, 1);
    return out.substr(pos - 2, 2);
}

// Checks one rendering of `data` placed into the target's field; returns whether the data stood
// verbatim in a frame that was checked.
bool checkRendering(const Target& t, const std::string& data, const std::string& out) {
    // A writer may change the text, for instance by encoding it, and then the frame checks have
    // nothing to hold on to. They apply only when the data appears unchanged.
    const bool verbatim = out.find(data) != std::string::npos;
    if (t.lang == Lang::Vorn) {
        // Vorn has no escape: a quote, CR or LF followed by caller text was let through.
        for (const char* end : {"\"", "\r", "\n"}) EXPECT_EQ(out.find(end + kMarker), std::string::npos) << end;
        if (t.kind == Kind::Framed) {
            // Refusing or rewriting such data is fine; passing it through unchanged is not. For
            // example, the data A"B must not show up as A"B inside quotes.
            EXPECT_FALSE(verbatim && holdsAny(data, "\"\r\n"));
        }
        if (t.kind == Kind::Field) {
            // A bare field is stricter than a framed one: with no quotes around it, a comma would
            // start the next field.
            EXPECT_FALSE(verbatim && holdsAny(data, "\"\r\n,"));
        }
        // Vorn renderings do not count as frame checks, so the total kept by the caller comes from
        // Kiv alone.
        return false;
    }
    if (t.kind == Kind::Field) {
        // In Kiv the semicolon ends a command, which takes the place of the comma in the rule for
        // bare Vorn fields.
        EXPECT_FALSE(verbatim && holdsAny(data, "\r\n;"));
        return false;
    }
    if (t.kind != Kind::Framed || !verbatim) return false;
    const std::size_t pos = out.find(data);
    const std::string frame = kivFrameBefore(out, pos);
    EXPECT_FALSE(frame.empty());
    // The character found before the data must also stand directly after it. For |ABC| the frame
    // is |, and it is compared at the position right behind the C. If the output ends there, the
    // comparison is unequal and the check fails.
    EXPECT_EQ(out.compare(pos + data.size(), frame.size(), frame), 0) << "frame " << frame;
    // If the data held its own frame character, the field would end at that point and the
    // remainder would be read as commands.
    EXPECT_EQ(data.find(frame), std::string::npos) << "frame " << frame;
    return true;
}

TEST(LabelWriterRobustness, HostileTextsAndCoordinates) {
    test::LogCapture capture;  // writers log the settings they ignore
    test::Fuzz fuzz(1234567);
    // Some cases run at an odd printer resolution (the unchecked setter), restored at the end.
    const auto resolution = Defaults::printerResolution();
    // Read once before the loop, since the loop overwrites the shared object.
    const float dpi = resolution->dotsPerInch();
    // Puts the resolution back on each way out of the test, including the early return after a
    // failure. The object is shared through Defaults, so without this later tests in the same
    // process would run at a random resolution.
    struct Restore {
        std::shared_ptr<PrintResolution> resolution;
        float dpi;
        ~Restore() { resolution->setDotsPerInch(dpi); }
    } restore{resolution, dpi};
    int framedChecks = 0;
    for (const Target& t : targets()) {
        int rendered = 0;
        for (int i = 0; i < 300; ++i) {
            // Set anew for each case: about one in ten gets an odd value, possibly NaN or zero,
            // and the following case starts again from its own draw.
            resolution->setDotsPerInch(fuzz.chance(10) ? fuzz.coordinate() : dpi);
            // Never starts with the marker, always holds it.
            std::string data = std::string(1, static_cast<char>(fuzz.between(1, 255))) +
                               fuzz.hostileText(fuzz.chance(90) ? 12 : 600, kMarker) + kMarker;
            SCOPED_TRACE(std::string(t.name) + " case " + std::to_string(i));
            std::string out;
            // Only the library's own exception counts as a refusal. A std::out_of_range or
            // std::bad_alloc, for example, is not caught here and fails the test.
            try {
                out = t.render(data, fuzz);
            } catch (const Exception&) {
                continue;
            }
            ++rendered;
            // Counted so that the final check can tell real frame comparisons from cases where the
            // data was refused or rewritten.
            if (checkRendering(t, data, out)) ++framedChecks;
            // Stops at the first bad case; the trace then names one target and one case number
            // instead of thousands.
            if (HasFailure()) return;
        }
        // A target that refused all 300 texts would pass without testing anything, so at least one
        // must render.
        EXPECT_GT(rendered, 0) << t.name;
    }
    // Guards the test itself: if the Kiv writers began to alter or refuse nearly all data, the
    // frame checks would silently stop running.
    EXPECT_GT(framedChecks, 1000);
}

// Unquoted Vorn texts: a line end or a quote (which would pair with the next field's opening
// quote and leave framed data outside its quotes) is refused; a magnification keeps its commas.
TEST(LabelWriterRobustness, VornUnquotedTextsRefuseQuotesAndLineEnds) {
    // Builds a barcode with fixed data and the given magnification, so the exact output around the
    // magnification is known.
    auto magnified = [](const std::string& magnification) {
        Barcode1D barcode(1, 10, 20, "A");
        barcode.setMagnification(magnification);
        return barcode.description();
    };
    // The comma is kept as written: 2,5 gives ,2,5,"A" and so fills two positions of the command
    // before the quoted data.
    EXPECT_NE(magnified("2,5").find(",2,5,\"A\""), std::string::npos);
    // Covers a line end followed by a command, a bare line feed, a quote pair that would open a
    // new field, and a single quote.
    for (const std::string bad : {"2\r\nCLS", "2\n", "2\",\"", "\""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(magnified(bad), Exception);
        EXPECT_THROW(Label(bad).description(), Exception);
        Verify verify;
        verify.setFieldTag(bad);
        // The header is framed and comes with the tag, so a lone quote in the tag would have an
        // opening quote to pair with.
        verify.setHeader("H");
        EXPECT_THROW(verify.description(), Exception);
    }
}

// The text's reverse-printing steps take the framing character from the caller: whatever it is,
// the data never holds it when framed with it.
TEST(LabelWriterRobustness, VornReversePrintingWithAnyFrameCharacter) {
    using Step = std::string (Alphanumeric::*)(const Alphanumeric::Params&, char) const;
    // The sixteen steps share one signature, so they can be called directly through member
    // pointers. The test thereby reaches them with parameters and frame characters that the normal
    // rendering path would not choose.
    const Step steps[] = {
        &Alphanumeric::handleUsingPointReversePrintingOthersWithParams,
        &Alphanumeric::handleUsingPointReversePrintingLeftDownWithParams,
        &Alphanumeric::handleReversePrintingLeftDownWithParams,
        &Alphanumeric::handleReversePrintingOthersWithParams,
        &Alphanumeric::reverseStringUsingPointForLeftAlignmentOthersWithParams,
        &Alphanumeric::reverseStringUsingPointForCenterAlignmentOtherWithParams,
        &Alphanumeric::reverseStringUsingPointForRightAlignmentOtherWithParams,
        &Alphanumeric::reverseStringUsingPointForLeftAlignmentWithParams,
        &Alphanumeric::reverseStringUsingPointForCenterAlignmentWithParams,
        &Alphanumeric::reverseStringUsingPointForRightAlignmentWithParams,
        &Alphanumeric::reverseStringForLeftAlignmentWithParams,
        &Alphanumeric::reverseStringForCenterAlignmentWithParams,
        &Alphanumeric::reverseStringForRightAlignmentWithParams,
        &Alphanumeric::reverseStringForLeftAlignmentOthersWithParams,
        &Alphanumeric::reverseStringForCenterAlignmentOthersWithParams,
        &Alphanumeric::reverseStringForRightAlignmentOthersWithParams,
    };
    test::LogCapture capture;
    test::Fuzz fuzz(2026);
    int framed = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::string data = fuzz.hostileText(8, kMarker);
        Alphanumeric text(fuzz.integer(), fuzz.integer(), fuzz.integer(), fuzz.integer(), data);
        // Reverse printing is switched off in about one case in ten, although the steps are meant
        // for reversed text, to show that they cope with either state.
        text.setReverse(fuzz.chance(90));
        text.setAlign(fuzz.selector());
        Alphanumeric::Params params;
        // Between none and three texts, so a step may be given fewer parameters than it looks at
        // and has to end in a result or the library's exception.
        for (auto n = fuzz.between(0, 3); n > 0; --n) params.push_back(fuzz.hostileText(4, kMarker));
        // Any byte may be the frame, including NUL, a line end and half of a UTF-8 character.
        const char frame = static_cast<char>(fuzz.between(0, 255));
        SCOPED_TRACE(std::to_string(i));
        std::string out;
        try {
            // The array is copied to a vector because pick takes only vectors. The parentheses
            // around the member pointer call are required, as the call operator binds tighter than
            // the pointer-to-member operator.
            out = (text.*fuzz.pick(std::vector<Step>(std::begin(steps), std::end(steps))))(params, frame);
        } catch (const Exception&) {
            continue;
        }
        // A step may leave the text out or frame it in another way; such output says nothing about
        // the rule under test and is passed over.
        if (out.find(frame + data + frame) == std::string::npos) continue;
        ++framed;
        // Printed as a number from 0 to 255, since the character itself may be unprintable or
        // negative as a plain char.
        EXPECT_EQ(data.find(frame), std::string::npos) << static_cast<int>(static_cast<unsigned char>(frame));
        if (HasFailure()) return;
    }
    // Requires enough outputs that really held the framed data, so the skips above cannot empty
    // the test.
    EXPECT_GT(framed, 100);
}

// The words, numbers and sizes the writers look up: any argument gives a result or
// tarnkit::Exception.
TEST(LabelWriterRobustness, HelpersTakeAnyArgument) {
    test::Fuzz fuzz(8080);
    // Nine times in ten a number from -2 to 14, which takes in values below zero as well as small
    // ones; otherwise any integer the fuzz source gives.
    auto anyLong = [&] { return static_cast<long>(fuzz.mostly(-2, 14)); };
    // The other draws may be negative and then wrap to huge unsigned values.
    auto anyUnsigned = [&] { return static_cast<unsigned long>(fuzz.mostly(0, 14)); };
    // Results are thrown away, because the test only asks that each call ends. The lambdas capture
    // the fuzz source by reference and draw new arguments whenever they run.
    const std::vector<std::function<void()>> helpers = {
        [&] { VORN::rotationToString(anyLong()); },
        [&] { VORN::alignmentToString(anyLong()); },
        [&] { VORN::barcodeType1DToString(anyLong()); },
        [&] { VORN::barcodeType2DToString(anyLong()); },
        [&] { VORN::rfidFormatForType(anyLong()); },
        [&] { VORN::rfidMemBlockToString(anyLong()); },
        [&] { VORN::builtInFontSizeForFontName(fuzz.hostileText(3, kMarker)); },
        [&] { VORN::rduDotsFromDots(fuzz.coordinate(), fuzz.coordinate()); },
        [&] { VORN::minLT(fuzz.integer()); },
        [&] { Translate::rotationWithEnum(anyLong()); },
        [&] { Translate::alignmentWithEnum(anyLong()); },
        [&] { Translate::barcodeType1DWithEnum(anyLong()); },
        [&] { Translate::qrCodeModelWithEnum(anyUnsigned()); },
        [&] { Translate::qrCodeErrCorrectionWithEnum(anyUnsigned()); },
        [&] { Translate::qrCodeEncodingWithEnum(anyUnsigned()); },
        [&] { Translate::rfidMemBlockWithEnum(anyUnsigned()); },
        [&] { Translate::rfidLockTypeWithEnum(anyUnsigned()); },
        [&] { AztecBarcode::calculateAztecModuleCount(fuzz.integer(), fuzz.integer()); },
        [&] { AztecBarcode::calculateTotalCodewordsForLayers(fuzz.integer()); },
        [&] { AztecBarcode::calculateLengthWithECC(fuzz.integer(), fuzz.integer()); },
        [&] { AztecBarcode::calculateDataLength(fuzz.hostileText(40, kMarker), anyUnsigned(), fuzz.integer()); },
        [&] { KIV::rotationToString(anyLong()); },
        [&] { KIV::alignmentToString(anyLong()); },
        [&] { KIV::barcodeType1DToString(anyLong()); },
        [&] { KIV::barcodeType2DToString(anyLong()); },
        [&] { KIV::rfidFormatToString(anyLong()); },
        [&] { KIV::rfidMemBlockToString(anyLong()); },
        [&] {
            // A missing text is tried in about 5 of 100 calls; the rest are hostile texts of up to
            // 40 pieces.
            KIV::getPrintableDataFrameChar(fuzz.chance(5) ? std::nullopt
                                                          : std::optional(fuzz.hostileText(40, kMarker)));
        },
        [&] { KIV::isValidFramingChar(static_cast<unsigned char>(fuzz.int32(0, 255)), fuzz.hostileText(20, kMarker)); },
        [&] { KIV::rduDotsFromDots(fuzz.coordinate(), fuzz.coordinate()); },
        [&] { KIV::minLT(fuzz.integer()); },
        [&] { kivFrameCharText(static_cast<unsigned char>(fuzz.between(0, 255))); },
        [&] { kivFramed(fuzz.hostileText(40, kMarker)); },
        [&] { KivTranslate::rotationWithEnum(anyLong()); },
        [&] { KivTranslate::alignmentWithEnum(anyLong()); },
        [&] { KivTranslate::barcodeType1DWithEnum(anyLong()); },
        [&] { KivTranslate::qrCodeModelWithEnum(anyUnsigned()); },
        [&] { KivTranslate::qrCodeErrorCorrectionWithEnum(anyUnsigned()); },
        [&] { KivTranslate::qrCodeEncodingWithEnum(anyUnsigned()); },
        [&] { KivTranslate::rfidMemBlockWithEnum(anyUnsigned()); },
        [&] { KivTranslate::rfidLockTypeWithEnum(anyUnsigned()); },
    };
    // With 41 helpers, each is called about 120 times on average.
    for (int i = 0; i < 5000; ++i) {
        try {
            // An exception of the library's own type is an accepted outcome. Another type leaves
            // the loop and fails the test.
            fuzz.pick(helpers)();
        } catch (const Exception&) {
        }
    }
}

// Every framing candidate in the data: Kiv refuses it rather than framing with a character the
// data holds; with one candidate left out that one frames it.
TEST(LabelWriterRobustness, KivDataHoldingFramingCandidates) {
    std::vector<std::string> candidates;
    // Printable ASCII without the space, less the three characters excluded in the condition: 94 -
    // 3 = 91 candidates.
    for (int c = 33; c <= 126; ++c)
        if (c != '~' && c != ';' && c != '/') candidates.push_back(std::string(1, static_cast<char>(c)));
    // The 128 characters from U+0080 to U+00FF, each as its two UTF-8 bytes. For 0xE9 the first
    // byte is C0 | 3 = C3 and the second is 80 | 29 = A9. Together with the ASCII ones that makes
    // 219 candidates.
    for (int c = 128; c <= 255; ++c)
        candidates.push_back({static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))});
    test::Fuzz fuzz(77);
    for (int i = 0; i < 200; ++i) {
        std::vector<std::string> pieces = candidates;
        // The first round uses an index past the end, so nothing is left out and the data holds
        // all candidates. The later rounds drop one at random.
        const std::size_t left = i == 0 ? pieces.size() : fuzz.below(pieces.size());
        std::string missing;
        if (left < pieces.size()) {
            // Kept before it is erased; an empty text afterwards means that no candidate was left
            // out.
            missing = pieces[left];
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(left));
        }
        std::string data;
        // Shuffles from the back while joining: each step swaps a random remaining piece into
        // place n - 1. Two-byte pieces stay whole, so the missing character cannot arise by
        // accident from the bytes of two neighbours.
        for (std::size_t n = pieces.size(); n > 0; --n) {
            std::swap(pieces[n - 1], pieces[fuzz.below(n)]);
            data += pieces[n - 1];
        }
        SCOPED_TRACE("left out " + missing);
        std::string out;
        try {
            out = KivAlphanumeric(1, 1, 1, 1, data).description();
        } catch (const Exception& e) {
            // A refusal is right only in the round where no candidate is free. If one was left
            // out, the writer had to find it.
            EXPECT_TRUE(missing.empty()) << e.name();
            EXPECT_EQ(e.name(), "DataFrameException");
            continue;
        }
        // The round with all candidates present must not get this far, since any frame would then
        // also occur in the data.
        ASSERT_FALSE(missing.empty());
        // Only one candidate is free, so the expected output is known exactly: the missing
        // character directly before and after the unchanged data.
        EXPECT_NE(out.find(missing + data + missing), std::string::npos);
    }
}

}  // namespace
}  // namespace tarnkit
