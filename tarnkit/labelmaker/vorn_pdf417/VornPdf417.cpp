/*
 * Sizes a PDF417 symbol with a local encoder, then writes one PDF417 command from the result. Cell
 * size and error correction go into the encoder first, because the row and column counts, bar
 * width and row height read back afterwards determine the symbol width and the shift of the start
 * point for each rotation. A column count of 0 is replaced in the object by the one the encoder
 * chose, so rendering can change the object.
 */
#include "tarnkit/labelmaker/vorn_pdf417/VornPdf417.h"

#include <algorithm>
#include <limits>

#include "tarnkit/labelmaker/stackwright/Stackwright.h"
#include "tarnkit/labelmaker/units/PrintPlane.h"
#include "tarnkit/labelmaker/vorn/Translate.h"
#include "tarnkit/labelmaker/vorn/VORN.h"
#include "tarnkit/labelmaker/vorn/VornCmd.h"
#include "tarnkit/labelmaker/vorn/VornFraming.h"
#include "tarnkit/support/Numbers.h"

namespace tarnkit {
namespace {

// One letter and a number ("W2"); appended rather than concatenated, which GCC 12 misreads.
std::string tagged(char letter, long long v) {
    std::string out(1, letter);
    out += formatInt(v);
    return out;
}

// Positions and widths are computed in 64 bits and clamped to the 32-bit range only here:
// 3000000000 is written as 2147483647.
std::string formatSaturated(long long v) {
    constexpr long long lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    return formatInt(v < lo ? lo : v > hi ? hi : v);
}

}  // namespace

std::string Pdf417Barcode::description() const {
    const auto start = PrintPlane(ruler()).toDotsWithScaledPosition(this->start());
    const long long x = saturatingTruncate(start->x()), y = saturatingTruncate(start->y());

    Stackwright encoder;
    encoder.setEncodingControl(EncodingControl::AUTO);
    // The unsigned cast turns a negative level into a huge number, so one comparison admits just 0
    // to 8. For other values the encoder keeps its own setting.
    if (static_cast<unsigned long>(errorCorrection()) < 9)
        encoder.setErrorCorrection(static_cast<ErrorCorrectionLevel>(errorCorrection()));
    // Left empty when there is no cell size or the dimension is not positive; the encoder then
    // keeps its default and the W or H parameter is omitted.
    std::optional<std::int32_t> xdim, ydim;
    if (const auto cell = cellSize()) {
        const PrintPlane cellPlane(cell->ruler());
        if (cell->xdim() > 0.0f) xdim = PrintPlane::round(cellPlane.toDotsWithScaledNumber(cell->xdim()));
        if (cell->ydim() > 0.0f) ydim = PrintPlane::round(cellPlane.toDotsWithScaledNumber(cell->ydim()));
    }
    if (xdim) encoder.setNarrowBarWidth(*xdim);
    if (ydim) encoder.setRowHeight(*ydim);
    // In 64 bits: a huge cell gives a narrow bar width near the type's limit.
    const std::int64_t quietZone = 2 * static_cast<std::int64_t>(encoder.narrowBarWidth());
    encoder.setQuietZone(static_cast<std::int32_t>(std::min<std::int64_t>(quietZone, std::numeric_limits<std::int32_t>::max())));

    const std::int32_t wantedRows = rows();
    // First pass with one default column; the automatic case below encodes again with the column
    // count the encoder then proposes.
    encoder.setDefaultDataColumns(1);
    encoder.encodeWithStringData(data());
    if (columns() < 1) {
        if (wantedRows < 1) {
            encoder.setDefaultDataColumns(encoder.aspect1to2Column());
            encoder.encodeWithStringData(data());
        } else {
            // A row count is used only when no columns are set; 2 becomes 3 and 200 becomes 90.
            encoder.SetDataRows(limitRange(wantedRows, 3, 90));
        }
    } else {
        encoder.SetDataColumns(limitRange(columns(), 1, 90));  // above 30 the encoder keeps its size
    }

    const long long r = encoder.dataRows(), c = encoder.dataColumns(), n = encoder.narrowBarWidth(),
                    h = encoder.rowHeight();
    // A PDF417 codeword is 17 modules wide; the 4 covers start, stop and the two row indicators.
    // With c = 2 and n = 2 this gives 6 * 2 * 17 = 204 dots.
    const long long width = (c + 4) * n * 17;

    VornCmd cmd(false, "PDF417", "");
    cmd.clearParameterLines();
    auto line = cmd.getNewParameterLineWithStartOfLine("", "");
    auto& p = line->parameters();
    // A rotation the language has no word for is written unrotated ("0"), at the start point.
    switch (rotation()) {
        case 1:
            // Shifts x by the symbol height plus two rows: x = 100, r = 10, h = 8 gives 100 + 80 +
            // 16 = 196.
            p.push_back(formatSaturated(x + r * h + 2 * h));
            p.push_back(formatSaturated(y));
            break;
        case 2:
            p.push_back(formatSaturated(x));
            // Shifts y by the width plus two narrow bars: y = 50, width = 204, n = 2 gives 258.
            p.push_back(formatSaturated(y + width + 2 * n));
            break;
        case 3:
            p.push_back(formatSaturated(x + width + 2 * n));
            p.push_back(formatSaturated(y + r * h + 2 * h));
            break;
        default:
            p.push_back(formatSaturated(x));
            p.push_back(formatSaturated(y));
            break;
    }
    p.push_back(formatSaturated(width));
    p.push_back("0");
    // The rendering reports the column count back to the object (a shared label object, never
    // defined const).
    if (columns() == 0) const_cast<Pdf417Barcode*>(this)->setColumns(static_cast<std::int32_t>(c));
    p.push_back(VORN::rotationToString(Translate::rotationWithEnum(rotation())));
    if (xdim) p.push_back(tagged('W', *xdim));
    if (ydim) p.push_back(tagged('H', *ydim));
    // A count of 0 has just been replaced by c, so later renderings take the fixed-column path and
    // ignore the rows. A negative count is not stored and falls back to c here.
    p.push_back(tagged('C', columns() > 0 ? limitRange(columns(), 1, 90) : c));
    p.push_back(tagged('E', errorCorrection()));
    p.push_back(vornFramedData("Data", data().value_or("")));
    return cmd.description();
}

}  // namespace tarnkit
