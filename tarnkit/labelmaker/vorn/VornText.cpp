/*
 * Writes Vorn text output: font assignments, TEXT commands and, for reverse printing, a REVERSE
 * command over the same area. _Text::description() converts model positions and sizes, emits one
 * Font block and then one Alphanumeric per item. Alphanumeric writes its TEXT line, then goes
 * through dispatch() and a set of small builders to reverseLine(), which works out the covered
 * rectangle. Sizes that depend on FONT$, FV or DPI stay as expressions in the command text, so the
 * font block has to come before the lines that use it.
 */
#include "tarnkit/labelmaker/vorn/VornText.h"

#include "tarnkit/labelmaker/model/Enumerations.h"
#include "tarnkit/labelmaker/units/PrintPlane.h"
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

// Only this value selects baseline placement; any other reference point is handled as top-left.
constexpr long kBaseline = 1;

// "0", the fallback name in _Text, is outside this range and so gets no FH and FV lines.
bool isBuiltInFont(const std::string& name) { return name.size() == 1 && name[0] >= '1' && name[0] <= '8'; }

// Rotations the language knows; any other is written, placed and reversed as 0.
long effectiveRotation(long rotation) { return (rotation >= 1 && rotation <= 3) ? rotation : 0; }

std::string framed(char frame, const std::string& data) {
    checkVornFramedData("Data", data);
    // The reverse-printing steps take their framing character from the caller.
    if (data.find(frame) != std::string::npos)
        throw Exception("InvalidArgument",
                        "Invalid [Data] data: the framing character cannot stand inside framed data.");
    return frame + data + frame;
}

std::string diff(const std::string& a, const std::string& b) { return "(" + a + " - " + b + ")"; }

}  // namespace

std::string Font::description() const {
    VornCmd cmd(false, "", "");
    cmd.getNewParameterLineWithStartOfLine("", VORNLineTerminator);
    if (!name_.empty()) {
        const char frame = VORN::getPrintableDataFrameChar(name_);
        // The parentheses are needed: without them the literal plus the char frame would be
        // pointer arithmetic instead of string concatenation.
        std::string word = "FONT$ = " + (frame + checkVornFramedData("FontName", name_) + frame);
        // The FV assigned here is what Alphanumeric refers to in its VE*FV heights when sizes are
        // multiples.
        if (isBuiltInFont(name_)) {
            const auto size = VORN::builtInFontSizeForFontName(name_);
            word += std::string(VORNLineTerminator) + "FH = " + formatInt(size[0]) + VORNLineTerminator +
                    "FV = " + formatInt(size[1]);
        }
        cmd.setCMD(word);
    }
    if (bold_) log::line("Parameter [Bold] is not supported.");
    if (italic_) log::line("Parameter [Italic] is not supported.");
    return cmd.description();
}

Alphanumeric::Alphanumeric(std::int32_t SR, std::int32_t SC, std::int32_t VE, std::int32_t HE, std::string data)
    : SR_(SR), SC_(SC), VE_(VE), HE_(HE), data_(std::move(data)) {}

std::string Alphanumeric::description() const {
    const char frame = VORN::getPrintableDataFrameChar(data_);
    VornCmd cmd(false, "TEXT", "");
    cmd.clearParameterLines();
    auto line = cmd.getNewParameterLineWithStartOfLine("", VORNLineTerminator);
    if (dark_) log::line("Parameter [Dark] is not supported.");
    if (!usingPoints_) {
        // A multiple of 0 is raised to 1 in the object itself, although the method is const. This
        // has to happen before VE is formatted below and before dispatch(), because reverseLine()
        // reads the same members and must arrive at the same size. In points mode a 0 stays.
        if (HE_ == 0) HE_ = 1;
        if (VE_ == 0) VE_ = 1;
    }
    const std::string SC = formatInt(SC_), SR = formatInt(SR_), VE = formatInt(VE_);
    auto& p = line->parameters();
    if (referencePoint_ != kBaseline) {
        p = {SC, SR};
    } else {
        // D is the text height as an expression, and baseline placement moves the text by it in a
        // direction set by the rotation. With SC 100, SR 200, VE 2 and multiples, rotation 0 gives
        // 100,(200 - 2*FV) and rotation 1 gives (100 + 2*FV),200.
        const std::string D = usingPoints_ ? "(int)(" + VE + "*DPI/72*0.79)" : VE + "*FV";
        switch (effectiveRotation(rotation_)) {
            case 1: p = {"(" + SC + " + " + D + ")", SR}; break;
            case 2: p = {"(" + SC + " - " + D + ")", SR}; break;
            case 3: p = {SC, "(" + SR + " + " + D + ")"}; break;
            default: p = {SC, "(" + SR + " - " + D + ")"}; break;
        }
    }
    p.push_back("FONT$");
    p.push_back(VORN::rotationToString(rotation_));
    p.push_back(formatInt(HE_));
    p.push_back(VE);
    // Left alignment is expressed by leaving the parameter out.
    if (align_ == AlignEnum::CENTER || align_ == AlignEnum::RIGHT) p.push_back(VORN::alignmentToString(align_));
    p.push_back(framed(frame, data_));
    // The REVERSE line follows the TEXT line it belongs to and gets the same frame character, so
    // both quote the data identically. The second part is empty unless reverse_ is set.
    return cmd.description() + dispatch(referencePoint_ == kBaseline, usingPoints_, frame);
}

