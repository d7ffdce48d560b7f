#pragma once
// 2D symbols of the language-neutral model: Aztec, DataMatrix, QR and PDF417. The bases hold what
// an application sets and the limits both writers share; the writers produce the command text.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tarnkit/labelmaker/model/LabelObject.h"
#include "tarnkit/labelmaker/model/Settings.h"
#include "tarnkit/labelmaker/units/CellSize.h"

namespace tarnkit {

class IBarcodeItem_2D : public virtual IStartPoint {
public:
    virtual std::optional<std::string> data() const = 0;
    virtual void setData(std::optional<std::string> data) = 0;
};

class IMatrixSymbol : public virtual IBarcodeItem_2D, public virtual IPositionRuler,
                      public virtual IRotation, public virtual ILabelObject {};

class ISquareCell {
public:
    virtual ~ISquareCell() = default;
    virtual std::shared_ptr<ICellSquare> cellSize() const = 0;
    virtual void setCellSize(std::shared_ptr<ICellSquare> cellSize) = 0;
};

class IRectangleCell {
public:
    virtual ~IRectangleCell() = default;
    virtual std::shared_ptr<ICellRect> cellSize() const = 0;
    virtual void setCellSize(std::shared_ptr<ICellRect> cellSize) = 0;
};

class ABarcode2D : public virtual IMatrixSymbol {
public:
    // Defaults' ruler (the shared object), no start, no data, no rotation.
    ABarcode2D();

    // Abstract: the language writers supply it.
    std::string description() const override;

    std::shared_ptr<IRuler> ruler() const override { return ruler_; }
    void setRuler(std::shared_ptr<IRuler> ruler) override { ruler_ = std::move(ruler); }
    std::shared_ptr<IPoint> start() const override { return start_; }
    void setStart(std::shared_ptr<IPoint> start) override { start_ = std::move(start); }
    std::optional<std::string> data() const override { return data_; }
    void setData(std::optional<std::string> data) override { data_ = std::move(data); }
    long rotation() const override { return rotation_; }
    void setRotation(long rotation) override { rotation_ = rotation; }

private:
    std::shared_ptr<IRuler> ruler_;
    std::shared_ptr<IPoint> start_;
    std::optional<std::string> data_;
    long rotation_ = 0;
};

class AAztecBarcode : public ABarcode2D, public virtual ISquareCell {
public:
    AAztecBarcode() : AAztecBarcode(nullptr, std::nullopt) {}
    // Defaults' cell size, type DEFAULT, 1 layer, 23 percent error correction.
    AAztecBarcode(std::shared_ptr<IPoint> start, std::optional<std::string> data);

    // layers below 1 give 1; at most 32, and at most 4 for a compact symbol.
    std::int32_t getLayersWithinRange() const;
    // True for compact and full-range symbols.
    bool hasLayers() const;
    // fixedErrCorrection limited to 1..99.
    std::int32_t getErrCorrectionPercent() const;

    std::shared_ptr<ICellSquare> cellSize() const override { return cellSize_; }
    void setCellSize(std::shared_ptr<ICellSquare> cellSize) override { cellSize_ = std::move(cellSize); }
    unsigned long type() const { return type_; }
    void setType(unsigned long type) { type_ = type; }
    std::int32_t layers() const { return layers_; }
    void setLayers(std::int32_t layers) { layers_ = layers; }
    std::int32_t fixedErrCorrection() const { return fixedErrCorrection_; }
    void setFixedErrCorrection(std::int32_t percent) { fixedErrCorrection_ = percent; }

private:
    std::int32_t layers_ = 1;
    std::int32_t fixedErrCorrection_ = 23;
    std::shared_ptr<ICellSquare> cellSize_;
    unsigned long type_ = 0;
};

class ADataMatrix : public ABarcode2D, public virtual ISquareCell {
public:
    // Delimiter '~', size left to the printer, Defaults' cell size.
    ADataMatrix();
    ADataMatrix(std::shared_ptr<IPoint> start, std::optional<std::string> data);

    // Codes up to 31 as the delimiter and the character c + 64 ("~]" for GS); others as the
    // character itself (UTF-8).
    std::string ctrlChar(std::int32_t c) const;
    // The delimiter followed by "1".
    std::string fnc1() const;

