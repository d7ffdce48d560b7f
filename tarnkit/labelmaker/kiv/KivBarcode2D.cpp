/*
 * Writes two-dimensional symbols as Kiv BARCODE commands. Each description() collects its
 * parameters in a vector, in the order they are to appear, and passes them with the payload to
 * kivsymbol::text, which builds the command. KivBarcode2D takes Kiv codes and printer dots as they
 * are, while the four model classes translate their settings and convert module sizes and the
 * start from ruler units. The start is appended last, after the options of the symbol.
 */
#include "tarnkit/labelmaker/kiv/KivBarcode2D.h"

#include <cstdio>

#include "tarnkit/labelmaker/kiv/KIV.h"
#include "tarnkit/labelmaker/kiv/KivSymbol.h"
#include "tarnkit/labelmaker/kiv/KivTranslate.h"
#include "tarnkit/labelmaker/units/PrintPlane.h"
#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Numbers.h"

namespace tarnkit {
namespace {

using kivsymbol::moduleDots;

// Takes a model rotation, not a Kiv code. An empty word is dropped instead of pushed, since an
// empty entry would still take up a place among the parameters.
void appendRotation(std::vector<std::string>& p, long modelRotation) {
    std::string word = kivsymbol::rotationWord(modelRotation);
    if (!word.empty()) p.push_back(std::move(word));
}

// "XD<n>" with the module width rounded half away from zero.
void appendRoundedXd(std::vector<std::string>& p, const std::shared_ptr<ICellSquare>& cell) {
    if (cell && cell->xdim() > 0.0f) p.push_back("XD" + formatInt(PrintPlane::round(moduleDots(*cell, cell->xdim()))));
}

// Joins the segments into one payload: mode 0 with "123" and mode 1 with "AB" give N123,AAB. An
// empty list gives an empty payload.
std::string manualPayload(const QRSegmentList& segments) {
    std::string out;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto& [mode, text] = segments[i];
        if (i > 0) out += ",";
        switch (mode) {
            case 0: out += "N" + text; break;
            case 1: out += "A" + text; break;
            case 2: {
                // Only this mode carries a length, counted in bytes: a text of one two-byte
                // character gives B0002. Four digits are a minimum, so a text over 9999 bytes gets
                // a longer count; the buffer has room for a 64-bit number.
                char count[24];
                std::snprintf(count, sizeof count, "B%04lu", static_cast<unsigned long>(text.size()));
                out += count + text;
                break;
            }
            case 3: out += "K" + text; break;
            default:
                throw Exception("InvalidArgument",
                                "KIV QR Code Manual Format " + formatInt(static_cast<long>(mode)) + " not handled");
        }
    }
    return out;
}

}  // namespace

KivBarcode2D::KivBarcode2D(long bcdType, std::int32_t SR, std::int32_t SC, std::string data)
    : SR_(SR), SC_(SC), bcdType_(bcdType), data_(std::move(data)) {}

KivBarcode2D::KivBarcode2D(const KivBarcode2DProperties& bcdProps, std::int32_t SR, std::int32_t SC, std::string data)
    : KivBarcode2D(bcdProps.type(), SR, SC, std::move(data)) {
    rotation_ = bcdProps.rotation();
}

std::string KivBarcode2D::description() const {
    std::vector<std::string> p = {KIV::barcodeType2DToString(bcdType_)};
    // rotation_ is already a Kiv code, so it goes straight to KIV and not through appendRotation.
    if (rotation_ != 0) p.push_back(KIV::rotationToString(rotation_));
    p.push_back(formatInt(SR_));
    p.push_back(formatInt(SC_));
    return kivsymbol::text(std::move(p), data_);
}

