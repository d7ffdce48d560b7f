/*
 * Writes 2D symbols as printer command text. Each description() call turns the object's current
 * settings into a Command, adding parameters one at a time, so the order of the add calls is the
 * order in the output. The writers of the neutral model first convert the start to dots; DMATRIX
 * and AZTEC then shift it by the symbol's side when it is rotated, so Aztec has to work out a
 * module count before it writes anything. A setting with no command form, such as an unknown QR
 * model, throws, and no partial command is returned.
 */
#include "tarnkit/labelmaker/vorn/VornBarcode2D.h"

#include <cmath>

#include "tarnkit/labelmaker/model/Enumerations.h"
#include "tarnkit/labelmaker/units/PrintPlane.h"
#include "tarnkit/labelmaker/vorn/Translate.h"
#include "tarnkit/labelmaker/vorn/VORN.h"
#include "tarnkit/labelmaker/vorn/VornCmd.h"
#include "tarnkit/labelmaker/vorn/VornConstants.h"
#include "tarnkit/labelmaker/vorn/VornFraming.h"
#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Numbers.h"

namespace tarnkit {

namespace {

constexpr std::int32_t kAztecDefaultPercent = 23;
constexpr std::int32_t kAztecMaxLayers = 32;
constexpr std::int32_t kAztecRuneModules = 15;

// One command: the word, a blank, one parameter line, "\r\n".
struct Command {
    // An empty prefix keeps the parameters on the command word's own line; BARCODE passes "\r\n"
    // to move them to the next one. The line is shared with cmd, so whatever add() appends later
    // shows up in text().
    explicit Command(const char* word, std::optional<std::string> startOfLine = "") : cmd(false, word, "") {
        cmd.clearParameterLines();
        line = cmd.getNewParameterLineWithStartOfLine(std::move(startOfLine), "");
    }
    void add(std::string parameter) { line->parameters().push_back(std::move(parameter)); }
    void add(long long number) { line->parameters().push_back(formatInt(number)); }
    std::string text() const { return cmd.description(); }

    VornCmd cmd;
    std::shared_ptr<VornParamLine> line;
};

// Wider than the 32-bit sizes used elsewhere, so adding a rotated symbol's side to an extreme
// start cannot overflow.
struct Position {
    long long x, y;
};

Position startInDots(const std::shared_ptr<IRuler>& ruler, const std::shared_ptr<IPoint>& start) {
    PrintPlane plane(ruler);
    auto p = plane.toDotsWithScaledPosition(start);
    return {saturatingTruncate(p->x()), saturatingTruncate(p->y())};
}

// The module size in dots, rounded half away from zero.
std::int32_t cellInDots(const std::shared_ptr<ICellSquare>& cellSize) {
    // A missing cell size gives 0. The writers test xdimOf before they write the cell parameter,
    // so this 0 is not printed as a module size.
    if (!cellSize) return 0;
    PrintPlane plane(cellSize->ruler());
    return PrintPlane::round(plane.toDotsWithScaledNumber(cellSize->xdim()));
}

float xdimOf(const std::shared_ptr<ICellSquare>& cellSize) { return cellSize ? cellSize->xdim() : 0.0f; }

std::string framedData(const std::optional<std::string>& data) { return vornFramedData("Data", data.value_or("")); }

// The rotations the language knows; any other is handled as unrotated.
long knownRotation(long rotation) { return Translate::rotationWithEnum(rotation); }

std::string qrErrorLetter(unsigned long level) {
    static const char* const letters[] = {"L", "M", "Q", "H"};
    // This check keeps the index inside the table, so the letters must stay in the order of the
    // enum values, with CORRECTION30 last.
    if (level > QRCodeErrorCorrectionEnum::CORRECTION30) {
        throw Exception("InvalidArgument",
                        "VORN QR Code Error Correction Level " + formatInt(static_cast<long>(level)) + " not handled");
    }
    return letters[level];
}

// Joins the segments with '!', each led by its mode letter: NUMERIC "123" followed by BINARY "abc"
// gives N123!B0003abc. An empty list gives an empty string.
std::string qrSegments(const QRSegmentList& segments) {
    std::string out;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto& [mode, text] = segments[i];
        if (i > 0) out += '!';
        switch (mode) {
            case QRCodeManualEncodingEnum::NUMERIC: out += "N" + text; break;
            case QRCodeManualEncodingEnum::ALPHA_NUMERIC: out += "A" + text; break;
            case QRCodeManualEncodingEnum::BINARY: {
                // Binary text is preceded by its byte count, zero-filled to four digits: 12 bytes
                // are announced as 0012.
                std::string count = formatInt(static_cast<long long>(text.size()));
                if (count.size() < 4) count.insert(0, 4 - count.size(), '0');
                out += "B" + count + text;
                break;
            }
            case QRCodeManualEncodingEnum::KANJI: out += "K" + text; break;
            default:
                throw Exception("InvalidArgument",
                                "VORN QR Code Manual Format " + formatInt(static_cast<long>(mode)) + " not handled");
        }
    }
    return out;
}

}  // namespace

