// Symbol size, module matrix and pixel image.

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tarnkit/labelmaker/stackwright/StackwrightCore.h"
#include "tarnkit/labelmaker/stackwright/StackwrightTables.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit::stackwright {
namespace {

using Modules8 = std::array<std::uint8_t, 8>;


// Eight modules (1 = bar) per byte value, the most significant bit first.
constexpr std::array<Modules8, 256> kByteModules = [] {
    std::array<Modules8, 256> table{};
    for (std::size_t v = 0; v < 256; ++v)
        for (std::size_t i = 0; i < 8; ++i) table[v][i] = static_cast<std::uint8_t>((v >> (7 - i)) & 1);
    return table;
}();

// Both arrays start with a bar. The start pattern has the 17 modules of a symbol character, the
// stop pattern has 18 because it ends in an extra bar.
constexpr std::array<std::uint8_t, 17> kStart = {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0};
constexpr std::array<std::uint8_t, 18> kStop = {1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1};

// Modules 1..16 of a symbol character (the pattern's 15 bits, then the closing space) as two
// words of eight module bytes in memory order.
struct CharacterModules {
    std::uint64_t first, second;
};

// The row picks the cluster, so the same codeword looks different in three successive rows. Module
// 0 is a bar in every character and is left to the callers. The upper eight pattern bits fill the
// first word; the lower seven, shifted left by one, fill the second and leave its last module as
// the closing space. The codeword is used as an index unchecked, so callers must keep it within 0
// to 928.
CharacterModules characterModules(std::int32_t row, std::int32_t codeword) {
    const std::uint32_t bits = kSymbolPatterns[static_cast<std::size_t>(row % 3)][static_cast<std::size_t>(codeword)];
    CharacterModules modules;
    std::memcpy(&modules.first, kByteModules[bits >> 7].data(), 8);
    std::memcpy(&modules.second, kByteModules[(bits << 1) & 0xFF].data(), 8);
    return modules;
}

// Writes one symbol character over 17 modules.
void drawCodeword(std::uint8_t* at, std::int32_t row, std::int32_t codeword) {
    const CharacterModules modules = characterModules(row, codeword);
    at[0] = 1;
    std::memcpy(at + 1, &modules.first, 8);
    std::memcpy(at + 9, &modules.second, 8);
}

// Adds the bars of one symbol character; spaces are left as they are.
void putCodeword(std::uint8_t* at, std::int32_t row, std::int32_t codeword) {
    const CharacterModules modules = characterModules(row, codeword);
    std::uint64_t first, second;
    std::memcpy(&first, at + 1, 8);
    std::memcpy(&second, at + 9, 8);
    // Modules are 0 or 1, so a bitwise OR merges all eight at once and a bar already in the matrix
    // survives.
    first |= modules.first;
    second |= modules.second;
    at[0] = 1;
    std::memcpy(at + 1, &first, 8);
    std::memcpy(at + 9, &second, 8);
}

// Clamps to the nearest 32-bit limit instead of wrapping, so an oversized count stays large and
// still fails the size comparisons made later.
std::int32_t saturate(std::int64_t v) {
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// In 64 bits: a caller's row or column count may be as large as the type allows.
std::int32_t ceilDiv(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>((static_cast<std::int64_t>(a) + b - 1) / b);
}

// Writes each module n times from `to` on; may write zeros in the 8 bytes after the last.
void widenModules(const std::uint8_t* modules, std::int32_t count, std::int64_t n, std::uint8_t* to) {
#if defined(__SSE2__)
    if (n == 2 && count >= 16) {  // the initial width: sixteen modules at a time
        auto widen16 = [&](std::int32_t x) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(modules + x));
            // Interleaving a vector with itself doubles every byte: the low half yields the first
            // sixteen pixels, the high half the next sixteen.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * x), _mm_unpacklo_epi8(v, v));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * x + 16), _mm_unpackhi_epi8(v, v));
        };
        for (std::int32_t x = 0; x + 16 <= count; x += 16) widen16(x);
        // With 86 modules the loop ends at 80 and this call redoes 70 to 85. The overlap writes
        // the same values again, and the branch needs at least sixteen modules so that the start
        // is not negative.
        widen16(count - 16);  // the last sixteen again, so no module is left over
        return;
    }
#endif
    if (n == 1) {
        std::memcpy(to, modules, static_cast<std::size_t>(count));
    } else if (n <= 8) {
        for (std::int32_t x = 0; x < count; ++x, to += n) {
            // The multiplication copies the module into all eight bytes. Only n of them count,
            // because the next run starts n bytes further on and overwrites the rest.
            const std::uint64_t run = modules[x] * std::uint64_t{0x0101010101010101};
            std::memcpy(to, &run, 8);
        }
        // The stop pattern ends in a bar, so without this the last run would leave dark pixels to
        // the right of the symbol.
        std::memset(to, 0, 8);  // the last run's overhang
    } else {
        for (std::int32_t x = 0; x < count; ++x, to += n) std::memset(to, modules[x], static_cast<std::size_t>(n));
    }
}

}  // namespace

