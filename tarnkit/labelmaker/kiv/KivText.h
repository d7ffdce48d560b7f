#pragma once
// Kiv text. KivAlphanumeric writes one ALPHA command from printer dots, KivFont the FONT line
// that selects a scalable font; _KivText writes a model text object as a FONT line followed by
// one ALPHA command per text item:
//
//   KivAlphanumeric alpha(10, 20, 1, 1, "ABC");
//   alpha.setAlign(2);
//   alpha.setRotation(1);
//   alpha.description();  // "ALPHA\r\nCJUST;CW;10;20;1;1;*ABC*\r\nSTOP\r\n"

#include <cstdint>
#include <memory>
#include <string>

#include "tarnkit/labelmaker/model/LabelObject.h"
#include "tarnkit/labelmaker/model/Text.h"

namespace tarnkit {

class KivAlphanumeric : public virtual ILabelObject {
public:
    KivAlphanumeric() = default;
    KivAlphanumeric(std::int32_t SR, std::int32_t SC, std::int32_t VE, std::int32_t HE, std::string data);

    // ALPHA; the words CJUST/RJUST, rotation, R, DARK, POINT as set; SR;SC;VE;HE; the framed
    // data; STOP. DARK is written and also reported unsupported in the system log.
    std::string description() const override;

    bool dark() const { return dark_; }
    void setDark(bool v) { dark_ = v; }
    bool reverse() const { return reverse_; }
    void setReverse(bool v) { reverse_ = v; }
    // VE and HE are point sizes.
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
    // Kiv rotation code (1 CW, 2 CCW, 3 INV); any other non-zero value writes an empty parameter.
    long rotation() const { return rotation_; }
    void setRotation(long v) { rotation_ = v; }
    // Kiv alignment code (2 CJUST, 3 RJUST).
    long align() const { return align_; }
    void setAlign(long v) { align_ = v; }

private:
    bool dark_ = false;
    bool reverse_ = false;
    bool usingPoints_ = false;
    std::int32_t SR_ = 0;
    std::int32_t SC_ = 0;
    std::int32_t VE_ = 0;
    std::int32_t HE_ = 0;
    std::string data_;
    long rotation_ = 0;
    long align_ = 0;
};

class KivFont : public virtual ILabelObject {
public:
    KivFont() = default;
    explicit KivFont(std::string name) : name_(std::move(name)) {}

    // FONT;NAME <name>;BOLD ON;SLANT RIGHT, each part only when set. A name holding CR, LF or ";"
    // is refused (KivFraming.h).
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

// A model text object in Kiv. Without a font name the font is "93779.sf"; absent items are
// skipped.
class _KivText : public AText {
public:
    _KivText() = default;
    explicit _KivText(std::shared_ptr<ITextItem> item) : AText(std::move(item)) {}

    std::string description() const override;

    // A size for the ALPHA command (x horizontal, y vertical) from a size in the given units:
    // ruler units become points; points are the given object itself; percent scales 0..100 to
    // 0..KIVAlphaExpansionMax per axis (outside 0..100 that axis is 0); other units give (0, 0).
    // An absent size reads as (0, 0).
    std::shared_ptr<IFontSize> getFontSizeKiv(const std::shared_ptr<IFontSize>& fontSize, unsigned long fontUnits,
                                              const std::shared_ptr<IRuler>& ruler) const;
};

}  // namespace tarnkit
