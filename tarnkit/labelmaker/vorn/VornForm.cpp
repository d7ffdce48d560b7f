/*
 * Collects label objects in a form and renders them as one printer program. The builder methods
 * wrap their arguments in an object and pass it to addVornObject, which keeps it in a list;
 * nothing is turned into text until getAsString walks that list between a fixed header and
 * trailer. Objects are shared with the caller, so changes made after adding still show in the next
 * rendering. Label puts a form behind the IPrintSheet interface and adds a Scale as its first
 * entry.
 */
#include "tarnkit/labelmaker/vorn/VornForm.h"

#include "tarnkit/labelmaker/units/Defaults.h"
#include "tarnkit/labelmaker/vorn/VORN.h"
#include "tarnkit/labelmaker/vorn/VornBarcode1D.h"
#include "tarnkit/labelmaker/vorn/VornBarcode2D.h"
#include "tarnkit/labelmaker/vorn/VornCmd.h"
#include "tarnkit/labelmaker/vorn/VornConstants.h"
#include "tarnkit/labelmaker/vorn/VornFraming.h"
#include "tarnkit/labelmaker/vorn/VornRfid.h"
#include "tarnkit/labelmaker/vorn/VornShapes.h"
#include "tarnkit/labelmaker/vorn/VornText.h"
#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Numbers.h"