std::string KivQRBarcode::description() const {
    std::vector<std::string> p = {"QRCODE"};
    appendRotation(p, rotation());
    appendRoundedXd(p, cellSize());
    p.push_back("T" + formatInt(KivTranslate::qrCodeModelWithEnum(model())));
    p.push_back("E" + formatInt(KivTranslate::qrCodeErrorCorrectionWithEnum(errorCorrection())));
    p.push_back("M" + formatInt(static_cast<long long>(mask())));
    // Must agree with the payload chosen below: I1 goes with the segment format of manualPayload,
    // I0 with plain data. When segments are present, data() is not used.
    p.push_back(dataManuallyEncoded() ? "I1" : "I0");
    kivsymbol::appendStart(p, start(), ruler());
    const std::string payload = dataManuallyEncoded() ? manualPayload(*dataManuallyEncoded()) : data().value_or("");
    return kivsymbol::text(std::move(p), payload);
}

std::string KivDataMatrixBarcode::description() const {
    std::vector<std::string> p = {"DATAMATRIX"};
    appendRotation(p, rotation());
    const auto cell = cellSize();
    // Drops the fraction where the other symbols round: a module of 3.7 dots gives XD3 here and
    // XD4 in a QR code.
    if (cell && cell->xdim() > 0.0f) p.push_back("XD" + formatInt(saturatingTruncate(moduleDots(*cell, cell->xdim()))));
    const auto [rows, cols] = rowsCols();
    // The size is written only as a pair, columns first; if either is 0, both are left out.
    if (rows != 0.0 && cols != 0.0) {
        p.push_back("C" + formatInt(saturatingTruncate(cols)));
        p.push_back("R" + formatInt(saturatingTruncate(rows)));
    }
    if (rectangle()) p.push_back("SH2");
    p.push_back("ECC200");
    kivsymbol::appendStart(p, start(), ruler());
    return kivsymbol::text(std::move(p), data().value_or(""));
}

std::string KivAztecBarcode::description() const {
    std::vector<std::string> p = {"AZTEC"};
    appendRotation(p, rotation());
    appendRoundedXd(p, cellSize());
    // The pair starts as 0,0, which is also what an unlisted type writes. The first number is
    // either the error-correction percentage itself or, from 100 up, a marker for the kind of
    // symbol; the second holds layers for types 2 and 3 only. A type 3 symbol with 4 layers gives
    // FORMAT101,4.
    std::int32_t a = 0;
    std::int32_t b = 0;
    switch (type()) {
        case 1: a = getErrCorrectionPercent(); break;
        case 2: a = 100; b = getLayersWithinRange(); break;
        case 3: a = 101; b = getLayersWithinRange(); break;
        case 4: a = 102; break;
        default: break;
    }
    p.push_back("FORMAT" + formatInt(a) + "," + formatInt(b));
    kivsymbol::appendStart(p, start(), ruler());
    return kivsymbol::text(std::move(p), data().value_or(""));
}

std::string KivPdf417Barcode::description() const {
    std::vector<std::string> p = {"PDF417"};
    appendRotation(p, rotation());
    const auto cell = cellSize();
    // Width and height are tested separately, so either can be written without the other.
    if (cell && cell->xdim() > 0.0f) p.push_back("XD" + formatInt(PrintPlane::round(moduleDots(*cell, cell->xdim()))));
    if (cell && cell->ydim() > 0.0f) p.push_back("YD" + formatInt(PrintPlane::round(moduleDots(*cell, cell->ydim()))));
    // Rows win over columns, and at most one of them is written. The limits apply only once a
    // value is set: 2 rows become R3 and 100 become R90, while 0 rows pass the choice on to the
    // columns.
    if (rows() >= 1) {
        p.push_back("R" + formatInt(limitRange(rows(), 3, 90)));
    } else if (columns() >= 1) {
        // The lower limit cannot take effect here, as the branch already requires 1 or more; 120
        // columns become C90.
        p.push_back("C" + formatInt(limitRange(columns(), 1, 90)));
    }
    p.push_back("S" + formatInt(errorCorrection()));
    kivsymbol::appendStart(p, start(), ruler());
    return kivsymbol::text(std::move(p), data().value_or(""));
}

}  // namespace tarnkit