// Returns the fewest rows that hold total codewords in the given columns, or 0 when that grid
// breaks a limit, so callers can use the result as a yes or no. For 100 codewords and 7 columns it
// gives 15 rows, which leaves 5 slots for pads.
std::int32_t rowsForColumns(std::int32_t total, std::int32_t columns, const Limits& limits) {
    if (columns < limits.columnsMin || columns > limits.columnsMax || columns < 1) return 0;
    const std::int32_t rows = ceilDiv(total, columns);
    if (rows < limits.rowsMin || rows > limits.rowsMax || std::int64_t{rows} * columns > kMaxSymbolCodewords) return 0;
    return rows;
}

// Counts data and error-correction codewords but no pads, so it is the smallest number of slots a
// grid may have.
std::int32_t totalLength(const EncoderState& s) {
    return saturate(static_cast<std::int64_t>(s.dataCodewords.size()) + s.errorCorrectionLength);
}

// Starts from the default column count and derives the rows. If there are too many rows, they are
// held at the limit and the columns grow instead. The two later corrections deal with grids that
// are too low and with grids whose rounding pushes them past the codeword limit.
SymbolSize automaticSize(const EncoderState& s, const Limits& limits) {
    const std::int32_t total = totalLength(s);
    // Beyond 928 codewords no symbol holds the data (nor its length value).
    if (total > kMaxSymbolCodewords) throw Exception("ApplicationException", "PDF417 barcode data overflow");
    std::int32_t columns = s.defaultDataColumns;
    if (columns < kDataColumnsMin || columns > kDataColumnsMax)
        refuse("PDF417 Default data columns must be 1 to 30. Default is three.");
    std::int32_t rows = ceilDiv(total, columns);
    if (rows > limits.rowsMax) {
        rows = limits.rowsMax;
        // A row limit below one would otherwise become a zero divisor in the next step.
        if (rows < 1) throw Exception("ApplicationException", "PDF417 barcode data overflow");
        columns = ceilDiv(total, rows);
        if (columns > limits.columnsMax) throw Exception("ApplicationException", "PDF417 barcode data overflow");
    }
    if (rows < kDataRowsMin) rows = kDataRowsMin;  // readers need three rows; pads fill them
    if (std::int64_t{rows} * columns > kMaxSymbolCodewords) {
        // The padded grid would pass 928: take the nearest column count whose grid stays within.
        std::int32_t found = 0;
        // Searches outwards from the current column count, trying the wider grid first at each
        // distance. For 928 codewords in 30 columns, 31 rows would make 930 slots; 31 columns also
        // give 930, while 29 columns give 32 rows and exactly 928.
        for (std::int32_t delta = 1; delta < kDataColumnsMax && !found; ++delta) {
            if (rowsForColumns(total, columns + delta, limits)) found = columns + delta;
            else if (rowsForColumns(total, columns - delta, limits)) found = columns - delta;
        }
        if (!found) throw Exception("ApplicationException", "PDF417 barcode data overflow");
        columns = found;
        rows = rowsForColumns(total, found, limits);
    }
    return {rows, columns};
}

void sizeAutomatically(EncoderState& s) {
    const SymbolSize size = automaticSize(s);
    setDataRowsAndColumns(s, size.rows, size.columns);
}

