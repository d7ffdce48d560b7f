#pragma once
// Vorn 1D barcodes. Barcode1D is one BARCODE command in printer dots; Barcode_1D is the writer of
// the neutral model, one BARCODE command per barcode item.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tarnkit/labelmaker/model/Barcode1D.h"
#include "tarnkit/labelmaker/units/PrintPlane.h"

namespace tarnkit {

// Setup record for Barcode1D.
class Barcode1DProperties {
public:
    bool printHumanReadable() const { return printHumanReadable_; }
    void setPrintHumanReadable(bool v) { printHumanReadable_ = v; }
    // The language cannot place the text on top; a barcode with it set logs a line.
    bool printHumanReadableOnTop() const { return printHumanReadableOnTop_; }
    void setPrintHumanReadableOnTop(bool v) { printHumanReadableOnTop_ = v; }
    // Tenths of an inch; 0 or less writes no height.
    float height() const { return height_; }
    void setHeight(float v) { height_ = v; }
    // Vorn symbology code (VORN::barcodeType1DToString).
    long type() const { return type_; }
    void setType(long v) { type_ = v; }
    // Vorn rotation code (VORN::rotationToString).
    long rotation() const { return rotation_; }
    void setRotation(long v) { rotation_ = v; }
    // Bar-width field written as given, e.g. "3,6"; empty writes nothing.
    const std::string& magnification() const { return magnification_; }
    void setMagnification(std::string v) { magnification_ = std::move(v); }

private:
    bool printHumanReadable_ = false;
    bool printHumanReadableOnTop_ = false;
    float height_ = 0.0f;
    long type_ = 0;
    long rotation_ = 0;
    std::string magnification_;
};

// "BARCODE SC,SR,"type",[INT(h*DPI),]0|2,rotation,[magnification,]"data"".
// The data is framed and refused when it holds the framing quote, CR or LF.
class Barcode1D : public ILabelObject {
public:
    Barcode1D(long bcdType, std::int32_t SR, std::int32_t SC, std::string data);
    Barcode1D(const Barcode1DProperties& bcdProps, std::int32_t SR, std::int32_t SC, std::string data);

    std::string description() const override;

    bool pdf() const { return pdf_; }
    void setPdf(bool v) { pdf_ = v; }
    bool pdfLocTop() const { return pdfLocTop_; }
    void setPdfLocTop(bool v) { pdfLocTop_ = v; }
    std::int32_t SR() const { return SR_; }
    void setSR(std::int32_t v) { SR_ = v; }
    std::int32_t SC() const { return SC_; }
    void setSC(std::int32_t v) { SC_ = v; }
    float height() const { return height_; }
    void setHeight(float v) { height_ = v; }
    const std::string& data() const { return data_; }
    void setData(std::string v) { data_ = std::move(v); }
    long bcdType() const { return bcdType_; }
    void setBcdType(long v) { bcdType_ = v; }
    const std::optional<std::string>& magnification() const { return magnification_; }
    void setMagnification(std::optional<std::string> v) { magnification_ = std::move(v); }
    long rotation() const { return rotation_; }
    void setRotation(long v) { rotation_ = v; }

private:
    bool pdf_ = false;
    bool pdfLocTop_ = false;
    std::int32_t SR_;
    std::int32_t SC_;
    float height_ = -1.0f;
    std::string data_;
    long bcdType_;
    std::optional<std::string> magnification_;
    long rotation_ = 0;
};

// Default bar widths: narrow 3/203 inch, wide 6.3/203 inch, on an inch ruler.
class BarWidths : public ABarWidths {
public:
    BarWidths();
    BarWidths(float narrowBar, float wideBar) : ABarWidths(narrowBar, wideBar) {}

    // "n,w" in dots for the model symbology, fitted to the ratio the symbology allows (a line
    // is logged when the widths do not fit). The widths are the receiver's; barWidths is unused.
    // Symbologies outside 1..8 throw ArgumentException.
    std::string bcdMagnification1DWithType(long type, const PrintPlane& printPlane,
                                           const std::shared_ptr<IBarWidths>& barWidths = nullptr) const;
};

class Barcode_1D : public ABarcode1D {
public:
    // Both give the object new default BarWidths.
    Barcode_1D();
    explicit Barcode_1D(std::shared_ptr<IBarcodeItem> item);

    std::string description() const override;
};

}  // namespace tarnkit