// Selects one of four handlers by size mode and reference point: those with LeftDown in the name
// serve the baseline, those with Others the top-left. The parameters passed are empty and the
// builders ignore them; everything comes from the members.
std::string Alphanumeric::dispatch(bool baseline, bool points, char frameChar) const {
    const Params none;
    if (points) {
        return baseline ? handleUsingPointReversePrintingLeftDownWithParams(none, frameChar)
                        : handleUsingPointReversePrintingOthersWithParams(none, frameChar);
    }
    return baseline ? handleReversePrintingLeftDownWithParams(none, frameChar)
                    : handleReversePrintingOthersWithParams(none, frameChar);
}

// Each dispatcher picks its builder by alignment: 0 and 1 left, 2 centre, 3 right.
#define TARNKIT_VORN_DISPATCH(name, left, center, right)                                   \
    std::string Alphanumeric::name(const Params& params, char frameChar) const {           \
        if (!reverse_) return "";                                                          \
        switch (align_) {                                                                  \
            case 0:                                                                        \
            case 1: return left(params, frameChar);                                        \
            case 2: return center(params, frameChar);                                      \
            case 3: return right(params, frameChar);                                       \
            default: return "";                                                            \
        }                                                                                  \
    }

TARNKIT_VORN_DISPATCH(handleUsingPointReversePrintingOthersWithParams,
                      reverseStringUsingPointForLeftAlignmentOthersWithParams,
                      reverseStringUsingPointForCenterAlignmentOtherWithParams,
                      reverseStringUsingPointForRightAlignmentOtherWithParams)
TARNKIT_VORN_DISPATCH(handleUsingPointReversePrintingLeftDownWithParams,
                      reverseStringUsingPointForLeftAlignmentWithParams,
                      reverseStringUsingPointForCenterAlignmentWithParams,
                      reverseStringUsingPointForRightAlignmentWithParams)
TARNKIT_VORN_DISPATCH(handleReversePrintingLeftDownWithParams, reverseStringForLeftAlignmentWithParams,
                      reverseStringForCenterAlignmentWithParams, reverseStringForRightAlignmentWithParams)
TARNKIT_VORN_DISPATCH(handleReversePrintingOthersWithParams, reverseStringForLeftAlignmentOthersWithParams,
                      reverseStringForCenterAlignmentOthersWithParams, reverseStringForRightAlignmentOthersWithParams)
#undef TARNKIT_VORN_DISPATCH

// Builders by reference point (baseline or top-left), size mode (points or multiples) and alignment.
#define TARNKIT_VORN_REVERSE(name, baseline, points, alignment)                             \
    std::string Alphanumeric::name(const Params&, char frameChar) const {                   \
        return reverseLine(baseline, points, Alignment::alignment, frameChar);              \
    }