// The thresholds rise, and the position of the first one that is not below the total gives the
// column count. A total of 100 passes 71, stops at 102 and gets 6 columns.
std::int32_t aspect1to2ColumnFor(std::int64_t total) {
    static constexpr std::int32_t kThresholds[] = {3,   11,  26,  45,  71,  102, 139, 181, 230, 283,
                                                   343, 408, 479, 555, 638, 725, 819, 918, 925};
    for (std::int32_t i = 0; i < 19; ++i)
        if (total <= kThresholds[i]) return i + 1;
    return 1;
}

std::int32_t aspect1to2Column(const EncoderState& s) { return aspect1to2ColumnFor(totalLength(s)); }

// Sets image width equal to ratio times image height, with rows taken as total / columns, and
// multiplies by columns to get a quadratic whose positive root is the column count. With 17
// modules, n = 2, h = 6, q = 4, total = 100 and ratio = 2, a is 34, b is 130 and c is 1200. The
// root is about 4.33, so 4 columns and 25 rows result. Rounding makes the final ratio approximate.
std::optional<SymbolSize> ratioSize(const EncoderState& s, double ratio, const Rules& rules, const Limits& limits) {
    const double n = s.narrowBarWidth, h = s.rowHeight, q = s.quietZone, total = totalLength(s);
    const double modules = limits.modules;
    const double a = modules * n;
    const double b = (4 * modules + 1) * n - (ratio - 1) * 2 * q;
    const double c = h * total * ratio;
    const double root = (std::sqrt(b * b + 4 * a * c) - b) / (2 * a);
    // A negative discriminant or a zero bar width can give NaN, which would slip through every
    // comparison in the range test below.
    if (!std::isfinite(root)) return std::nullopt;
    // The two rules differ only at exact halves: under the default rounding mode 4.5 becomes 4
    // with nearbyint and 5 with round.
    const double rounded = rules.ratioRoundsHalfToEven ? std::nearbyint(root) : std::round(root);
    // The range is tested while the value is still a double, since converting one that does not
    // fit 32 bits is undefined.
    if (rounded < limits.columnsMin || rounded > limits.columnsMax || rounded < 1 || rounded > kMaxSymbolCodewords)
        return std::nullopt;
    const auto columns = static_cast<std::int32_t>(rounded);
    const std::int32_t rows = rowsForColumns(totalLength(s), columns, limits);
    if (!rows) return std::nullopt;
    return SymbolSize{rows, columns};
}

