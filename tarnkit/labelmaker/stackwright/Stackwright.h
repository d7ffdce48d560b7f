#pragma once
// Stackwright: the library's own PDF417 encoder. Encodes a text (in an ISO-8859 character set) or
// bytes into data codewords, chooses the error-correction level, sizes the symbol and draws its
// module matrix and a black-and-white pixel image. Not thread-safe: one thread per object.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarnkit/labelmaker/stackwright/StackwrightCore.h"
#include "tarnkit/labelmaker/stackwright/StackwrightTypes.h"
#include "tarnkit/support/Bytes.h"

namespace tarnkit {

class Stackwright {
public:
    Stackwright() = default;

    static std::string versionNumber();

    // --- Checked setters: "InvalidArgument" with the setting's reason, nothing stored then.
    void SetEncodingControl(std::int64_t value);
    void SetEncodingControl(EncodingControl value) { SetEncodingControl(static_cast<std::int64_t>(value)); }
    void SetErrorCorrection(std::int64_t value);
    void SetErrorCorrection(ErrorCorrectionLevel value) { SetErrorCorrection(static_cast<std::int64_t>(value)); }
    void SetNarrowBarWidth(std::int32_t value);
    void SetRowHeight(std::int32_t value);
    void SetQuietZone(std::int32_t value);
    void SetDefaultDataColumns(std::int32_t value);
    void SetGlobalLabelIDCharacterSet(const std::optional<std::string>& name);
    void SetGlobalLabelIDUserDefined(std::int32_t value);
    void SetGlobalLabelIDGeneralPurpose(std::int32_t value);

    // --- Settings: getters and unchecked setters.
    EncodingControl encodingControl() const { return s_.encodingControl; }
    void setEncodingControl(EncodingControl v) { s_.encodingControl = v; }
    ErrorCorrectionLevel errorCorrection() const { return s_.errorCorrection; }
    void setErrorCorrection(ErrorCorrectionLevel v) { s_.errorCorrection = v; }
    std::int32_t narrowBarWidth() const { return s_.narrowBarWidth; }
    void setNarrowBarWidth(std::int32_t v) { s_.narrowBarWidth = v; }
    std::int32_t rowHeight() const { return s_.rowHeight; }
    void setRowHeight(std::int32_t v) { s_.rowHeight = v; }
    std::int32_t quietZone() const { return s_.quietZone; }
    void setQuietZone(std::int32_t v) { s_.quietZone = v; }
    std::int32_t defaultDataColumns() const { return s_.defaultDataColumns; }
    void setDefaultDataColumns(std::int32_t v) { s_.defaultDataColumns = v; }
    const std::optional<std::string>& globalLabelIDCharacterSet() const { return s_.globalLabelIDCharacterSet; }
    void setGlobalLabelIDCharacterSet(std::optional<std::string> v) { s_.globalLabelIDCharacterSet = std::move(v); }
    std::int32_t globalLabelIDUserDefined() const { return s_.globalLabelIDUserDefined; }
    void setGlobalLabelIDUserDefined(std::int32_t v) { s_.globalLabelIDUserDefined = v; }
    std::int32_t globalLabelIDGeneralPurpose() const { return s_.globalLabelIDGeneralPurpose; }
    void setGlobalLabelIDGeneralPurpose(std::int32_t v) { s_.globalLabelIDGeneralPurpose = v; }