namespace tarnkit {

namespace {
// The font the form header selects; text commands set their own afterwards.
const char* const kHeaderFont = "1";

std::int32_t defaultDpi() { return saturatingTruncate(Defaults::printerResolution()->dotsPerInch()); }
}  // namespace

// Both members start from the horizontal value, which is sound because unequal arguments throw
// before construction completes.
Scale::Scale(long units, std::int32_t horizontalDPI, std::int32_t verticalDPI)
    : horzResolution_(horizontalDPI), vertResolution_(horizontalDPI), units_(units) {
    if (horizontalDPI != verticalDPI) {
        throw Exception("InvalidArgumentException", "The values of horzDpi and vertDpi in VORN must be the same");
    }
}

std::string Scale::description() const {
    VornCmd cmd(false, "REM SCALE", "");
    cmd.clearParameterLines();
    auto line = cmd.getNewParameterLineWithStartOfLine(VORNLineTerminator, VORNLineTerminator);
    // The line was created with a "\r\n" prefix; clearing it keeps the numbers on the same line as
    // the word: "REM SCALE 300,300". The units are not written.
    line->setPrefix("");
    line->parameters() = {formatInt(vertResolution_), formatInt(horzResolution_)};
    return cmd.description();
}

// The builders come through here as well, so this one check covers them. Ownership is shared with
// the caller and no copy is made.
void VornForm::addVornObject(std::shared_ptr<ILabelObject> object) {
    if (!object) throw Exception("InvalidArgument", "One or more required arguments is null or empty.");
    vornObjects_.push_back(std::move(object));
}

// Skips addVornObject, as the entry made here cannot be null. The content gets no framing or
// checking at this point.
void VornForm::rawContent(const std::string& content) {
    vornObjects_.push_back(std::make_shared<RawText>(VORNLineTerminator + content + VORNLineTerminator));
}

void VornForm::scaleWithUnits(long units, std::int32_t horzRes, std::int32_t vertRes) {
    addVornObject(std::make_shared<Scale>(units, horzRes, vertRes));
}

void VornForm::boxWithLineThickness(std::int32_t lineThickness, std::int32_t startRow, std::int32_t startCol,
                                    std::int32_t endRow, std::int32_t endCol) {
    addVornObject(std::make_shared<Box>(lineThickness, startRow, startCol, endRow, endCol));
}

void VornForm::lineWithLineThickness(std::int32_t lineThickness, std::int32_t startRow, std::int32_t startCol,
                                     std::int32_t endRow, std::int32_t endCol) {
    addVornObject(std::make_shared<Line>(lineThickness, startRow, startCol, endRow, endCol));
}

void VornForm::textWithStartRow(std::int32_t startRow, std::int32_t startCol, std::int32_t vertExpand,
                                std::int32_t horzExpand, const std::string& data) {
    addVornObject(std::make_shared<Alphanumeric>(startRow, startCol, vertExpand, horzExpand, data));
}

void VornForm::barcode1DWithType(long type, std::int32_t startRow, std::int32_t startCol,
                                 const std::string& bcdData) {
    addVornObject(std::make_shared<Barcode1D>(type, startRow, startCol, bcdData));
}

void VornForm::barcode1DWithSetup(const Barcode1DProperties& setup, std::int32_t startRow, std::int32_t startCol,
                                  const std::string& bcdData) {
    addVornObject(std::make_shared<Barcode1D>(setup, startRow, startCol, bcdData));
}

void VornForm::barcode2DWithType(long type, std::int32_t startRow, std::int32_t startCol,
                                 const std::string& bcdData) {
    addVornObject(std::make_shared<Barcode2D>(type, startRow, startCol, bcdData));
}

void VornForm::barcode2DWithSetup(const Barcode2DProperties& setup, std::int32_t startRow, std::int32_t startCol,
                                  const std::string& bcdData) {
    addVornObject(std::make_shared<Barcode2D>(setup, startRow, startCol, bcdData));
}

void VornForm::rfidWriteWithProps(std::shared_ptr<RfidWriteProperties> props,
                                  std::shared_ptr<RfidWriteBitField> bitField) {
    addVornObject(std::make_shared<RfidWrite>(std::move(props), std::move(bitField)));
}

void VornForm::rfidWriteWithMemBank(long memBank, long dataFormat, std::int32_t bitCount, const std::string& data) {
    addVornObject(std::make_shared<RfidWrite>(memBank, dataFormat, bitCount, data));
}

void VornForm::rfidVerifyWithProps(std::shared_ptr<RfidReadProperties> props,
                                   std::shared_ptr<RfidReadBitField> readBitField) {
    // Without a field there is no format to report: the verification then refuses to render.
    auto verify = std::make_shared<Verify>();
    // Both values are taken from readBitField before it is moved into the RfidRead below; after
    // the move the pointer would be empty. That is why the verification is filled first although
    // it is added second.
    verify->setFieldTag(readBitField ? readBitField->fieldTag() : "");
    verify->setReportFormat(readBitField ? readBitField->dataFormat() : 0);
    addVornObject(std::make_shared<RfidRead>(std::move(props), std::move(readBitField)));
    addVornObject(verify);
}

std::string VornForm::getAsString() const {
    // Checked before any text is built, because the name goes unquoted into both REM lines.
    const std::string name = checkVornField("Name", name_);
    const std::string eol = VORNLineTerminator;
    const auto font = VORN::builtInFontSizeForFontName(kHeaderFont);
    // A single read, so the opening and closing characters around the font name match even if the
    // atomic changes in between.
    const char frame = VORNDataFrameChar;
    std::string out;
    out += "REM " + name + " FORM BEGIN" + eol;
    out += "CLS" + eol;
    // The default resolution is looked up at each rendering, whereas a Label's Scale takes it
    // once, at construction.
    out += "DPI = " + formatInt(defaultDpi()) + eol;
    out += std::string("FONT$ = ") + frame + kHeaderFont + frame + eol;
    // Element 0 of the font size goes to FH and element 1 to FV, so the order matters.
    out += "FH = " + formatInt(font[0]) + eol;
    out += "FV = " + formatInt(font[1]) + eol;
    for (const auto& object : vornObjects_) {
        // addVornObject refuses null, but setVornObjects and the mutable vornObjects() can bring
        // one in; it is skipped here.
        if (object) out += object->description();
    }
    out += "PRINT 1" + eol;
    out += "REM " + name + " FORM END" + eol;
    return out;
}

Label::Label(std::string name)
    : form_(std::make_shared<VornForm>(std::move(name))),
      scale_(std::make_shared<Scale>(0, defaultDpi(), defaultDpi())) {
    // Needs form_ to be in place already, as addObject forwards to it. Label and form then hold
    // the same Scale, so a change made through scale() appears in the output, but a form supplied
    // later through setForm does not receive this entry.
    addObject(scale_);
}

}  // namespace tarnkit