Barcode2D::Barcode2D(long bcdType, std::int32_t SR, std::int32_t SC, std::string data)
    : SR_(SR), SC_(SC), bcdType_(bcdType), data_(std::move(data)) {}

Barcode2D::Barcode2D(const Barcode2DProperties& p, std::int32_t SR, std::int32_t SC, std::string data)
    : Barcode2D(p.type(), SR, SC, std::move(data)) {
    // The delegated constructor leaves the rotation at 0, so it is taken over here.
    rotation_ = p.rotation();
}

std::string Barcode2D::description() const {
    Command c("BARCODE", std::string(VORNLineTerminator));
    c.add(VORN::barcodeType2DToString(bcdType_));
    // Rotation 0 is left out, not written as a word, so the row is the second parameter of an
    // unrotated symbol and the third of a rotated one.
    if (rotation_ != 0) c.add(VORN::rotationToString(rotation_));
    c.add(SR_);
    c.add(SC_);
    c.add(vornFramedData("Data", data_));
    return c.text();
}

std::string QRBarcode::description() const {
    const Position pos = startInDots(ruler(), start());
    Command c("QRCODE");
    c.add(pos.x);
    c.add(pos.y);
    c.add(qrErrorLetter(errorCorrection()));
    if (xdimOf(cellSize()) > 0.0f) c.add(cellInDots(cellSize()));
    // This letter and the data parameter at the end both depend on dataManuallyEncoded() and must
    // agree. When manual segments are present, data() is ignored.
    c.add(dataManuallyEncoded() ? "M" : "A");
    // Angle and justification are written as a pair, and the codes do not follow the angles: 2 is
    // 270 degrees and 3 is 180. An unrotated symbol gets no justification.
    switch (knownRotation(rotation())) {
        case 1: c.add("90"); c.add("J7"); break;
        case 2: c.add("270"); c.add("J3"); break;
        case 3: c.add("180"); c.add("J9"); break;
        default: c.add("0"); break;
    }
    if (model() == QRCodeModelEnum::MODEL2) {
        c.add("M2");
    } else if (model() == QRCodeModelEnum::MODEL1) {
        c.add("M1");
    } else {
        throw Exception("InvalidArgument", "VORN QR Code mode " + formatInt(static_cast<long>(model())) + " not handled");
    }
    const auto mask = static_cast<std::int32_t>(this->mask());
    // Mask 0 writes no parameter. Higher values move down by one, so mask 1 becomes S0 and mask 8
    // becomes S7.
    if (mask > 0) c.add("S" + formatInt(mask - 1));
    c.add(dataManuallyEncoded() ? vornFramedData("Data", qrSegments(*dataManuallyEncoded())) : framedData(data()));
    return c.text();
}

