/*
 * Gives the 2D symbols their starting values and limits their settings to usable ranges. Every
 * symbol begins with the ruler set by ABarcode2D; most constructors then add a default cell size,
 * the start and the data. The Aztec limits are applied when a value is asked for, not when it is
 * set, so layers() can differ from getLayersWithinRange().
 */
#include "tarnkit/labelmaker/model/Barcode2D.h"

#include <algorithm>

#include "tarnkit/labelmaker/model/Enumerations.h"
#include "tarnkit/labelmaker/units/Defaults.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit {

namespace {
constexpr std::int32_t kMaxLayers = 32;
constexpr std::int32_t kMaxCompactLayers = 4;

// Encodes one code point by its size: 0xE9 takes the two-byte branch and gives 0xC3 0xA9. A value
// above 0x10FFFF matches no branch and gives an empty string.
std::string utf8(std::uint32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Surrogates are not characters on their own and have no valid UTF-8 form, so they give an
        // empty string.
        if (cp >= 0xD800 && cp <= 0xDFFF) return out;
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0x10FFFF) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}
}  // namespace

ABarcode2D::ABarcode2D() : ruler_(Defaults::ruler()) {}

std::string ABarcode2D::description() const { throw UnrecognisedOperation("ABarcode2D", "description"); }

AAztecBarcode::AAztecBarcode(std::shared_ptr<IPoint> start, std::optional<std::string> data)
    : cellSize_(Defaults::cellSize()) {
    setStart(std::move(start));
    setData(std::move(data));
}

std::int32_t AAztecBarcode::getLayersWithinRange() const {
    if (layers_ < 1) return 1;
    std::int32_t layers = std::min(layers_, kMaxLayers);
    // The compact limit comes after the general one: 40 layers become 32, then 4 if the symbol is
    // compact. The stored layers_ stays 40.
    if (type_ == AztecCodeTypeEnum::COMPACT && layers > kMaxCompactLayers) layers = kMaxCompactLayers;
    return layers;
}

bool AAztecBarcode::hasLayers() const {
    return type_ == AztecCodeTypeEnum::COMPACT || type_ == AztecCodeTypeEnum::FULL;
}

std::int32_t AAztecBarcode::getErrCorrectionPercent() const {
    return std::clamp(fixedErrCorrection_, std::int32_t{1}, std::int32_t{99});
}

ADataMatrix::ADataMatrix() : cellSize_(Defaults::cellSize()) {}

ADataMatrix::ADataMatrix(std::shared_ptr<IPoint> start, std::optional<std::string> data) : ADataMatrix() {
    setStart(std::move(start));
    setData(std::move(data));
}

std::string ADataMatrix::ctrlChar(std::int32_t c) const {
    // The braces make a string of exactly these two characters; with parentheses the first would
    // be taken as a repeat count. For c = 4 the sum is 68, giving "~D" with the default delimiter.
    if (c <= 31) return std::string{ctrlCharDelimiter_, static_cast<char>(c + 64)};
    return utf8(static_cast<std::uint32_t>(c));
}

std::string ADataMatrix::fnc1() const { return std::string{ctrlCharDelimiter_, '1'}; }

// Overwrites all four settings, so it must run before a caller's own choices are stored, as it
// does inside the constructors.
void AQRBarcode::initSettings() {
    mask_ = QRCodeMaskEnum::MASK0;
    model_ = QRCodeModelEnum::MODEL2;
    errorCorrection_ = QRCodeErrorCorrectionEnum::CORRECTION15;
    cellSize_ = Defaults::cellSize();
}

AQRBarcode::AQRBarcode(std::shared_ptr<IPoint> start, std::optional<std::string> data) {
    setStart(std::move(start));
    setData(std::move(data));
    initSettings();
}

// An empty list still counts as set, because the optional then holds a list with no segments.
AQRBarcode::AQRBarcode(std::shared_ptr<IPoint> start, QRSegmentList manuallyEncodedData)
    : dataManuallyEncoded_(std::move(manuallyEncodedData)) {
    setStart(std::move(start));
    initSettings();
}

APdf417::APdf417() : cellSize_(Defaults::cellSizeRect()) {}

APdf417::APdf417(std::shared_ptr<IPoint> start, std::optional<std::string> data) : APdf417() {
    setStart(std::move(start));
    setData(std::move(data));
}

// The minimum is tested first, so it wins if the bounds are crossed: limitRange(5, 10, 3) gives
// 10.
std::int32_t APdf417::limitRange(std::int32_t v, std::int32_t minimum, std::int32_t maximum) {
    if (v < minimum) return minimum;
    if (v >= maximum) return maximum;
    return v;
}

}  // namespace tarnkit
