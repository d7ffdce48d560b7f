/*
 * Writes 1D barcodes as BARCODE commands. Barcode_1D walks the model's items, converts position,
 * height and bar widths with one PrintPlane, and fills a Barcode1D for each item, whose
 * description produces the command text. Barcode1D works only with values already converted, so it
 * can also be used directly or from a properties record. Bar widths are fitted to the symbology on
 * the way, and an unsupported type or a forbidden character ends the whole description with an
 * exception.
 */
#include "tarnkit/labelmaker/vorn/VornBarcode1D.h"

#include "tarnkit/labelmaker/model/Enumerations.h"
#include "tarnkit/labelmaker/vorn/Translate.h"
#include "tarnkit/labelmaker/vorn/VORN.h"
#include "tarnkit/labelmaker/vorn/VornCmd.h"
#include "tarnkit/labelmaker/vorn/VornConstants.h"
#include "tarnkit/labelmaker/vorn/VornFraming.h"
#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Log.h"
#include "tarnkit/support/Numbers.h"

namespace tarnkit {

namespace {
// The printer multiplies inches by its DPI variable; the human-readable line takes 0.3 inch.
constexpr float kHumanReadableTenths = 3.0f;
}  // namespace

// The height stays at -1 and the magnification unset, so neither field is written until a setter
// supplies it.
Barcode1D::Barcode1D(long bcdType, std::int32_t SR, std::int32_t SC, std::string data)
    : SR_(SR), SC_(SC), data_(std::move(data)), bcdType_(bcdType) {}

// Copies the record's values, so later changes to the record do not reach this barcode. An empty
// magnification is stored as a set but empty string, which is why description tests for both
// cases.
Barcode1D::Barcode1D(const Barcode1DProperties& p, std::int32_t SR, std::int32_t SC, std::string data)
    : Barcode1D(p.type(), SR, SC, std::move(data)) {
    magnification_ = p.magnification();
    height_ = p.height();
    rotation_ = p.rotation();
    pdf_ = p.printHumanReadable();
    pdfLocTop_ = p.printHumanReadableOnTop();
}

std::string Barcode1D::description() const {
    const char frame = VORNDataFrameChar;
    VornCmd cmd(false, "BARCODE", "STOP");
    cmd.clearParameterLines();
    auto line = cmd.getNewParameterLineWithStartOfLine("", "");
    auto& p = line->parameters();
    // The horizontal position is written first, the reverse of the constructor's argument order.
    p.push_back(formatInt(SC_));
    p.push_back(formatInt(SR_));
    p.push_back(frame + VORN::barcodeType1DToString(bcdType_) + frame);
    if (height_ > 0.0f) {
        // Heights are in tenths of an inch. With the text line, a height of 10 leaves (10 - 3) /
        // 10 = 0.7 and is written as INT(0.7*DPI); without it, the same height gives 1.0.
        const float inches = pdf_ ? (height_ - kHumanReadableTenths) / 10.0f : height_ / 10.0f;
        p.push_back("INT(" + formatFixed(inches, 1) + "*DPI)");
    }
    p.push_back(pdf_ ? "2" : "0");
    p.push_back(VORN::rotationToString(rotation_));
    // The magnification holds its own delimited values, but never a quote or a line end.
    if (magnification_ && !magnification_->empty()) {
        if (magnification_->find_first_of(std::string{VORNDataFrameChar, '\r', '\n'}) != std::string::npos)
            throw Exception("InvalidArgument",
                            "Invalid [Magnification] data: a framing quote, CR or LF cannot stand in this field.");
        // Written without a frame, since the comma inside "3,6" has to separate two fields of the
        // command.
        p.push_back(*magnification_);
    }
    p.push_back(vornFramedData("Data", data_));
    // The setting only causes a log line; the command is still returned in full.
    if (pdfLocTop_) log::line("Parameter [PdfLocTop] is not supported.");
    return cmd.description();
}

// The defaults are inches, so the inch ruler is needed to keep them from being measured in the
// plane's own unit. At 203 dots per inch they come to 3 and 6 dots, at 300 to 4 and 9.
BarWidths::BarWidths() : ABarWidths(0.014778325f, 0.03103448f) {
    setRuler(std::make_shared<Ruler>(ScaleEnum::INCH));
}

std::string BarWidths::bcdMagnification1DWithType(long type, const PrintPlane& printPlane,
                                                  const std::shared_ptr<IBarWidths>&) const {
    // Rounds to whole dots before any ratio is checked, because the printed widths are what must
    // fit. The widths' own ruler is used, and the plane's only when that is null.
    const std::int32_t n = saturatingTruncate(printPlane.toDotsWithScaledNumber(narrowBar(), ruler()) + 0.5f);
    const std::int32_t w = saturatingTruncate(printPlane.toDotsWithScaledNumber(wideBar(), ruler()) + 0.5f);
    // Products in 64 bits: widths near the 32-bit limit must not overflow.
    const long long n64 = n, w64 = w;
    long long narrow = n64, wide = w64;
    switch (type) {
        case BarcodeTypeEnum1D::CODE128:
        case BarcodeTypeEnum1D::EAN13:
        case BarcodeTypeEnum1D::EAN8:
        case BarcodeTypeEnum1D::UPCA:
            if (n64 != w64) log::line("Narrow:Wide must be 1:1");
            // These symbologies get equal widths, so the wide value is replaced even when it
            // differs: 4 and 9 become "4,4".
            wide = n64;
            break;
        case BarcodeTypeEnum1D::CODE39:
        case BarcodeTypeEnum1D::I2OF5:
        case BarcodeTypeEnum1D::CODABAR:
            // Comparing products keeps the 2:5 test in whole numbers: 4 and 10 pass because 2 x 10
            // equals 5 x 4. Widths of 4 and 9 fit none of the ratios and become "4,12".
            if (!(w64 == 2 * n64 || w64 == 3 * n64 || 2 * w64 == 5 * n64)) {
                log::line("Narrow:Wide must be 1:2 or 1:3 or 2:5");
                wide = 3 * n64;
            }
            break;
        case BarcodeTypeEnum1D::CODE93:
            if (w64 != 3 * n64) log::line("Narrow:Wide must be 1:3");
            wide = 3 * n64;
            break;
        default:
            throw Exception("ArgumentException",
                            "Magnification for Barcode type " + formatInt(type) + " not handled");
    }
    return formatInt(narrow) + "," + formatInt(wide);
}

Barcode_1D::Barcode_1D() { setBarWidths(std::make_shared<BarWidths>()); }

Barcode_1D::Barcode_1D(std::shared_ptr<IBarcodeItem> item) : ABarcode1D(std::move(item)) {
    setBarWidths(std::make_shared<BarWidths>());
}

std::string Barcode_1D::description() const {
    std::string out;
    // Only the ruler comes from this object; the resolution is the one Defaults holds at the time
    // of the call.
    PrintPlane plane(ruler());
    for (const auto& item : barcodes()) {
        if (!item) continue;
        // The result is never null: an item without a start position is placed at (0, 0).
        auto start = plane.toDotsWithScaledPosition(item->start());
        // The vertical position goes first because the constructor takes SR before SC. Fractions
        // of a dot are cut off here, not rounded as the bar widths are.
        Barcode1D barcode(Translate::barcodeType1DWithEnum(barcodeType()), saturatingTruncate(start->y()),
                          saturatingTruncate(start->x()), item->data());
        // Barcode1D expects tenths of an inch, so an item 1 inch high is passed as 10.
        barcode.setHeight(plane.toInchWithScaledNumber(item->height()) * 10.0f);
        barcode.setPdf(printHumanReadable());
        // Bar widths of another kind are measured the same way; without any, no width is written.
        if (auto widths = std::dynamic_pointer_cast<BarWidths>(barWidths())) {
            barcode.setMagnification(widths->bcdMagnification1DWithType(barcodeType(), plane, widths));
        } else if (auto other = barWidths()) {
            // A temporary BarWidths borrows the other object's widths and ruler, so the same
            // fitting applies and the original stays unchanged.
            BarWidths copy(other->narrowBar(), other->wideBar());
            copy.setRuler(other->ruler());
            barcode.setMagnification(copy.bcdMagnification1DWithType(barcodeType(), plane, other));
        }
        barcode.setRotation(Translate::rotationWithEnum(rotation()));
        // Commands follow the order of the items. If one item throws, the text gathered so far is
        // lost with it.
        out += barcode.description();
    }
    return out;
}

}  // namespace tarnkit
