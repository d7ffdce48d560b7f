#pragma once
// Kiv two-dimensional symbols. KivBarcode2D writes one BARCODE command from a Kiv 2D code and
// printer dots; KivQRBarcode, KivDataMatrixBarcode, KivAztecBarcode and KivPdf417Barcode write
// the model's symbols, converting positions and module sizes from ruler units:
//
//   KivBarcode2D(2, 10, 20, "ABC").description();  // "BARCODE\r\nQRCODE;10;20\r\n*ABC*\r\nSTOP\r\n"
//
// Common to the model writers: the rotation word is written only for the model rotations 1..3
// (any other value, as for every symbol, is unrotated and writes none); a module size is written
// only when the cell size is present and its value is above 0; an absent start is (0, 0) and
// absent data is empty.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tarnkit/labelmaker/model/Barcode2D.h"
#include "tarnkit/labelmaker/model/LabelObject.h"

namespace tarnkit {

class KivBarcode2DProperties {
public:
    // Kiv 2D code 1..5.
    long type() const { return type_; }
    void setType(long v) { type_ = v; }
    // Kiv rotation code.
    long rotation() const { return rotation_; }
    void setRotation(long v) { rotation_ = v; }

private:
    long type_ = 0;
    long rotation_ = 0;
};

class KivBarcode2D : public virtual ILabelObject {
public:
    KivBarcode2D() = default;
    KivBarcode2D(long bcdType, std::int32_t SR, std::int32_t SC, std::string data);
    KivBarcode2D(const KivBarcode2DProperties& bcdProps, std::int32_t SR, std::int32_t SC, std::string data);

    // BARCODE; type word, rotation word when the rotation is not 0, SR, SC; the framed data; STOP.
    std::string description() const override;

    std::int32_t SR() const { return SR_; }
    void setSR(std::int32_t v) { SR_ = v; }
    std::int32_t SC() const { return SC_; }
    void setSC(std::int32_t v) { SC_ = v; }
    long bcdType() const { return bcdType_; }
    void setBcdType(long v) { bcdType_ = v; }
    const std::string& data() const { return data_; }
    void setData(std::string v) { data_ = std::move(v); }
    long rotation() const { return rotation_; }
    void setRotation(long v) { rotation_ = v; }

private:
    std::int32_t SR_ = 0;
    std::int32_t SC_ = 0;
    long bcdType_ = 0;
    std::string data_;
    long rotation_ = 0;
};

// QRCODE; rotation; XD (rounded); T model; E error correction; M mask; I1 for manually encoded
// segments, else I0; SR; SC. Segments are written "N<text>", "A<text>", "B<UTF-8 byte count in
// four digits><text>", "K<text>", joined by ","; another encoding raises "InvalidArgument".
class KivQRBarcode : public AQRBarcode {
public:
    KivQRBarcode(std::shared_ptr<IPoint> start, std::optional<std::string> data)
        : AQRBarcode(std::move(start), std::move(data)) {}
    KivQRBarcode(std::shared_ptr<IPoint> start, QRSegmentList dataManuallyEncoded)
        : AQRBarcode(std::move(start), std::move(dataManuallyEncoded)) {}

    std::string description() const override;
};

// DATAMATRIX; rotation; XD (truncated, not rounded); C columns and R rows when both are set;
// SH2 for a rectangle; ECC200; SR; SC. Kiv has no control-character delimiter: it starts as 0.
class KivDataMatrixBarcode : public ADataMatrix {
public:
    KivDataMatrixBarcode() { setCtrlCharDelimiter(0); }
    KivDataMatrixBarcode(std::shared_ptr<IPoint> start, std::optional<std::string> data)
        : ADataMatrix(std::move(start), std::move(data)) {
        setCtrlCharDelimiter(0);
    }

    std::string description() const override;
};

// AZTEC; rotation; XD (rounded); FORMAT<a>,<b> by type: fixed error correction (percent, 0),
// compact (100, layers), full (101, layers), rune (102, 0), otherwise (0, 0); SR; SC.
class KivAztecBarcode : public AAztecBarcode {
public:
    KivAztecBarcode() = default;
    KivAztecBarcode(std::shared_ptr<IPoint> start, std::optional<std::string> data)
        : AAztecBarcode(std::move(start), std::move(data)) {}

    std::string description() const override;
};

// PDF417; rotation; XD and YD (rounded module width and row height); R rows limited to 3..90 when
// rows is 1 or more, else C columns limited to 1..90 when columns is 1 or more; S error-correction
// level; SR; SC.
class KivPdf417Barcode : public APdf417 {
public:
    KivPdf417Barcode(std::shared_ptr<IPoint> start, std::optional<std::string> data)
        : APdf417(std::move(start), std::move(data)) {}

    std::string description() const override;
};

}  // namespace tarnkit