// Neither constructor delegates to the other, so each sets the delimiter itself; a further
// constructor would have to do the same.
DataMatrixBarcode::DataMatrixBarcode() { setCtrlCharDelimiter('~'); }

DataMatrixBarcode::DataMatrixBarcode(std::shared_ptr<IPoint> start, std::optional<std::string> data)
    : ADataMatrix(std::move(start), std::move(data)) {
    setCtrlCharDelimiter('~');
}

std::string DataMatrixBarcode::description() const {
    const Position pos = startInDots(ruler(), start());
    const bool hasCell = xdimOf(cellSize()) > 0.0f;
    // Without a cell size the shift counts one dot per module, while the "x" parameter is left out
    // altogether.
    const std::int32_t cell = hasCell ? cellInDots(cellSize()) : 1;
    const auto [rows, cols] = rowsCols();
    // One zero count is enough to turn off both the shift and the two size parameters near the
    // end, so rows and columns are written together or not at all.
    const bool sized = rows != 0.0 && cols != 0.0;
    auto times = [cell](double n) -> long long { return saturatingTruncate(cell * n); };

    Command c("DMATRIX");
    Position at = pos;
    if (sized) {
        switch (knownRotation(rotation())) {
            case 1: at = {pos.x + times(cols), pos.y}; break;
            case 2: at = {pos.x, pos.y + times(rows)}; break;
            case 3: at = {pos.x + times(rows), pos.y + times(cols)}; break;
            default: break;
        }
    }
    c.add(at.x);
    c.add(at.y);
    c.add("144000");
    c.add("144000");
    // 126 is the ASCII code of '~', so this parameter has to stay in step with the delimiter set
    // in the constructors.
    c.add("c126");
    if (hasCell) c.add("x" + formatInt(cell));
    const long rotationCode = knownRotation(rotation());
    if (rotationCode != 0) c.add("r" + VORN::rotationToString(rotationCode));
    if (rectangle()) c.add("a1");
    if (sized) {
        c.add(saturatingTruncate(rows));
        c.add(saturatingTruncate(cols));
    }
    c.add(framedData(data()));
    return c.text();
}

std::string AztecBarcode::description() const {
    const Position pos = startInDots(ruler(), start());
    const auto length = static_cast<std::int32_t>(data().value_or("").size());
    const std::int32_t cell = cellInDots(cellSize());
    std::int32_t modules = 0;
    long long kind = 0;
    switch (type()) {
        case AztecCodeTypeEnum::DEFAULT:
            // Data of 60 bytes grows to 73.8, cut to 73, and the 3 extra codewords make 76. One
            // layer leaves 68 and two leave 93, so the symbol has two layers and 19 modules.
            modules = calculateAztecModuleCount(calculateLengthWithECC(length, kAztecDefaultPercent) + 3,
                                                kAztecDefaultPercent);
            kind = 0;
            break;
        case AztecCodeTypeEnum::FIXED_ERR_CORRECTION: {
            const std::int32_t percent = getErrCorrectionPercent();
            modules = calculateAztecModuleCount(calculateLengthWithECC(length, percent), percent);
            kind = percent;
            break;
        }
        case AztecCodeTypeEnum::COMPACT:
            // The layer count feeds both the side and the kind: 3 compact layers give 23 modules
            // and kind 103, and 3 full layers give kind 203.
            modules = 4 * getLayersWithinRange() + 11;
            kind = 100 + getLayersWithinRange();
            break;
        case AztecCodeTypeEnum::FULL:
            modules = 4 * getLayersWithinRange() + 11;
            kind = 200 + getLayersWithinRange();
            break;
        case AztecCodeTypeEnum::RUNE:
            modules = kAztecRuneModules;
            kind = 300;
            break;
        default:
            throw Exception("NSInternalInconsistencyException", "Unknown");
    }
    const long rotation = knownRotation(this->rotation());
    if (rotation != 0 && modules < 0) {
        throw Exception("InvalidArgument",
                        "Invalid [Data] data: too large for an Aztec symbol, so no rotated position exists.");
    }
    // Multiplied in 64 bits; 19 modules of 4 dots shift the start by 76. An unrotated symbol does
    // not use the value, so a module count of -1 never reaches its position.
    const long long offset = static_cast<long long>(modules) * cell;
    Position at = pos;
    switch (rotation) {
        case 1: at = {pos.x + offset, pos.y}; break;
        case 2: at = {pos.x, pos.y + offset}; break;
        case 3: at = {pos.x + offset, pos.y + offset}; break;
        default: break;
    }
    Command c("AZTEC");
    c.add(at.x);
    c.add(at.y);
    c.add(VORN::rotationToString(rotation));
    if (xdimOf(cellSize()) > 0.0f) c.add(cell);
    c.add(kind);
    c.add("1");
    c.add(framedData(data()));
    return c.text();
}