    // --- Working state: getters and unchecked setters.
    const std::optional<std::string>& barcodeStringData() const { return s_.barcodeStringData; }
    void setBarcodeStringData(std::optional<std::string> v) { s_.barcodeStringData = std::move(v); }
    const std::shared_ptr<const Bytes>& barcodeBinaryData() const { return s_.barcodeBinaryData; }
    void setBarcodeBinaryData(std::shared_ptr<const Bytes> v) { s_.barcodeBinaryData = std::move(v); }
    std::int32_t barcodeDataPos() const { return s_.barcodeDataPos; }
    void setBarcodeDataPos(std::int32_t v) { s_.barcodeDataPos = v; }
    std::int32_t barcodeDataLength() const { return s_.barcodeDataLength; }
    void setBarcodeDataLength(std::int32_t v) { s_.barcodeDataLength = v; }
    const std::vector<std::int32_t>& dataCodewords() const { return s_.dataCodewords; }
    void setDataCodewords(std::vector<std::int32_t> v) { s_.dataCodewords = std::move(v); }
    EncodingMode encodingMode() const { return s_.encodingMode; }
    void setEncodingMode(EncodingMode v) { s_.encodingMode = v; }
    TextEncodingMode textEncodingMode() const { return s_.textEncodingMode; }
    void setTextEncodingMode(TextEncodingMode v) { s_.textEncodingMode = v; }
    ErrorCorrectionLevel errorCorrectionLevel() const { return s_.errorCorrectionLevel; }
    void setErrorCorrectionLevel(ErrorCorrectionLevel v) { s_.errorCorrectionLevel = v; }
    std::int32_t errorCorrectionLength() const { return s_.errorCorrectionLength; }
    void setErrorCorrectionLength(std::int32_t v) { s_.errorCorrectionLength = v; }
    std::int32_t dataRows() const { return s_.dataRows; }
    void setDataRows(std::int32_t v) { s_.dataRows = v; }
    std::int32_t dataColumns() const { return s_.dataColumns; }
    void setDataColumns(std::int32_t v) { s_.dataColumns = v; }
    std::int32_t barColumns() const { return s_.barColumns; }
    void setBarColumns(std::int32_t v) { s_.barColumns = v; }
    std::int32_t imageWidth() const { return s_.imageWidth; }
    void setImageWidth(std::int32_t v) { s_.imageWidth = v; }
    std::int32_t imageHeight() const { return s_.imageHeight; }
    void setImageHeight(std::int32_t v) { s_.imageHeight = v; }
    // The module matrix, or null when none is built.
    const ModuleMatrix* pdf417BarcodeMatrix() const { return s_.matrix ? &*s_.matrix : nullptr; }
    void setPdf417BarcodeMatrix(std::optional<ModuleMatrix> v) { s_.matrix = std::move(v); }
    const std::vector<std::int32_t>& errCorrCodewords() const { return s_.errCorrCodewords; }
    void setErrCorrCodewords(std::vector<std::int32_t> v) { s_.errCorrCodewords = std::move(v); }

    // --- Encoding.
    void encodeWithStringData(const std::optional<std::string>& text);
    void encodeWithBinaryData(std::shared_ptr<const Bytes> data);
    void encodeWithBinaryData(const Bytes& data) { encodeWithBinaryData(std::make_shared<const Bytes>(data)); }
    void dataEncoding() { stackwright::dataEncoding(s_); }
    std::int32_t countDigits() const { return stackwright::countDigits(s_); }
    std::int32_t countText() const { return stackwright::countText(s_); }
    std::int32_t countBytes() const { return stackwright::countBytes(s_); }
    std::int32_t countPunctuationWithCurrentTextCount(std::int32_t remaining) const {
        return stackwright::countPunctuation(s_, remaining);
    }
    void encodeNumericSegment(std::int32_t count) { stackwright::encodeNumericSegment(s_, count); }
    void encodeTextSegment(std::int32_t count) { stackwright::encodeTextSegment(s_, count); }
    void encodeByteSegment(std::int32_t count) { stackwright::encodeByteSegment(s_, count); }

    // --- Error correction and size.
    std::int32_t totalLength() const { return stackwright::totalLength(s_); }
    void SetErrorCorrectionLevel() { stackwright::setErrorCorrectionLevel(s_); }
    std::int32_t aspect1to2Column() const { return stackwright::aspect1to2Column(s_); }
    bool widthToHeightRatio(double ratio) { return stackwright::widthToHeightRatio(s_, ratio, kRules); }
    void SetDataColumns(std::int32_t columns) { stackwright::setDataColumns(s_, columns); }
    void SetDataRows(std::int32_t rows) { stackwright::setDataRows(s_, rows); }
    void SetDataRowsAndColumnsWithDataRows(std::int32_t rows, std::int32_t dataColumns) {
        stackwright::setDataRowsAndColumns(s_, rows, dataColumns);
    }
    void SetImageWidthAndHeight() { stackwright::setImageWidthAndHeight(s_); }

    // --- Matrix and pixels.
    const ModuleMatrix& createBarcodeMatrix() { return stackwright::createBarcodeMatrix(s_); }
    PixelImage convertBarcodeMatrixToPixels() { return stackwright::convertBarcodeMatrixToPixels(s_); }
    // Writes the error-correction codewords after the grid's data codewords (their count is grid[0]);
    // the count argument is not used.
    void calculateErrorCorrection(std::vector<std::int32_t>& grid, std::int32_t length) const;
    void codewordToModules(std::int32_t row, std::int32_t col, std::int32_t codeword, ModuleMatrix& matrix) const {
        stackwright::codewordToModules(row, col, codeword, matrix);
    }

    // The whole state, for code that drives the steps itself.
    const stackwright::EncoderState& state() const { return s_; }

private:
    static constexpr stackwright::Rules kRules{};
    stackwright::EncoderState s_;
};

}  // namespace tarnkit
