#pragma once
// The PDF417 encoder as step functions over one plain state. The C++ class Stackwright and the
// Python module drive the same steps; Rules holds the few points where their contracts differ.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tarnkit/labelmaker/stackwright/StackwrightTypes.h"
#include "tarnkit/support/Bytes.h"

namespace tarnkit::stackwright {

// Codewords of ISO/IEC 15438 that the encoder writes.
constexpr int kLatchText = 900;
constexpr int kLatchByte = 901;
constexpr int kLatchNumeric = 902;
constexpr int kShiftByte = 913;
constexpr int kLatchByteMultipleOf6 = 924;
constexpr int kGliUserDefined = 925;
constexpr int kGliGeneralPurpose = 926;
constexpr int kGliCharacterSet = 927;
constexpr int kPad = 900;

// Text sub-mode values that are latches and shifts rather than characters.
constexpr int kSubLatchLower = 27;      // from upper or mixed; a shift to upper from lower
constexpr int kSubLatchMixed = 28;      // from upper or lower; a latch to upper from mixed
constexpr int kSubLatchPunct = 25;      // from mixed
constexpr int kSubShiftPunct = 29;      // from upper, lower or mixed; a latch to upper from punct

constexpr int kModulesInCodeword = 17;
constexpr int kDataColumnsMin = 1;
constexpr int kDataColumnsMax = 30;
constexpr int kDataRowsMin = 3;
constexpr int kDataRowsMax = 90;
// A symbol holds at most 928 codewords, error correction included.
constexpr int kMaxSymbolCodewords = 928;
// Above this many digits in a row numeric compaction wins; at this many text bytes text does.
constexpr int kNumericRunMin = 13;
constexpr int kTextRunMin = 5;

// Where the two surfaces of the encoder differ.
struct Rules {
    // Character-set names: the number after "ISO-8859-" must end the name (else anything may follow).
    bool charsetNameEndsAtNumber = false;
    // widthToHeightRatio: halves round to even (else away from zero).
    bool ratioRoundsHalfToEven = false;
    // The text step's punctuation look-ahead: asked while one byte of the segment follows and
    // reading the three bytes after it up to the end of the data (else only inside the segment
    // and while three follow).
    bool punctuationLookaheadPastSegment = false;
};

// The size ranges and the symbol character width the size steps work with.
struct Limits {
    std::int32_t columnsMin = kDataColumnsMin;
    std::int32_t columnsMax = kDataColumnsMax;
    std::int32_t rowsMin = kDataRowsMin;
    std::int32_t rowsMax = kDataRowsMax;
    std::int32_t modules = kModulesInCodeword;
};

struct EncoderState {
    // Settings.
    EncodingControl encodingControl = EncodingControl::AUTO;
    ErrorCorrectionLevel errorCorrection = ErrorCorrectionLevel::AUTO_NORMAL;
    std::int32_t narrowBarWidth = 2;
    std::int32_t rowHeight = 6;
    std::int32_t quietZone = 4;
    std::int32_t defaultDataColumns = 3;
    std::optional<std::string> globalLabelIDCharacterSet;
    std::int32_t globalLabelIDUserDefined = 0;
    std::int32_t globalLabelIDGeneralPurpose = 0;

