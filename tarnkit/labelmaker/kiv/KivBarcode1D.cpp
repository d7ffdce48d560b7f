/*
 * Writes linear barcodes as Kiv BARCODE commands on two levels. KivBarcode1D formats one command
 * from values that are already Kiv codes and printer dots. KivBarcode_1D starts from a model
 * object: it computes one magnification from its KivBarWidths, then converts each item's position
 * and height and lets a temporary KivBarcode1D write it. Model types and Kiv codes are different
 * numberings, so the type is translated before it reaches KivBarcode1D, while the magnification is
 * chosen by the model type.
 */
#include "tarnkit/labelmaker/kiv/KivBarcode1D.h"

#include "tarnkit/labelmaker/kiv/KIV.h"
#include "tarnkit/labelmaker/kiv/KivCmd.h"
#include "tarnkit/labelmaker/kiv/KivConstants.h"
#include "tarnkit/labelmaker/kiv/KivFraming.h"
#include "tarnkit/labelmaker/kiv/KivTranslate.h"
#include "tarnkit/labelmaker/units/Ruler.h"
#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Numbers.h"

namespace tarnkit {
namespace {

// Model 1D types by the shape of their magnification.
bool hasEightWidths(long type) { return type == 1 || (type >= 3 && type <= 6); }
// No type may stand in both groups, as the eight-width test runs first; a type in neither makes
// the magnification throw.
bool hasFourWidths(long type) { return type == 2 || type == 7 || type == 8; }

}  // namespace

KivBarcode1D::KivBarcode1D(long bcdType, std::int32_t SR, std::int32_t SC, std::string data)
    : sr_(SR), sc_(SC), data_(std::move(data)), bcdType_(bcdType) {}

// The height default differs between the two classes, 0 in the properties and -1 here, but either
// one leaves out the H parameter.
KivBarcode1D::KivBarcode1D(const KivBarcode1DProperties& bcdProps, std::int32_t SR, std::int32_t SC, std::string data)
    : KivBarcode1D(bcdProps.type(), SR, SC, std::move(data)) {
    magnification_ = bcdProps.magnification();
    height_ = bcdProps.height();
    rotation_ = bcdProps.rotation();
    pdf_ = bcdProps.printHumanReadable();
    pdfLocTop_ = bcdProps.printHumanReadableOnTop();
}

std::string KivBarcode1D::description() const {
    KivCmd cmd(false, "BARCODE", "STOP");
    auto& p = cmd.getNewParameterLineWithStartOfLine(KIVLineTerminator, "")->parameters();
    p.push_back(KIV::barcodeType1DToString(bcdType_));
    if (rotation_ != 0) p.push_back(KIV::rotationToString(rotation_));
    // The magnification is free text written without a frame, so it is checked here; a refused
    // value throws before any text is returned.
    if (!magnification_.empty()) p.push_back(checkKivField("Magnification", magnification_));
    // The fraction is dropped, so 5.08 writes H5, and a height between 0 and 1 writes H0 rather
    // than nothing.
    if (height_ > 0.0f) p.push_back("H" + formatInt(saturatingTruncate(height_)));
    p.push_back(formatInt(sr_));
    p.push_back(formatInt(sc_));

    cmd.getNewParameterLineWithStartOfLine(KIVLineTerminator, "")->parameters().push_back(kivFramed(data_));

    // Either flag is enough: asking for the text on top writes PDF;A even when pdf_ is false.
    if (pdf_ || pdfLocTop_) {
        auto& human = cmd.getNewParameterLineWithStartOfLine(KIVLineTerminator, KIVLineTerminator)->parameters();
        human.push_back("PDF");
        if (pdfLocTop_) human.push_back("A");
    } else {
        cmd.getNewParameterLineWithStartOfLine(KIVLineTerminator, "");
    }
    return cmd.description();
}

KivBarWidths::KivBarWidths() : ABarWidths(0.014778325f, 0.03103448f) {
    setRuler(std::make_shared<Ruler>(ScaleEnum::INCH));
}

// Adding 0.5 before truncating does the rounding. With the default widths at 203 dpi the bars are
// 3 and 6.3 dots and their sum is 9.3; two fifths are 3.72, written 4, and three fifths are 5.58,
// written 6. The result is 3:3:4:4:6:6:6:6, or 3:3:6:6 for a four-width type. The fifths are taken
// from the unrounded widths, so rounding happens once per value.
std::string KivBarWidths::bcdMagnification1DWithType(long type, const PrintPlane& printPlane,
                                                     const std::shared_ptr<IBarWidths>&) const {
    const auto dots = [&](float v) {
        return formatInt(saturatingTruncate(printPlane.toDotsWithScaledNumber(v, ruler()) + 0.5f));
    };
    const std::string n = dots(narrowBar());
    const std::string w = dots(wideBar());
    if (hasEightWidths(type)) {
        const float sum = narrowBar() + wideBar();
        const std::string a = dots(sum * 2.0f / 5.0f);
        const std::string b = dots(sum * 3.0f / 5.0f);
        return n + ":" + n + ":" + a + ":" + a + ":" + b + ":" + b + ":" + w + ":" + w;
    }
    if (hasFourWidths(type)) return n + ":" + n + ":" + w + ":" + w;
    throw Exception("ArgumentException", "Magnification for Barcode type " + formatInt(type) + " not handled");
}

// Both constructors install the default widths, because description() refuses an object without a
// KivBarWidths.
KivBarcode_1D::KivBarcode_1D() { setBarWidths(std::make_shared<KivBarWidths>()); }

KivBarcode_1D::KivBarcode_1D(std::shared_ptr<IBarcodeItem> item) : ABarcode1D(std::move(item)) {
    setBarWidths(std::make_shared<KivBarWidths>());
}

std::string KivBarcode_1D::description() const {
    // Comes before the widths check, so an object without items yields "" even when its bar widths
    // are missing or of another kind.
    if (barcodes().empty()) return "";
    const auto widths = std::dynamic_pointer_cast<KivBarWidths>(barWidths());
    if (!widths) {
        throw Exception("InvalidArgumentException",
                        barWidths() ? "The bar widths of a Kiv 1D barcode must be a KivBarWidths object."
                                    : "A Kiv 1D barcode needs bar widths.");
    }
    const PrintPlane plane(ruler());
    // Computed once, as type, widths and plane are the same for all items. An unhandled type
    // throws here, before any item is written.
    const std::string magnification = "XRD" + widths->bcdMagnification1DWithType(barcodeType(), plane, widths);
    std::string out;
    for (const auto& item : barcodes()) {
        if (!item) continue;
        const auto start = plane.toDotsWithScaledPosition(item->start());
        // The vertical position goes first: y becomes SR and x becomes SC.
        KivBarcode1D bc(KivTranslate::barcodeType1DWithEnum(barcodeType()), saturatingTruncate(start->y()),
                        saturatingTruncate(start->x()), item->data());
        // KivBarcode1D takes tenths of an inch, so a bar half an inch high is passed as 5 and
        // written H5.
        bc.setHeight(plane.toInchWithScaledNumber(item->height()) * 10.0f);
        bc.setPdf(printHumanReadable());
        bc.setMagnification(magnification);
        bc.setRotation(KivTranslate::rotationWithEnum(rotation()));
        out += bc.description();
    }
    return out;
}

}  // namespace tarnkit