TARNKIT_VORN_REVERSE(reverseStringUsingPointForLeftAlignmentOthersWithParams, false, true, Left)
TARNKIT_VORN_REVERSE(reverseStringUsingPointForCenterAlignmentOtherWithParams, false, true, Center)
TARNKIT_VORN_REVERSE(reverseStringUsingPointForRightAlignmentOtherWithParams, false, true, Right)
TARNKIT_VORN_REVERSE(reverseStringUsingPointForLeftAlignmentWithParams, true, true, Left)
TARNKIT_VORN_REVERSE(reverseStringUsingPointForCenterAlignmentWithParams, true, true, Center)
TARNKIT_VORN_REVERSE(reverseStringUsingPointForRightAlignmentWithParams, true, true, Right)
TARNKIT_VORN_REVERSE(reverseStringForLeftAlignmentWithParams, true, false, Left)
TARNKIT_VORN_REVERSE(reverseStringForCenterAlignmentWithParams, true, false, Center)
TARNKIT_VORN_REVERSE(reverseStringForRightAlignmentWithParams, true, false, Right)
TARNKIT_VORN_REVERSE(reverseStringForLeftAlignmentOthersWithParams, false, false, Left)
TARNKIT_VORN_REVERSE(reverseStringForCenterAlignmentOthersWithParams, false, false, Center)
TARNKIT_VORN_REVERSE(reverseStringForRightAlignmentOthersWithParams, false, false, Right)
#undef TARNKIT_VORN_REVERSE

// The rectangle (x, y, width, height) the text covers. TP is the text width (TEXTPIXEL), H the
// text height; k is 0, 1/2 or 1 for left, centre and right alignment.
std::string Alphanumeric::reverseLine(bool baseline, bool points, Alignment alignment, char frameChar) const {
    // For "Hi" at SC 100, SR 200 with HE 1, VE 2, baseline, multiples, left alignment and rotation
    // 0, x is 100, y is (200 - 2*FV), the width is TEXTPIXEL of the framed data, FONT$ and 1, and
    // the height is 2*FV. That corner matches the position written in the TEXT line.
    const std::string F = framed(frameChar, data_);
    const std::string HE = formatInt(HE_), VE = formatInt(VE_);
    const std::string SC = formatInt(SC_), SR = formatInt(SR_);
    // Baseline with points writes blanks after the commas, in the line and inside TEXTPIXEL
    // (except inside a left-aligned position).
    const bool spaced = baseline && points;
    const std::string tpCompact = "TEXTPIXEL(" + F + ",FONT$," + HE + ")";
    const std::string tpSpaced = "TEXTPIXEL(" + F + ", FONT$, " + HE + ")";
    const std::string tpSize = spaced ? tpSpaced : tpCompact;
    const std::string tpPos = (spaced && alignment != Alignment::Left) ? tpSpaced : tpCompact;
    // This must stay the same height as D in description(), although the points form is spelled
    // differently there; otherwise the rectangle and the text drift apart.
    const std::string H = points ? "INT(" + VE + "*DPI/72*0.79)" : VE + "*FV";

    // Used where the text runs toward larger coordinates: with a at 100, left starts at 100,
    // centre at 100 less half the text width and right at 100 less the full width.
    auto minusK = [&](const std::string& a) {  // a - k*TP
        switch (alignment) {
            case Alignment::Left: return a;
            case Alignment::Center: return diff(a, tpPos + "/2");
            default: return diff(a, tpPos);
        }
    };
    // The mirror case for rotations 2 and 3, where the text runs toward smaller coordinates:
    // left-aligned text ends at the anchor, so its rectangle starts a full width before it, while
    // right-aligned text starts at the anchor.
    auto minusOneMinusK = [&](const std::string& a) {  // a - (1 - k)*TP
        switch (alignment) {
            case Alignment::Left: return diff(a, tpPos);
            case Alignment::Center: return diff(a, tpPos + "/2");
            default: return a;
        }
    };

    const long rotation = effectiveRotation(rotation_);
    std::string x, y, width, height;
    // Rotations 1 and 2 turn the text upright, so H becomes the width and the text width becomes
    // the height. The baseline cases follow from the shift in description(): for rotation 1 the
    // text sits at SC + D, and taking H off again leaves plain SC, whereas the top-left case has
    // SC - H.
    switch (rotation) {
        case 1:
            x = baseline ? SC : diff(SC, H);
            y = minusK(SR);
            width = H;
            height = tpSize;
            break;
        case 2:
            x = baseline ? diff(SC, H) : SC;
            y = minusOneMinusK(SR);
            width = H;
            height = tpSize;
            break;
        case 3:
            x = minusOneMinusK(SC);
            y = baseline ? SR : diff(SR, H);
            width = tpSize;
            height = H;
            break;
        default:
            x = minusK(SC);
            y = baseline ? diff(SR, H) : SR;
            width = tpSize;
            height = H;
            break;
    }
    const std::string eol = VORNLineTerminator;
    if (spaced) return "REVERSE " + x + ", " + y + ", " + width + ", " + height + " " + eol;
    // Affects only a blank in the output; the rectangle is the same either way.
    const bool blankBeforeComma = !baseline && points && rotation == 2 && alignment != Alignment::Right;
    return "REVERSE " + x + (blankBeforeComma ? " ," : ",") + y + "," + width + "," + height + eol;
}