    // Working state.
    std::optional<std::string> barcodeStringData;
    std::shared_ptr<const Bytes> barcodeBinaryData;
    std::int32_t barcodeDataPos = 0;
    std::int32_t barcodeDataLength = 0;
    std::vector<std::int32_t> dataCodewords;
    EncodingMode encodingMode = EncodingMode::TEXT;
    TextEncodingMode textEncodingMode = TextEncodingMode::UPPER;
    ErrorCorrectionLevel errorCorrectionLevel = ErrorCorrectionLevel::AUTO_NORMAL;
    std::int32_t errorCorrectionLength = 0;
    std::int32_t dataRows = 0;
    std::int32_t dataColumns = 0;
    std::int32_t barColumns = 0;
    std::int32_t imageWidth = 0;
    std::int32_t imageHeight = 0;
    std::optional<ModuleMatrix> matrix;
    std::vector<std::int32_t> errCorrCodewords;  // declared; never filled
};

// --- Settings (checked): each raises "InvalidArgument" with its reason and stores nothing then.
[[noreturn]] void refuse(const char* reason);
void checkedSetEncodingControl(EncoderState& s, std::int64_t value);
void checkedSetErrorCorrection(EncoderState& s, std::int64_t value);
void checkedSetNarrowBarWidth(EncoderState& s, std::int32_t value);
void checkedSetRowHeight(EncoderState& s, std::int32_t value);
void checkedSetQuietZone(EncoderState& s, std::int32_t value);
void checkedSetDefaultDataColumns(EncoderState& s, std::int32_t value);
void checkedSetGlobalLabelIDCharacterSet(EncoderState& s, const std::optional<std::string>& name,
                                         const Rules& rules);
void checkedSetGlobalLabelIDUserDefined(EncoderState& s, std::int32_t value);
void checkedSetGlobalLabelIDGeneralPurpose(EncoderState& s, std::int32_t value);

// --- Character sets.
// The part number n of "ISO-8859-n" when the setter accepts the name (1..9, 13, 15), else nothing.
std::optional<int> charsetPart(const std::string& name, const Rules& rules);
// The ECI assignment number of a character-set name the setter accepted (n + 2).
int charsetEci(const std::string& name);
// Converts UTF-8 text into the named set, strictly; nothing when a character has no place in it,
// the text is not UTF-8 or the name is not exactly "ISO-8859-n" (no name: ISO-8859-1).
std::optional<Bytes> convertToCharset(const std::string& utf8, const std::optional<std::string>& name);

// --- Encoding.
// Text input: checks, converts and encodes (raises as encodeBytes does).
void encodeText(EncoderState& s, const std::optional<std::string>& text);
// Byte input: clears the size, encodes, chooses the level and sizes the symbol automatically.
void encodeBytes(EncoderState& s, std::shared_ptr<const Bytes> data);
void dataEncoding(EncoderState& s);
// The segments of the data after the header codewords (dataEncoding without the header).
void encodeData(EncoderState& s, const Rules& rules = {});
std::int32_t countDigits(const EncoderState& s);
std::int32_t countText(const EncoderState& s);
std::int32_t countBytes(const EncoderState& s);
std::int32_t countPunctuation(const EncoderState& s, std::int32_t remaining);
// Whether the three bytes from `from` on lie in the data and all have punctuation values.
bool punctuationRunAt(const EncoderState& s, std::int32_t from);
// The codeword-0 placeholder, then the character-set and global label identifier codewords.
void writeHeaderCodewords(EncoderState& s);
void encodeNumericSegment(EncoderState& s, std::int32_t count);
// The codewords of `count` digits from the position on, without the latch; the caller has checked
// that they are digits.
void appendNumericGroups(EncoderState& s, std::int32_t count);
// The punctuation look-ahead the text step asks (countPunctuation unless a caller supplies its own).
using PunctuationLookahead = std::function<std::int32_t(const EncoderState&, std::int32_t remaining)>;
void encodeTextSegment(EncoderState& s, std::int32_t count, const PunctuationLookahead& lookahead = {},
                       const Rules& rules = {});
// The sub-mode that `count` text bytes from the position on reach, before any pad; writes nothing.
TextEncodingMode textSubModeReached(const EncoderState& s, std::int32_t count,
                                    const PunctuationLookahead& lookahead = {}, const Rules& rules = {});
void encodeByteSegment(EncoderState& s, std::int32_t count);

// --- Error correction.
void setErrorCorrectionLevel(EncoderState& s);
// Writes the error-correction codewords after the grid[0] data codewords of the grid.
void calculateErrorCorrection(std::span<std::int32_t> grid, ErrorCorrectionLevel level);
// The error-correction codewords of level 0..8 (out holds 2 << level) of any number of data
// codewords, each 0..928.
void errorCorrectionCodewords(std::span<const std::int32_t> data, std::int32_t level, std::span<std::int32_t> out);

// --- Size.
std::int32_t totalLength(const EncoderState& s);
struct SymbolSize {
    std::int32_t rows = 0;
    std::int32_t columns = 0;
};
// The size an encoding takes: default columns, at most 90 rows, at least 3, at most 928 slots.
// Raises "PDF417 barcode data overflow" when no symbol holds the data.
SymbolSize automaticSize(const EncoderState& s, const Limits& limits = {});
void sizeAutomatically(EncoderState& s);
// Rows for `columns` data columns when that gives a readable symbol (1..30 columns, 3..90 rows,
// at most 928 slots), else 0.
std::int32_t rowsForColumns(std::int32_t total, std::int32_t columns, const Limits& limits = {});
std::int32_t aspect1to2Column(const EncoderState& s);
std::int32_t aspect1to2ColumnFor(std::int64_t total);
// The size that gives the image the width-to-height ratio, or nothing when none is readable.
std::optional<SymbolSize> ratioSize(const EncoderState& s, double ratio, const Rules& rules,
                                    const Limits& limits = {});
bool widthToHeightRatio(EncoderState& s, double ratio, const Rules& rules);
void setDataColumns(EncoderState& s, std::int32_t columns);
void setDataRows(EncoderState& s, std::int32_t rows);
void setDataRowsAndColumns(EncoderState& s, std::int32_t rows, std::int32_t columns);
void setImageWidthAndHeight(EncoderState& s);

// --- Matrix and pixels.
// Left and right row indicator codewords of row r of a symbol of `rows` x `columns` at `level`.
struct RowIndicators {
    std::int32_t left = 0;
    std::int32_t right = 0;
};
RowIndicators rowIndicators(std::int32_t r, std::int32_t rows, std::int32_t columns, std::int32_t level);
const ModuleMatrix& createBarcodeMatrix(EncoderState& s);
// Adds the bars of one codeword's symbol character at the module `column` of the row.
void codewordToModules(std::int32_t row, std::int32_t column, std::int32_t codeword, ModuleMatrix& matrix);
PixelImage convertBarcodeMatrixToPixels(EncoderState& s);

}  // namespace tarnkit::stackwright