// False means that no size was applied: either no grid meets the ratio within the limits, or the
// setter threw, which it does before it changes the state.
bool widthToHeightRatio(EncoderState& s, double ratio, const Rules& rules) {
    const auto size = ratioSize(s, ratio, rules);
    if (!size) return false;
    try {
        setDataRowsAndColumns(s, size->rows, size->columns);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void setDataColumns(EncoderState& s, std::int32_t columns) {
    const std::int32_t rows = rowsForColumns(totalLength(s), columns);
    // A column count that cannot hold the data is ignored without an error, and the current size
    // stays.
    if (!rows) return;
    setDataRowsAndColumns(s, rows, columns);
    // Needed for an unchanged size, where the call above returns early and would keep the old
    // matrix.
    s.matrix.reset();
}

void setDataRows(EncoderState& s, std::int32_t rows) {
    // No reader decodes a symbol of one or two rows.
    if (rows < kDataRowsMin) refuse("PDF417 Data rows must be three or more.");
    // Rounding the columns up guarantees enough slots. Upper limits are not tested here but when
    // the matrix is drawn.
    setDataRowsAndColumns(s, rows, ceilDiv(totalLength(s), rows));
}

void setDataRowsAndColumns(EncoderState& s, std::int32_t rows, std::int32_t columns) {
    if (rows < 0 || columns < 0 || static_cast<std::int64_t>(rows) * columns < totalLength(s))
        refuse("PDF417 Data rows and columns must hold every codeword.");
    // An unchanged size keeps both the drawn matrix and the image size. After a change of bar
    // width, row height or quiet zone, setImageWidthAndHeight has to be called separately.
    if (columns == s.dataColumns && rows == s.dataRows) return;
    s.dataRows = rows;
    s.dataColumns = columns;
    s.matrix.reset();
    setImageWidthAndHeight(s);
}

void setImageWidthAndHeight(EncoderState& s) {
    // The fixed 69 modules are the start pattern (17), two row indicators (34) and the stop
    // pattern (18). Three columns give 120 modules, or 248 pixels with a bar width of 2 and a
    // quiet zone of 4.
    const std::int64_t bars = 17 * static_cast<std::int64_t>(s.dataColumns) + 69;
    s.barColumns = saturate(bars);
    s.imageWidth = saturate(bars * s.narrowBarWidth + 2 * static_cast<std::int64_t>(s.quietZone));
    s.imageHeight = saturate(static_cast<std::int64_t>(s.dataRows) * s.rowHeight +
                             2 * static_cast<std::int64_t>(s.quietZone));
}

// Three facts, namely row count, level and column count, rotate through each group of three rows,
// in a different order on the left and the right. For r = 4 in 10 rows of 3 columns at level 2,
// base is 30, left is 30 + 6 + 0 = 36 and right is 30 + 3 = 33. Within the permitted sizes no
// value passes 899, so each is a valid codeword.
RowIndicators rowIndicators(std::int32_t r, std::int32_t rows, std::int32_t columns, std::int32_t level) {
    const std::int32_t base = 30 * (r / 3);
    switch (r % 3) {
        case 0: return {base + (rows - 1) / 3, base + columns - 1};
        case 1: return {base + 3 * level + (rows - 1) % 3, base + (rows - 1) / 3};
        default: return {base + columns - 1, base + 3 * level + (rows - 1) % 3};
    }
}

// Checks the whole state before drawing, so a refusal leaves an earlier matrix in place. The
// returned reference points into the state and ends with the next reset or replacement of the
// matrix.
const ModuleMatrix& createBarcodeMatrix(EncoderState& s) {
    if (s.dataCodewords.empty()) refuse("PDF417 No data has been encoded.");
    const auto level = static_cast<std::int64_t>(s.errorCorrectionLevel);
    // An automatic level has to be replaced by a fixed one before this point. The range tests come
    // first so that the shift is evaluated only for 0 to 8.
    if (level < 0 || level > 8 || s.errorCorrectionLength != (1 << (level + 1)))
        refuse("PDF417 Error correction level must be 0 to 8.");
    const std::int32_t rows = s.dataRows, columns = s.dataColumns;
    if (rows < kDataRowsMin || rows > kDataRowsMax || columns < kDataColumnsMin || columns > kDataColumnsMax ||
        rows * columns > kMaxSymbolCodewords || rows * columns < totalLength(s))
        refuse("PDF417 Symbol size must be 3 to 90 rows of 1 to 30 columns, hold every codeword "
               "and no more than 928.");
    for (std::int32_t cw : s.dataCodewords)
        if (cw < 0 || cw > 928) refuse("PDF417 Codeword must be 0 to 928.");

    // Data codewords, pads, error correction.
    const std::int32_t slots = rows * columns;
    // In 17 rows of 3 columns at level 1, 51 slots less 4 leave 47. With 40 data codewords, 7
    // slots keep the pad value the grid was filled with.
    const std::int32_t dataSlots = slots - s.errorCorrectionLength;
    std::vector<std::int32_t> grid(static_cast<std::size_t>(slots), kPad);
    std::copy(s.dataCodewords.begin(), s.dataCodewords.end(), grid.begin());
    // The first data codeword is only a placeholder for this length, which counts itself, the data
    // and the pads. It must be set before error correction is calculated, because that covers it
    // too.
    grid[0] = dataSlots;
    calculateErrorCorrection(grid, s.errorCorrectionLevel);

    ModuleMatrix m;
    m.rows = rows;
    m.columns = 17 * columns + 69;
    m.modules.resize(static_cast<std::size_t>(m.rows) * m.columns);
    const std::int32_t l = static_cast<std::int32_t>(level);
    for (std::int32_t r = 0; r < rows; ++r) {
        // Every module of the row is written: start, indicators, data, stop.
        std::uint8_t* row = m.row(r);
        const auto [left, right] = rowIndicators(r, rows, columns, l);
        std::memcpy(row, kStart.data(), kStart.size());
        drawCodeword(row + 17, r, left);
        for (std::int32_t c = 0; c < columns; ++c)
            drawCodeword(row + 17 * (c + 2), r, grid[static_cast<std::size_t>(r * columns + c)]);
        // The last 35 modules are the right indicator (17) and the stop pattern (18).
        drawCodeword(row + m.columns - 35, r, right);
        std::memcpy(row + m.columns - 18, kStop.data(), kStop.size());
    }
    s.matrix = std::move(m);
    return *s.matrix;
}

// Here column is a module offset, not a codeword column, and row also selects the cluster.
// Existing bars stay, so drawing over another character merges the two.
void codewordToModules(std::int32_t row, std::int32_t column, std::int32_t codeword, ModuleMatrix& matrix) {
    if (matrix.rows < 0 || matrix.columns < 0 ||
        matrix.modules.size() != static_cast<std::size_t>(matrix.rows) * static_cast<std::size_t>(matrix.columns))
        refuse("PDF417 Module matrix is malformed.");
    // Subtracting 17 from the matrix width, already known not to be negative, avoids the overflow
    // that adding 17 to a huge column could cause.
    if (row < 0 || row >= matrix.rows || column < 0 || column > matrix.columns - 17)
        refuse("PDF417 Codeword position is outside the module matrix.");
    if (codeword < 0 || codeword > 928) refuse("PDF417 Codeword must be 0 to 928.");
    putCodeword(matrix.row(row) + column, row, codeword);
}

PixelImage convertBarcodeMatrixToPixels(EncoderState& s) {
    const std::int64_t n = s.narrowBarWidth, h = s.rowHeight, q = s.quietZone;
    if (n < 1 || h < 1 || q < 0) refuse("PDF417 Narrow bar width and row height must be one or more, the quiet zone not negative.");
    if (!s.matrix) createBarcodeMatrix(s);
    const ModuleMatrix& m = *s.matrix;
    // A matrix given through the setter may not match its own size.
    if (m.rows < 0 || m.columns < 0 ||
        m.modules.size() != static_cast<std::size_t>(m.rows) * static_cast<std::size_t>(m.columns))
        refuse("PDF417 Module matrix is malformed.");
    const std::int64_t width = s.imageWidth, height = s.imageHeight;
    // Width and height are stored separately from the matrix, so they are compared with it here.
    // The test also guarantees that the widened row plus its eight bytes of overhang stays inside
    // the line buffer.
    if (q + m.columns * n > width || q + m.rows * h > height || width * height > (std::int64_t{1} << 31))
        refuse("PDF417 Image size does not hold the symbol.");

    // Each row of modules is widened once into a line of pixels, which is then appended h times:
    // every pixel of the image is written once.
    PixelImage image;
    image.width = static_cast<std::int32_t>(width);
    image.height = static_cast<std::int32_t>(height);
    auto& pixels = image.pixels;
    pixels.reserve(static_cast<std::size_t>(width * height));
    pixels.insert(pixels.end(), static_cast<std::size_t>(q * width), 0);
    // Eight bytes of slack: narrow widths are written eight pixels at a time.
    std::vector<std::uint8_t> line(static_cast<std::size_t>(width) + 8, 0);
    for (std::int32_t r = 0; r < m.rows; ++r) {
        // Starting q pixels in leaves the left quiet zone at zero. The line is reused for every
        // row, which works because each call overwrites all the symbol's pixels.
        widenModules(m.row(r), m.columns, n, line.data() + q);
        for (std::int64_t y = 0; y < h; ++y) pixels.insert(pixels.end(), line.begin(), line.begin() + width);
    }
    // Adds the bottom quiet zone and any spare height as light pixels. With 17 rows, h = 6 and q =
    // 4, 106 lines exist by now and the last 4 are added here.
    pixels.resize(static_cast<std::size_t>(width * height), 0);
    return image;
}

}  // namespace tarnkit::stackwright
