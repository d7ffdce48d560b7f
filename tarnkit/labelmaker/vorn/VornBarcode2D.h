#pragma once
// Vorn 2D symbols: the generic BARCODE command of the form layer (Barcode2D) and the QRCODE,
// DMATRIX and AZTEC writers of the neutral model.
//
// Positions are the start in dots (truncated toward zero); the module size ("cell") is the cell
// size's xdim in dots on its own ruler, rounded half away from zero.
//
// Choices where the printer language leaves a combination open:
// - A rotation other than 1, 2 or 3 is written as unrotated (rotation word "0", start position
//   unshifted), the same as the word the rotation tables give for it.
// - DataMatrix rotated by 1, 2 or 3 without a known size (rows or columns 0) cannot be shifted
//   by the symbol's size: the start position is written unshifted.
// - Aztec data too large for 32 layers has no module count; a rotated Aztec symbol needs it for
//   its position, so that case is refused (InvalidArgument naming [Data]). Unrotated, the
//   printer is left to report it.
//
// Data is framed by VORNDataFrameChar. The printer reads up to the closing quote, so data holding
// the framing quote, CR or LF is refused (InvalidArgument naming [Data]); DataMatrix data can carry
// control characters in the delimiter form of ADataMatrix::ctrlChar.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tarnkit/labelmaker/model/Barcode2D.h"

namespace tarnkit {

// Setup record for Barcode2D.
class Barcode2DProperties {
public:
    // Vorn 2D symbology code (VORN::barcodeType2DToString).
    long type() const { return type_; }
    void setType(long v) { type_ = v; }
    // Vorn rotation code (VORN::rotationToString).
    long rotation() const { return rotation_; }
    void setRotation(long v) { rotation_ = v; }

private:
    long type_ = 0;
    long rotation_ = 0;
};

// "BARCODE \r\ntype,[rotation,]SR,SC,"data"\r\n": row before column.
class Barcode2D : public ILabelObject {
public:
    Barcode2D(long bcdType, std::int32_t SR, std::int32_t SC, std::string data);
    Barcode2D(const Barcode2DProperties& bcdProps, std::int32_t SR, std::int32_t SC, std::string data);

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
    std::int32_t SR_;
    std::int32_t SC_;
    long bcdType_;
    std::string data_;
    long rotation_ = 0;
};

// QRCODE: error-correction letter, cell, automatic or manual encoding, rotation and justification,
// model, mask, data (or the manual segments joined by "!").
class QRBarcode : public AQRBarcode {
public:
    using AQRBarcode::AQRBarcode;

    std::string description() const override;
};

// DMATRIX: position shifted by the symbol size for rotated symbols, cell, rotation, rectangle,
// rows and columns, data.
class DataMatrixBarcode : public ADataMatrix {
public:
    DataMatrixBarcode();
    DataMatrixBarcode(std::shared_ptr<IPoint> start, std::optional<std::string> data);

    std::string description() const override;
};

// AZTEC: position shifted by the symbol size for rotated symbols, rotation, cell, the symbol
// kind (error-correction percentage, layers or rune), data.
class AztecBarcode : public AAztecBarcode {
public:
    using AAztecBarcode::AAztecBarcode;

    std::string description() const override;

    // Modules per side of the smallest symbol (1 to 32 layers) that holds need codewords after
    // the error-correction share; -1 when none does.
    static std::int32_t calculateAztecModuleCount(std::int32_t need, std::int32_t errorCorrectionPercentage);
    // Codeword capacity of a full-range symbol with the given number of layers.
    static std::int32_t calculateTotalCodewordsForLayers(std::int32_t layers);
    // len grown by the error-correction share, truncated.
    static std::int32_t calculateLengthWithECC(std::int32_t length, std::int32_t eccPercentage);
    // Codewords needed for the data of a symbol kind: type 0 with 23 percent plus 3, type 1 with
    // the given percentage (1 to 99, else NSInvalidArgumentException), types 2 to 4 -1.
    static std::int32_t calculateDataLength(const std::string& data, unsigned long formatType,
                                            std::int32_t parameter);
};

}  // namespace tarnkit