std::shared_ptr<IFontSize> _Text::getFontSizeVorn(const std::shared_ptr<IFontSize>& fontSize, unsigned long fontUnits,
                                                  const std::shared_ptr<IRuler>& ruler) const {
    // The 0 by 0 start value is also the answer for a null size in the first two modes and for
    // unknown units.
    auto result = std::make_shared<FontSize>(0.0f, 0.0f);
    const float x = fontSize ? fontSize->x() : 0.0f;
    const float y = fontSize ? fontSize->y() : 0.0f;
    switch (fontUnits) {
        case FontSizeUnitsEnum::PERCENT:
            // 50 percent gives half of VORNAlphaExpansionMax. A value outside 0 to 100 is not
            // clamped but leaves 0, which Alphanumeric turns into 1 when it writes multiples.
            if (x >= 0.0f && x <= 100.0f) result->setX(x * VORNAlphaExpansionMax / 100.0f);
            if (y >= 0.0f && y <= 100.0f) result->setY(y * VORNAlphaExpansionMax / 100.0f);
            return result;
        case FontSizeUnitsEnum::POINTS:
            // Hands back the caller's own object, not a copy, so the result must not be modified.
            if (fontSize) return fontSize;
            return result;
        case FontSizeUnitsEnum::RULER_UNITS: {
            PrintPlane plane(ruler);
            result->setX(plane.toPointsWithScaledNumber(x));
            result->setY(plane.toPointsWithScaledNumber(y));
            return result;
        }
        default:
            return result;
    }
}

std::string _Text::description() const {
    Font font;
    // A missing name becomes "0". The font is written once, ahead of the loop, and serves all
    // items.
    font.setName(fontName().value_or("0"));
    if (fontStyle() & FontStyleEnum::BOLD) log::line("Parameter [Bold] is not supported.");
    if (fontStyle() & FontStyleEnum::ITALIC) log::line("Parameter [Italic] is not supported.");
    std::string out = font.description();

    PrintPlane plane(ruler());
    for (const auto& item : text()) {
        if (!item) continue;
        auto position = plane.toDotsWithScaledPosition(item->start());
        auto size = getFontSizeVorn(item->fontSize(), fontSizeUnits(), ruler());
        const std::int32_t HE = saturatingTruncate(size->x());
        const std::int32_t VE = saturatingTruncate(size->y());
        // The constructor takes row before column and vertical before horizontal size, hence y
        // first in both pairs.
        Alphanumeric alpha(saturatingTruncate(position->y()), saturatingTruncate(position->x()), VE, HE,
                           item->data());
        if (fontSizeUnits() != FontSizeUnitsEnum::PERCENT) {
            // Points mode needs both sizes to be nonzero after truncation: 12.9 by 10 stays in
            // points as 12 by 10, while 0.6 by 10 becomes 0 by 10 and is written as multiples 1
            // and 10.
            alpha.setUsingPoints(HE != 0 && VE != 0);
            if (referencePoint_ == 0) alpha.setReferencePoint(0);
            if (reverse_) alpha.setReverse(true);
        }
        // The model's rotation and alignment values are translated first, because Alphanumeric
        // compares against the printer's own numbers.
        alpha.setRotation(Translate::rotationWithEnum(rotation()));
        alpha.setAlign(Translate::alignmentWithEnum(alignment()));
        out += alpha.description();
    }
    return out;
}

}  // namespace tarnkit