    char ctrlCharDelimiter() const { return ctrlCharDelimiter_; }
    void setCtrlCharDelimiter(char delimiter) { ctrlCharDelimiter_ = delimiter; }
    bool rectangle() const { return rectangle_; }
    void setRectangle(bool rectangle) { rectangle_ = rectangle; }
    std::shared_ptr<ICellSquare> cellSize() const override { return cellSize_; }
    void setCellSize(std::shared_ptr<ICellSquare> cellSize) override { cellSize_ = std::move(cellSize); }
    // Rows, then columns; (0, 0) leaves the size to the printer.
    std::pair<double, double> rowsCols() const { return rowsCols_; }
    void setRowsCols(std::pair<double, double> rowsCols) { rowsCols_ = rowsCols; }

private:
    char ctrlCharDelimiter_ = '~';
    bool rectangle_ = false;
    std::shared_ptr<ICellSquare> cellSize_;
    std::pair<double, double> rowsCols_{0.0, 0.0};
};

// One manually encoded QR segment: an encoding (QRCodeManualEncodingEnum) and its text.
using QRSegment = std::pair<unsigned long, std::string>;
using QRSegmentList = std::vector<QRSegment>;

class AQRBarcode : public ABarcode2D, public virtual ISquareCell {
public:
    // Mask, model and error correction 0, no cell size.
    AQRBarcode() = default;
    // Mask 0, model 2, error correction M, Defaults' cell size.
    AQRBarcode(std::shared_ptr<IPoint> start, std::optional<std::string> data);
    // The same with segments in place of the data (data stays absent).
    AQRBarcode(std::shared_ptr<IPoint> start, QRSegmentList manuallyEncodedData);

    // When set, the writers encode these segments and ignore data.
    const std::optional<QRSegmentList>& dataManuallyEncoded() const { return dataManuallyEncoded_; }
    void setDataManuallyEncoded(std::optional<QRSegmentList> segments) { dataManuallyEncoded_ = std::move(segments); }
    unsigned long mask() const { return mask_; }
    void setMask(unsigned long mask) { mask_ = mask; }
    unsigned long model() const { return model_; }
    void setModel(unsigned long model) { model_ = model; }
    unsigned long errorCorrection() const { return errorCorrection_; }
    void setErrorCorrection(unsigned long level) { errorCorrection_ = level; }
    std::shared_ptr<ICellSquare> cellSize() const override { return cellSize_; }
    void setCellSize(std::shared_ptr<ICellSquare> cellSize) override { cellSize_ = std::move(cellSize); }

private:
    void initSettings();

    std::optional<QRSegmentList> dataManuallyEncoded_;
    unsigned long mask_ = 0;
    unsigned long model_ = 0;
    unsigned long errorCorrection_ = 0;
    std::shared_ptr<ICellSquare> cellSize_;
};

class APdf417 : public ABarcode2D, public virtual IRectangleCell {
public:
    // Defaults' rectangular cell size, error-correction level 2, size left to the encoder.
    APdf417();
    APdf417(std::shared_ptr<IPoint> start, std::optional<std::string> data);

    // v below lo gives lo; v at or above hi gives hi.
    static std::int32_t limitRange(std::int32_t v, std::int32_t minimum, std::int32_t maximum);

    std::int32_t rows() const { return rows_; }
    void setRows(std::int32_t rows) { rows_ = rows; }
    std::int32_t columns() const { return columns_; }
    void setColumns(std::int32_t columns) { columns_ = columns; }
    std::shared_ptr<ICellRect> cellSize() const override { return cellSize_; }
    void setCellSize(std::shared_ptr<ICellRect> cellSize) override { cellSize_ = std::move(cellSize); }
    long errorCorrection() const { return errorCorrection_; }
    void setErrorCorrection(long level) { errorCorrection_ = level; }

private:
    std::int32_t rows_ = 0;
    std::int32_t columns_ = 0;
    std::shared_ptr<ICellRect> cellSize_;
    long errorCorrection_ = 2;
};

}  // namespace tarnkit
