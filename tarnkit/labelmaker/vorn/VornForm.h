#pragma once
// A Vorn stored form and the label built on it.
//
// The form text is a header (form name, "CLS", the program variables DPI, FONT$, FH, FV), the
// description of every entry in the order added, and a trailer ("PRINT 1", form name). Entries
// are held by shared reference and rendered anew each time. The form name is an unquoted field:
// a name holding CR, LF or a comma is refused when the form is rendered.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tarnkit/labelmaker/model/LabelObject.h"

namespace tarnkit {

class Barcode1DProperties;
class Barcode2DProperties;
class RfidReadBitField;
class RfidReadProperties;
class RfidWriteBitField;
class RfidWriteProperties;

// "REM SCALE vert,horz": the printer resolution the form was laid out for.
class Scale : public ILabelObject {
public:
    // Dots, 300 dpi.
    Scale() : Scale(0, 300, 300) {}
    // Vorn needs equal resolutions: different ones throw InvalidArgumentException.
    Scale(long units, std::int32_t horizontalDPI, std::int32_t verticalDPI);

    std::string description() const override;

    long units() const { return units_; }
    void setUnits(long v) { units_ = v; }
    std::int32_t horzResolution() const { return horzResolution_; }
    void setHorzResolution(std::int32_t v) { horzResolution_ = v; }
    std::int32_t vertResolution() const { return vertResolution_; }
    void setVertResolution(std::int32_t v) { vertResolution_ = v; }

private:
    std::int32_t horzResolution_;
    std::int32_t vertResolution_;
    long units_;
};

using LabelObjectList = std::vector<std::shared_ptr<ILabelObject>>;

class VornForm : public ILabelObject {
public:
    explicit VornForm(std::string name) : name_(std::move(name)) {}

    // Appends the object itself; a null object throws InvalidArgument.
    void addVornObject(std::shared_ptr<ILabelObject> object);
    // Appends "\r\n" + content + "\r\n" as one entry, written as it stands.
    void rawContent(const std::string& content);

    // Builders: each appends one command in printer dots.
    void scaleWithUnits(long units, std::int32_t horzRes, std::int32_t vertRes);
    void boxWithLineThickness(std::int32_t lineThickness, std::int32_t startRow, std::int32_t startCol,
                              std::int32_t endRow, std::int32_t endCol);
    void lineWithLineThickness(std::int32_t lineThickness, std::int32_t startRow, std::int32_t startCol,
                               std::int32_t endRow, std::int32_t endCol);
    void textWithStartRow(std::int32_t startRow, std::int32_t startCol, std::int32_t vertExpand,
                          std::int32_t horzExpand, const std::string& data);
    void barcode1DWithType(long type, std::int32_t startRow, std::int32_t startCol, const std::string& bcdData);
    void barcode1DWithSetup(const Barcode1DProperties& setup, std::int32_t startRow, std::int32_t startCol,
                            const std::string& bcdData);

    void barcode2DWithType(long type, std::int32_t startRow, std::int32_t startCol, const std::string& bcdData);
    void barcode2DWithSetup(const Barcode2DProperties& setup, std::int32_t startRow, std::int32_t startCol,
                            const std::string& bcdData);
    void rfidWriteWithProps(std::shared_ptr<RfidWriteProperties> props, std::shared_ptr<RfidWriteBitField> bitField);
    void rfidWriteWithMemBank(long memBank, long dataFormat, std::int32_t bitCount, const std::string& data);
    // Two entries: the read of the field, then the verification of its tag in its format.
    void rfidVerifyWithProps(std::shared_ptr<RfidReadProperties> props, std::shared_ptr<RfidReadBitField> readBitField);

    std::string getAsString() const;
    std::string description() const override { return getAsString(); }

    LabelObjectList& vornObjects() { return vornObjects_; }
    const LabelObjectList& vornObjects() const { return vornObjects_; }
    void setVornObjects(LabelObjectList objects) { vornObjects_ = std::move(objects); }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

private:
    LabelObjectList vornObjects_;
    std::string name_;
};

// A named Vorn label whose first entry is a Scale at Defaults' printer resolution.
class Label : public IPrintSheet {
public:
    explicit Label(std::string name);

    std::string name() const override { return form_->name(); }
    void setName(const std::string& name) override { form_->setName(name); }
    void SetName(const std::string& name) { setName(name); }
    void addObject(std::shared_ptr<ILabelObject> object) override { form_->addVornObject(std::move(object)); }
    void addRawContent(const std::string& content) override { form_->rawContent(content); }
    std::string description() const override { return form_->description(); }

    const std::shared_ptr<VornForm>& form() const { return form_; }
    void setForm(std::shared_ptr<VornForm> form) { form_ = std::move(form); }
    // The scale created with the label; the form keeps that object even after setScale.
    const std::shared_ptr<Scale>& scale() const { return scale_; }
    void setScale(std::shared_ptr<Scale> scale) { scale_ = std::move(scale); }

private:
    std::shared_ptr<VornForm> form_;
    std::shared_ptr<Scale> scale_;
};

}  // namespace tarnkit
