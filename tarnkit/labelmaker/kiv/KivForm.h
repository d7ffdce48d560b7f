#pragma once
// Kiv forms and labels. A form is created on the printer, filled with objects, executed, and by
// default deleted again; a label is a form whose first object is a KivScale at the default
// resolution:
//
//   KivLabel label("L1");
//   label.addObject(std::make_shared<KivLine>(3, 10, 20, 10, 200));
//   label.description();
//   // "~CREATE;L1;X\r\nSCALE;DOT;300;300\r\nHORZ\r\n3;10;20;200\r\nSTOP\r\n"
//   // "\r\nEND\r\n~EXECUTE;L1\r\n~NORMAL\r\n~DELETE FORM;L1\r\n"
//
// Objects are held by reference and rendered anew by every description. The form's name is
// written as given; a name holding CR, LF or ";" is refused (KivFraming.h).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tarnkit/labelmaker/kiv/KivBarcode1D.h"
#include "tarnkit/labelmaker/kiv/KivBarcode2D.h"
#include "tarnkit/labelmaker/kiv/KivRfid.h"
#include "tarnkit/labelmaker/model/LabelObject.h"

namespace tarnkit {

// SCALE;DOT;<horizontal>;<vertical> for units 0, SCALE;CHAR;<vertical>;<horizontal> otherwise.
class KivScale : public virtual ILabelObject {
public:
    // Dot units at 300 dots per inch both ways.
    KivScale() = default;
    KivScale(long units, std::int32_t horizontalDPI, std::int32_t verticalDPI)
        : horzResolution_(horizontalDPI), vertResolution_(verticalDPI), units_(units) {}

    std::string description() const override;

    std::int32_t horzResolution() const { return horzResolution_; }
    void setHorzResolution(std::int32_t v) { horzResolution_ = v; }
    std::int32_t vertResolution() const { return vertResolution_; }
    void setVertResolution(std::int32_t v) { vertResolution_ = v; }
    // 0 dot units; any other value character units.
    long units() const { return units_; }
    void setUnits(long v) { units_ = v; }

private:
    std::int32_t horzResolution_ = 300;
    std::int32_t vertResolution_ = 300;
    long units_ = 0;
};

using KivObjectList = std::vector<std::shared_ptr<ILabelObject>>;

class KivForm : public virtual ILabelObject {
public:
    explicit KivForm(std::string name) : name_(std::move(name)) {}

    // Appends "\r\n" + content + "\r\n", unchanged.
    void rawContent(const std::string& content);
    void addKivObject(std::shared_ptr<ILabelObject> object) { kivObjects_.push_back(std::move(object)); }
    // A text added as an object is written as it stands.
    void addKivObject(std::string text);

    // Builders: each creates one object from printer dots and appends it.
    void scaleWithUnits(long units, std::int32_t horzRes, std::int32_t vertRes);
    void boxWithLineThickness(std::int32_t LT, std::int32_t startRow, std::int32_t startCol, std::int32_t endRow,
                              std::int32_t endCol);
    void lineWithLineThickness(std::int32_t LT, std::int32_t startRow, std::int32_t startCol, std::int32_t endRow,
                               std::int32_t endCol);
    void textWithStartRow(std::int32_t startRow, std::int32_t startCol, std::int32_t vertExpand,
                          std::int32_t horzExpand, std::string data);
    // A Kiv 1D code 1..11.
    void barcode1DWithType(long type, std::int32_t startRow, std::int32_t startCol, std::string bcdData);
    void barcode1DWithSetup(const KivBarcode1DProperties& setup, std::int32_t startRow, std::int32_t startCol,
                            std::string bcdData);
    // A Kiv 2D code 1..5.
    void barcode2DWithType(long type, std::int32_t startRow, std::int32_t startCol, std::string bcdData);
    void barcode2DWithSetup(const KivBarcode2DProperties& setup, std::int32_t startRow, std::int32_t startCol,
                            std::string bcdData);
    void rfidWriteWithProps(std::shared_ptr<KivRfidWriteProperties> props,
                            std::shared_ptr<KivRfidWriteBitField> bitField);
    void rfidWriteWithMemBank(long memBank, long dataFormat, std::int32_t bitCount, std::string data);
    // Appends a read of the field and a verify that reports it (its tag and format).
    void rfidVerifyWithProps(std::shared_ptr<KivRfidReadProperties> props,
                             std::shared_ptr<KivRfidReadBitField> readBitField);

    // ~CREATE;<name>;X, every object's text, an empty line and END, ~EXECUTE;<name>, ~NORMAL and,
    // when deleteAfterUse, ~DELETE FORM;<name>. Absent objects contribute nothing.
    std::string getAsString() const;
    std::string description() const override { return getAsString(); }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    bool deleteAfterUse() const { return deleteAfterUse_; }
    void setDeleteAfterUse(bool v) { deleteAfterUse_ = v; }
    KivObjectList& kivObjects() { return kivObjects_; }
    const KivObjectList& kivObjects() const { return kivObjects_; }
    void setKivObjects(KivObjectList objects) { kivObjects_ = std::move(objects); }

private:
    bool deleteAfterUse_ = true;
    std::string name_;
    KivObjectList kivObjects_;
};

class KivLabel : public IPrintSheet {
public:
    // A form of that name whose first object is a KivScale in dots at Defaults' printer
    // resolution, truncated to whole dots per inch, as it stands now.
    explicit KivLabel(std::string name);

    void addObject(std::shared_ptr<ILabelObject> object) override { form_->addKivObject(std::move(object)); }
    void addRawContent(const std::string& content) override { form_->rawContent(content); }
    std::string description() const override { return form_->description(); }
    std::string name() const override { return form_->name(); }
    void setName(const std::string& name) override { form_->setName(name); }

    const std::shared_ptr<KivForm>& form() const { return form_; }
    void setForm(std::shared_ptr<KivForm> form) { form_ = std::move(form); }
    // The object that stands first in the form; assigning another one leaves the form alone.
    const std::shared_ptr<KivScale>& scale() const { return scale_; }
    void setScale(std::shared_ptr<KivScale> scale) { scale_ = std::move(scale); }

private:
    std::shared_ptr<KivForm> form_;
    std::shared_ptr<KivScale> scale_;
};

}  // namespace tarnkit
