#pragma once
// Kiv linear barcodes. KivBarcode1D writes one BARCODE command from a Kiv 1D code and printer
// dots; KivBarcode_1D writes a model 1D object as one KivBarcode1D per barcode item, with the
// magnification taken from its KivBarWidths:
//
//   KivBarcode1D bc(5, 100, 50, "123456789012");  // Kiv code 5: EAN13
//   bc.setMagnification("XRD3:3:4:4:6:6:6:6");
//   bc.setHeight(5.0f);
//   bc.setPdf(true);
//   bc.description();
//   // "BARCODE\r\nEAN13;XRD3:3:4:4:6:6:6:6;H5;100;50\r\n*123456789012*\r\nPDF\r\nSTOP\r\n"

#include <cstdint>
#include <memory>
#include <string>

#include "tarnkit/labelmaker/model/Barcode1D.h"
#include "tarnkit/labelmaker/model/LabelObject.h"
#include "tarnkit/labelmaker/units/PrintPlane.h"

namespace tarnkit {

class KivBarcode1DProperties {
public:
    bool printHumanReadable() const { return printHumanReadable_; }
    void setPrintHumanReadable(bool v) { printHumanReadable_ = v; }
    bool printHumanReadableOnTop() const { return printHumanReadableOnTop_; }
    void setPrintHumanReadableOnTop(bool v) { printHumanReadableOnTop_ = v; }
    // Bar height in tenths of an inch.
    float height() const { return height_; }
    void setHeight(float v) { height_ = v; }
    // Kiv 1D code 1..11.
    long type() const { return type_; }
    void setType(long v) { type_ = v; }
    // Kiv rotation code.
    long rotation() const { return rotation_; }
    void setRotation(long v) { rotation_ = v; }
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

class KivBarcode1D : public virtual ILabelObject {
public:
    KivBarcode1D() = default;
    KivBarcode1D(long bcdType, std::int32_t SR, std::int32_t SC, std::string data);
    KivBarcode1D(const KivBarcode1DProperties& bcdProps, std::int32_t SR, std::int32_t SC, std::string data);

    // BARCODE; type word, rotation word, magnification, H<height>, SR, SC; the framed data; PDF
    // (";A" on top) when the human-readable text is wanted; STOP. An unknown Kiv code writes an
    // empty type word; a magnification holding CR, LF or ";" is refused (KivFraming.h).
    std::string description() const override;

    bool pdf() const { return pdf_; }
    void setPdf(bool v) { pdf_ = v; }
    bool pdfLocTop() const { return pdfLocTop_; }
    void setPdfLocTop(bool v) { pdfLocTop_ = v; }
    // Tenths of an inch, written truncated when above 0.
    float height() const { return height_; }
    void setHeight(float v) { height_ = v; }
    std::int32_t sr() const { return sr_; }
    void setSr(std::int32_t v) { sr_ = v; }
    std::int32_t sc() const { return sc_; }
    void setSc(std::int32_t v) { sc_ = v; }
    const std::string& magnification() const { return magnification_; }
    void setMagnification(std::string v) { magnification_ = std::move(v); }
    long rotation() const { return rotation_; }
    void setRotation(long v) { rotation_ = v; }
    const std::string& data() const { return data_; }
    void setData(std::string v) { data_ = std::move(v); }
    long bcdType() const { return bcdType_; }
    void setBcdType(long v) { bcdType_ = v; }

private:
    bool pdf_ = false;
    bool pdfLocTop_ = false;
    float height_ = -1.0f;
    std::int32_t sr_ = 0;
    std::int32_t sc_ = 0;
    std::string magnification_;
    long rotation_ = 0;
    std::string data_;
    long bcdType_ = 0;
};

// Narrow and wide bar widths for Kiv 1D symbols: 3 and 6.3 dots at 203 dpi, in inches, by default.
class KivBarWidths : public ABarWidths {
public:
    KivBarWidths();
    // No ruler of its own: the barcode's plane decides the unit.
    KivBarWidths(float narrowBar, float wideBar) : ABarWidths(narrowBar, wideBar) {}

    // The XRD magnification for a model 1D type, in dots of the plane's resolution (rounded half
    // up): "n:n:a:a:b:b:w:w" for CODE93, CODE128, EAN13, EAN8 and UPCA, "n:n:w:w" for CODE39,
    // I2OF5 and CODABAR; other types raise "ArgumentException". The last argument is not read.
    std::string bcdMagnification1DWithType(long type, const PrintPlane& printPlane,
                                           const std::shared_ptr<IBarWidths>& barWidths) const;
};

// A model 1D object in Kiv. Its bar widths must be a KivBarWidths: an absent or other kind of
// bar-width object raises "InvalidArgumentException".
class KivBarcode_1D : public ABarcode1D {
public:
    KivBarcode_1D();
    explicit KivBarcode_1D(std::shared_ptr<IBarcodeItem> item);

    // One BARCODE command per item, "" without items. Absent items are skipped.
    std::string description() const override;
};

}  // namespace tarnkit
