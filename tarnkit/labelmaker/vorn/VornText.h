#pragma once
// Vorn text. Font assigns the program variable FONT$ (and FH, FV for a built-in font);
// Alphanumeric writes one TEXT command and, when asked, a REVERSE command for the rectangle the
// text covers; _Text is the writer of the neutral model: one font command, then one
// Alphanumeric per text item.
//
// Several parameters are expressions the printer evaluates with DPI, FV and FONT$ (set by the
// form header and the font command) and with TEXTPIXEL, the width in dots of a text.
//
// Rotations other than 1, 2 and 3 are written as rotation "0", so an Alphanumeric whose rotation
// is above 3 (or negative) is placed and reverse-printed exactly as an unrotated one.
//
// The item data and the font name are framed by VORNDataFrameChar and refused when they hold the
// framing quote, CR or LF.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tarnkit/labelmaker/model/Text.h"

namespace tarnkit {

class Font : public ILabelObject {
public:
    Font() = default;
    explicit Font(std::string name) : name_(std::move(name)) {}

    // "FONT$ = "name"[\r\nFH = w\r\nFV = h] \r\n\r\n"; an empty name writes " \r\n\r\n".
    // Bold and italic cannot be expressed: each is logged.
    std::string description() const override;

    bool bold() const { return bold_; }
    void setBold(bool v) { bold_ = v; }
    bool italic() const { return italic_; }
    void setItalic(bool v) { italic_ = v; }
    const std::string& name() const { return name_; }
    void setName(std::string v) { name_ = std::move(v); }

private:
    bool bold_ = false;
    bool italic_ = false;
    std::string name_;
};

class Alphanumeric : public ILabelObject {
public:
    using Params = std::vector<std::string>;

    // Flags false, rotation 0, align 0, placed by the baseline.
    Alphanumeric(std::int32_t SR, std::int32_t SC, std::int32_t VE, std::int32_t HE, std::string data);

    // The TEXT command, then the REVERSE line when one is due. In multiples mode an HE or VE of 0
    // is replaced by 1 in the object itself.
    std::string description() const override;

    // Dispatchers: "" unless reverse is set and align is 0 to 3; otherwise the REVERSE line of
    // their combination for the alignment. The parameter list is not used.
    std::string handleUsingPointReversePrintingOthersWithParams(const Params& params, char frameChar) const;
    std::string handleUsingPointReversePrintingLeftDownWithParams(const Params& params, char frameChar) const;
    std::string handleReversePrintingLeftDownWithParams(const Params& params, char frameChar) const;
    std::string handleReversePrintingOthersWithParams(const Params& params, char frameChar) const;

    // REVERSE lines, by reference point (top-left "Others", baseline), size mode and alignment.
    std::string reverseStringUsingPointForLeftAlignmentOthersWithParams(const Params& params, char frameChar) const;
    std::string reverseStringUsingPointForCenterAlignmentOtherWithParams(const Params& params, char frameChar) const;
    std::string reverseStringUsingPointForRightAlignmentOtherWithParams(const Params& params, char frameChar) const;
    std::string reverseStringUsingPointForLeftAlignmentWithParams(const Params& params, char frameChar) const;
    std::string reverseStringUsingPointForCenterAlignmentWithParams(const Params& params, char frameChar) const;
    std::string reverseStringUsingPointForRightAlignmentWithParams(const Params& params, char frameChar) const;
    std::string reverseStringForLeftAlignmentWithParams(const Params& params, char frameChar) const;
    std::string reverseStringForCenterAlignmentWithParams(const Params& params, char frameChar) const;
    std::string reverseStringForRightAlignmentWithParams(const Params& params, char frameChar) const;
    std::string reverseStringForLeftAlignmentOthersWithParams(const Params& params, char frameChar) const;
    std::string reverseStringForCenterAlignmentOthersWithParams(const Params& params, char frameChar) const;
    std::string reverseStringForRightAlignmentOthersWithParams(const Params& params, char frameChar) const;

    // Not expressible in Vorn: logged and left out.
    bool dark() const { return dark_; }
    void setDark(bool v) { dark_ = v; }
    bool reverse() const { return reverse_; }
    void setReverse(bool v) { reverse_ = v; }
    // HE and VE are point sizes (true) or multiples of the font cell (false).
    bool usingPoints() const { return usingPoints_; }
    void setUsingPoints(bool v) { usingPoints_ = v; }
    std::int32_t SR() const { return SR_; }
    void setSR(std::int32_t v) { SR_ = v; }
    std::int32_t SC() const { return SC_; }
    void setSC(std::int32_t v) { SC_ = v; }
    std::int32_t VE() const { return VE_; }
    void setVE(std::int32_t v) { VE_ = v; }
    std::int32_t HE() const { return HE_; }
    void setHE(std::int32_t v) { HE_ = v; }
    const std::string& data() const { return data_; }
    void setData(std::string v) { data_ = std::move(v); }
    long rotation() const { return rotation_; }
    void setRotation(long v) { rotation_ = v; }
    // 2 centre, 3 right; any other value left.
    long align() const { return align_; }
    void setAlign(long v) { align_ = v; }
    // 1: (SC, SR) starts the baseline; any other value: it is the top-left corner.
    long referencePoint() const { return referencePoint_; }
    void setReferencePoint(long v) { referencePoint_ = v; }

private:
    enum class Alignment { Left, Center, Right };
    std::string reverseLine(bool baseline, bool points, Alignment alignment, char frameChar) const;
    std::string dispatch(bool baseline, bool points, char frameChar) const;

    bool dark_ = false;
    bool reverse_ = false;
    bool usingPoints_ = false;
    std::int32_t SR_;
    std::int32_t SC_;
    mutable std::int32_t VE_;
    mutable std::int32_t HE_;
    std::string data_;
    long rotation_ = 0;
    long align_ = 0;
    long referencePoint_ = 1;
};

class _Text : public AText {
public:
    _Text() = default;
    explicit _Text(std::shared_ptr<ITextItem> item) : AText(std::move(item)) {}

    std::string description() const override;

    // The item size as Vorn takes it: percent of the largest expansion (0 to 100 per axis), points
    // as given (the same object), or ruler units converted to points; any other unit (0, 0).
    std::shared_ptr<IFontSize> getFontSizeVorn(const std::shared_ptr<IFontSize>& fontSize, unsigned long fontUnits,
                                               const std::shared_ptr<IRuler>& ruler) const;

    bool reverse() const { return reverse_; }
    void setReverse(bool v) { reverse_ = v; }
    // 0: positions are top-left corners; any other value: baseline starts.
    long referencePoint() const { return referencePoint_; }
    void setReferencePoint(long v) { referencePoint_ = v; }

private:
    bool reverse_ = false;
    long referencePoint_ = 1;
};

}  // namespace tarnkit