// One layer is a special case, since the linear formula would give 104. From 3 layers on, k rises
// by one for every two layers: 3 and 4 use k = 0 (151 and 167), 5 uses k = 1 (258), and 32 uses k
// = 14 (7125).
std::int32_t AztecBarcode::calculateTotalCodewordsForLayers(std::int32_t l) {
    if (l == 1) return 88;
    if (l < 3) return saturatingTruncate(16.0 * l + 88.0);  // a caller's count may be far below zero
    // In double precision (exact for every real layer count), so any count a caller passes saturates.
    const double k = static_cast<double>((static_cast<long long>(l) - 3) / 2);
    return saturatingTruncate(16.0 * l + 103.0 + 75.0 * k + 30.0 * k * (k - 1.0));
}

// Tries the layer counts in ascending order, so the first fit is the smallest. With p = 23, one
// layer has 88 codewords, of which 20 are set aside, leaving 68; a need of 68 gives 15 modules and
// 69 moves on to two layers, giving 19.
std::int32_t AztecBarcode::calculateAztecModuleCount(std::int32_t need, std::int32_t p) {
    for (std::int32_t l = 1; l <= kAztecMaxLayers; ++l) {
        const std::int32_t c = calculateTotalCodewordsForLayers(l);
        const long long product = static_cast<long long>(c) * p;
        // The share is cut to a whole number, so a fraction counts in favour of the data: 27.6 of
        // 120 sets aside 27.
        const std::int32_t share = saturatingTruncate(static_cast<double>(product) / 100.0);
        if (static_cast<long long>(c) - share >= need) return 11 + 4 * l;
    }
    return -1;
}

// The percentage is added on top of the length, so 50 bytes at 23 percent give 61.5, returned as
// 61.
std::int32_t AztecBarcode::calculateLengthWithECC(std::int32_t length, std::int32_t eccPercentage) {
    return saturatingTruncate((eccPercentage / 100.0 + 1.0) * length);
}

// Yields the same need that description() passes to the module search, for the two kinds whose
// size follows from the data. The parameter is checked and used only for FIXED_ERR_CORRECTION.
std::int32_t AztecBarcode::calculateDataLength(const std::string& data, unsigned long formatType,
                                               std::int32_t parameter) {
    const auto length = static_cast<std::int32_t>(data.size());
    switch (formatType) {
        case AztecCodeTypeEnum::DEFAULT:
            return calculateLengthWithECC(length, kAztecDefaultPercent) + 3;
        case AztecCodeTypeEnum::FIXED_ERR_CORRECTION:
            if (parameter < 1 || parameter > 99) {
                throw Exception("NSInvalidArgumentException", "ECC Range must between 1~99");
            }
            return calculateLengthWithECC(length, parameter);
        case AztecCodeTypeEnum::COMPACT:
        case AztecCodeTypeEnum::FULL:
        case AztecCodeTypeEnum::RUNE:
            return -1;
        default:
            throw Exception("NSInternalInconsistencyException", "Unknown");
    }
}

}  // namespace tarnkit
