/*
 * Writes text objects as Kiv commands. _KivText emits one FONT line from its name and style, then
 * for each item converts the start to dots and the size to the chosen units, and lets a temporary
 * KivAlphanumeric write the ALPHA command. Font, rotation, alignment and size units belong to the
 * whole object, while position, size and data come from the item.
 */
#include "tarnkit/labelmaker/kiv/KivText.h"

#include "tarnkit/labelmaker/kiv/KIV.h"
#include "tarnkit/labelmaker/kiv/KivCmd.h"
#include "tarnkit/labelmaker/kiv/KivConstants.h"
#include "tarnkit/labelmaker/kiv/KivFraming.h"
#include "tarnkit/labelmaker/kiv/KivTranslate.h"
#include "tarnkit/labelmaker/units/PrintPlane.h"
#include "tarnkit/support/Log.h"
#include "tarnkit/support/Numbers.h"

namespace tarnkit {
namespace {

// Style values are bits, so 3 asks for both bold and italic.
constexpr unsigned long kBold = 1;
constexpr unsigned long kItalic = 2;
constexpr unsigned long kRulerUnits = 0;
constexpr unsigned long kPoints = 1;
constexpr unsigned long kPercent = 2;
const char* const kDefaultFontFile = "93779.sf";

// 50 gives half of KIVAlphaExpansionMax; 120 gives 0 and is not clamped to the maximum.
float percentOfMaxExpansion(float percent) {
    if (percent < 0.0f || percent > 100.0f) return 0.0f;
    return percent * KIVAlphaExpansionMax / 100.0f;
}

}  // namespace

KivAlphanumeric::KivAlphanumeric(std::int32_t SR, std::int32_t SC, std::int32_t VE, std::int32_t HE, std::string data)
    : SR_(SR), SC_(SC), VE_(VE), HE_(HE), data_(std::move(data)) {}

std::string KivAlphanumeric::description() const {
    KivCmd cmd(false, std::string("ALPHA") + KIVLineTerminator, "STOP");
    // Parameters are positional after the optional words, so the order of these pushes is the
    // order of the command: words first, then the four numbers, then the data.
    auto& p = cmd.getNewParameterLineWithStartOfLine("", KIVLineTerminator)->parameters();
    // Left alignment, code 1, has no word here and is written by omission.
    if (align_ == 2 || align_ == 3) p.push_back(KIV::alignmentToString(align_));
    if (rotation_ != 0) p.push_back(KIV::rotationToString(rotation_));
    if (reverse_) p.push_back("R");
    if (dark_) {
        log::line("Parameter [Dark] is not supported.");
        p.push_back("DARK");
    }
    if (usingPoints_) p.push_back("POINT");
    for (std::int32_t v : {SR_, SC_, VE_, HE_}) p.push_back(formatInt(v));
    p.push_back(kivFramed(data_));
    return cmd.description();
}

std::string KivFont::description() const {
    KivCmd cmd(false, "FONT", "");
    // The line starts with ";" and not a terminator, so the name and styles stay on the same line
    // as FONT.
    auto& p = cmd.getNewParameterLineWithStartOfLine(";", KIVLineTerminator)->parameters();
    if (!name_.empty()) p.push_back("NAME " + checkKivField("FontName", name_));
    if (bold_) p.push_back("BOLD ON");
    if (italic_) p.push_back("SLANT RIGHT");
    return cmd.description();
}

std::shared_ptr<IFontSize> _KivText::getFontSizeKiv(const std::shared_ptr<IFontSize>& fontSize,
                                                    unsigned long fontUnits,
                                                    const std::shared_ptr<IRuler>& ruler) const {
    if (!fontSize) return std::make_shared<FontSize>(0.0f, 0.0f);
    switch (fontUnits) {
        case kRulerUnits: {
            const PrintPlane plane(ruler);
            return std::make_shared<FontSize>(plane.toPointsWithScaledNumber(fontSize->x()),
                                              plane.toPointsWithScaledNumber(fontSize->y()));
        }
        case kPoints:
            // The caller gets the same object back, not a copy, so changing the result would
            // change the item's size.
            return fontSize;
        case kPercent:
            return std::make_shared<FontSize>(percentOfMaxExpansion(fontSize->x()),
                                              percentOfMaxExpansion(fontSize->y()));
        default:
            return std::make_shared<FontSize>(0.0f, 0.0f);
    }
}

std::string _KivText::description() const {
    KivFont font(fontName().value_or(kDefaultFontFile));
    font.setBold((fontStyle() & kBold) != 0);
    font.setItalic((fontStyle() & kItalic) != 0);
    std::string out = font.description();

    const PrintPlane plane(ruler());
    for (const auto& item : text()) {
        if (!item) continue;
        const auto start = plane.toDotsWithScaledPosition(item->start());
        const auto size = getFontSizeKiv(item->fontSize(), fontSizeUnits(), ruler());
        // Row and vertical size come from y, column and horizontal size from x. Sizes are
        // truncated too, so 12.7 points becomes 12.
        KivAlphanumeric alpha(saturatingTruncate(start->y()), saturatingTruncate(start->x()),
                              saturatingTruncate(size->y()), saturatingTruncate(size->x()), item->data());
        // The test runs on the truncated sizes, so 0.6 points counts as 0 and POINT is left out.
        // Both axes must be non-zero, and percent sizes are expansion factors, which never take
        // POINT.
        if (fontSizeUnits() != kPercent && alpha.VE() != 0 && alpha.HE() != 0) alpha.setUsingPoints(true);
        alpha.setRotation(KivTranslate::rotationWithEnum(rotation()));
        alpha.setAlign(KivTranslate::alignmentWithEnum(alignment()));
        out += alpha.description();
    }
    return out;
}

}  // namespace tarnkit
