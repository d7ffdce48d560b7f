/*
 * Collects label objects in order and wraps their text in the commands that create, run and delete
 * a form. The builder methods only construct an object and append it; its text is produced when
 * getAsString walks the list, so append order is output order. KivScale writes the resolution
 * line, and KivLabel puts one at the front of a new form. The form keeps shared pointers, so an
 * object changed after it was added is written with its new values.
 */
#include "tarnkit/labelmaker/kiv/KivForm.h"

#include "tarnkit/labelmaker/kiv/KivCmd.h"
#include "tarnkit/labelmaker/kiv/KivConstants.h"
#include "tarnkit/labelmaker/kiv/KivFraming.h"
#include "tarnkit/labelmaker/kiv/KivShapes.h"
#include "tarnkit/labelmaker/kiv/KivText.h"
#include "tarnkit/labelmaker/units/Defaults.h"
#include "tarnkit/support/Numbers.h"

namespace tarnkit {

std::string KivScale::description() const {
    KivCmd cmd(false, "SCALE", "");
    // The reference stays valid after the temporary pointer is gone, because cmd keeps the line in
    // its own list.
    auto& p = cmd.getNewParameterLineWithStartOfLine(";", KIVLineTerminator)->parameters();
    if (units_ == 0) {
        p = {"DOT", formatInt(horzResolution_), formatInt(vertResolution_)};
    } else {
        // Character units take the vertical value first, the opposite of the dot branch:
        // horizontal 10 and vertical 6 give "SCALE;CHAR;6;10".
        p = {"CHAR", formatInt(vertResolution_), formatInt(horzResolution_)};
    }
    return cmd.description();
}

void KivForm::rawContent(const std::string& content) {
    // The leading line end makes the content start on a fresh line whatever the object before it
    // wrote, at the cost of an empty line when that one already ended its own.
    addKivObject(KIVLineTerminator + content + KIVLineTerminator);
}

void KivForm::addKivObject(std::string text) { kivObjects_.push_back(std::make_shared<RawText>(std::move(text))); }

void KivForm::scaleWithUnits(long units, std::int32_t horzRes, std::int32_t vertRes) {
    addKivObject(std::make_shared<KivScale>(units, horzRes, vertRes));
}

void KivForm::boxWithLineThickness(std::int32_t LT, std::int32_t startRow, std::int32_t startCol,
                                   std::int32_t endRow, std::int32_t endCol) {
    addKivObject(std::make_shared<KivBox>(LT, startRow, startCol, endRow, endCol));
}

void KivForm::lineWithLineThickness(std::int32_t LT, std::int32_t startRow, std::int32_t startCol,
                                    std::int32_t endRow, std::int32_t endCol) {
    addKivObject(std::make_shared<KivLine>(LT, startRow, startCol, endRow, endCol));
}

void KivForm::textWithStartRow(std::int32_t startRow, std::int32_t startCol, std::int32_t vertExpand,
                               std::int32_t horzExpand, std::string data) {
    addKivObject(std::make_shared<KivAlphanumeric>(startRow, startCol, vertExpand, horzExpand, std::move(data)));
}

void KivForm::barcode1DWithType(long type, std::int32_t startRow, std::int32_t startCol, std::string bcdData) {
    addKivObject(std::make_shared<KivBarcode1D>(type, startRow, startCol, std::move(bcdData)));
}

void KivForm::barcode1DWithSetup(const KivBarcode1DProperties& setup, std::int32_t startRow, std::int32_t startCol,
                                 std::string bcdData) {
    addKivObject(std::make_shared<KivBarcode1D>(setup, startRow, startCol, std::move(bcdData)));
}

void KivForm::barcode2DWithType(long type, std::int32_t startRow, std::int32_t startCol, std::string bcdData) {
    addKivObject(std::make_shared<KivBarcode2D>(type, startRow, startCol, std::move(bcdData)));
}

void KivForm::barcode2DWithSetup(const KivBarcode2DProperties& setup, std::int32_t startRow, std::int32_t startCol,
                                 std::string bcdData) {
    addKivObject(std::make_shared<KivBarcode2D>(setup, startRow, startCol, std::move(bcdData)));
}

void KivForm::rfidWriteWithProps(std::shared_ptr<KivRfidWriteProperties> props,
                                 std::shared_ptr<KivRfidWriteBitField> bitField) {
    addKivObject(std::make_shared<KivRfidWrite>(std::move(props), std::move(bitField)));
}

void KivForm::rfidWriteWithMemBank(long memBank, long dataFormat, std::int32_t bitCount, std::string data) {
    addKivObject(std::make_shared<KivRfidWrite>(memBank, dataFormat, bitCount, std::move(data)));
}

// The verify copies the tag and format now, so later changes to the bit field reach the read but
// not the verify. A field id below 1 gives "DF1" here, which is also the tag the read assigns to
// its first field, so the two agree. Without a bit field the verify keeps its defaults.
void KivForm::rfidVerifyWithProps(std::shared_ptr<KivRfidReadProperties> props,
                                  std::shared_ptr<KivRfidReadBitField> readBitField) {
    auto verify = std::make_shared<KivVerify>();
    if (readBitField) {
        verify->setFieldTag(readBitField->fieldTag());
        verify->setReportFormat(readBitField->dataFormat());
    }
    // The field is moved away here, so its tag and format must be read before this line. The read
    // is appended first and therefore precedes its verify in the form.
    addKivObject(std::make_shared<KivRfidRead>(std::move(props), std::move(readBitField)));
    addKivObject(std::move(verify));
}

std::string KivForm::getAsString() const {
    const std::string sfcc = KIVDelimeterSFCC;
    const std::string params = KIVDelimeterParams;
    const std::string crlf = KIVLineTerminator;
    // One checked name serves CREATE, EXECUTE and DELETE FORM, so they refer to the same form. A
    // name such as "A;B" throws here, before any text is built; unchecked, it would add a
    // parameter to each of these lines.
    const std::string& name = checkKivField("Name", name_);
    std::string out = sfcc + "CREATE" + params + name + params + "X" + crlf;
    for (const auto& object : kivObjects_) {
        if (object) out += object->description();
    }
    out += crlf + "END" + crlf;
    out += sfcc + "EXECUTE" + params + name + crlf + sfcc + "NORMAL" + crlf;
    // Deletion has to come after EXECUTE, which still needs the form by name.
    if (deleteAfterUse_) out += sfcc + "DELETE FORM" + params + name + crlf;
    return out;
}

KivLabel::KivLabel(std::string name)
    : form_(std::make_shared<KivForm>(std::move(name))),
      scale_(std::make_shared<KivScale>(0, 0, 0)) {
    // The default resolution is read once, so changing Defaults later leaves this label as it is.
    // The zeros given to the scale above are placeholders replaced by the two setters.
    const std::int32_t dpi = saturatingTruncate(Defaults::printerResolution()->dotsPerInch());
    scale_->setHorzResolution(dpi);
    scale_->setVertResolution(dpi);
    // The form and scale_ share one object, so editing it through scale() changes the SCALE line
    // of the next description.
    form_->addKivObject(scale_);
}

}  // namespace tarnkit
