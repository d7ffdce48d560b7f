/*
 * Splits a text object in two: AText keeps the settings that apply to the whole object, and its
 * list holds one ITextItem per line with that line's own position, size and data. Callers build
 * items, usually as TextItem, and pass them to the constructor, to setText or into the list that
 * text() returns. Output is asked for through description(), which calls the virtual
 * toStringWithPrintPlane with a null plane, so an override of the latter must accept null. Items,
 * points, sizes and rulers are held by shared pointer, so a change made through one holder is seen
 * by the others.
 */
#pragma once
// Text objects of the language-neutral model: settings shared by all lines of a text object and
// one item (position, size, data) per line.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarnkit/labelmaker/model/LabelObject.h"
#include "tarnkit/labelmaker/model/Settings.h"
#include "tarnkit/labelmaker/units/PrintPlane.h"

namespace tarnkit {

// Adds no members of its own. ITextItem has no font name, style, alignment or rotation, so lines
// that differ in one of these need separate text objects.
class ITextSettings : public virtual IFont, public virtual IFontStyle, public virtual IFontSizeUnits,
                      public virtual IJustify, public virtual IRotation, public virtual IPositionRuler {};

class ITextItem {
public:
    virtual ~ITextItem() = default;
    virtual std::shared_ptr<IPoint> start() const = 0;
    virtual void setStart(std::shared_ptr<IPoint> start) = 0;
    virtual std::string data() const = 0;
    virtual void setData(std::string data) = 0;
    virtual std::shared_ptr<IFontSize> fontSize() const = 0;
    virtual void setFontSize(std::shared_ptr<IFontSize> fontSize) = 0;
};

using TextItemList = std::vector<std::shared_ptr<ITextItem>>;

class IText : public virtual ITextSettings, public virtual ILabelObject {
public:
    // The items in output order; append to the returned list to add lines.
    virtual TextItemList& text() = 0;
    // Only the list is const here: its elements point to non-const items, whose setters can still
    // be called.
    virtual const TextItemList& text() const = 0;
    // Replaces the whole list. Passing a copy duplicates the pointers, not the items, so two texts
    // given the same list share their lines.
    virtual void setText(TextItemList text) = 0;
};

class AText : public virtual IText {
public:
    // No items, no ruler, no font name, plain style, sizes in points, alignment 0, no rotation.
    AText() = default;
    // The item is stored unchecked: a null pointer still becomes an entry, and the list then has
    // size 1.
    explicit AText(std::shared_ptr<ITextItem> item) { text_.push_back(std::move(item)); }

    // toStringWithPrintPlane with no plane.
    std::string description() const override { return toStringWithPrintPlane(nullptr); }
    // "" here; writers override description.
    virtual std::string toStringWithPrintPlane(const std::shared_ptr<IPrintPlane>& plane) const;

    TextItemList& text() override { return text_; }
    const TextItemList& text() const override { return text_; }
    void setText(TextItemList text) override { text_ = std::move(text); }
    std::shared_ptr<IRuler> ruler() const override { return ruler_; }
    void setRuler(std::shared_ptr<IRuler> ruler) override { ruler_ = std::move(ruler); }
    std::optional<std::string> fontName() const override { return fontName_; }
    void setFontName(std::optional<std::string> fontName) override { fontName_ = std::move(fontName); }
    unsigned long fontStyle() const override { return fontStyle_; }
    void setFontStyle(unsigned long fontStyle) override { fontStyle_ = fontStyle; }
    unsigned long fontSizeUnits() const override { return fontSizeUnits_; }
    void setFontSizeUnits(unsigned long units) override { fontSizeUnits_ = units; }
    long alignment() const override { return alignment_; }
    void setAlignment(long alignment) override { alignment_ = alignment; }
    long rotation() const override { return rotation_; }
    void setRotation(long rotation) override { rotation_ = rotation; }

private:
    TextItemList text_;
    std::shared_ptr<IRuler> ruler_;
    std::optional<std::string> fontName_;
    unsigned long fontStyle_ = 0;
    // Starts at 1, the value behind the sizes in points that the default constructor promises,
    // while the other numeric settings start at 0.
    unsigned long fontSizeUnits_ = 1;
    long alignment_ = 0;
    long rotation_ = 0;
};

class ATextItem : public virtual ITextItem {
public:
    ATextItem() = default;
    // The size starts as a new FontSize (0, 0).
    ATextItem(std::shared_ptr<IPoint> start, std::string data)
        : start_(std::move(start)), data_(std::move(data)) {}

    std::shared_ptr<IPoint> start() const override { return start_; }
    void setStart(std::shared_ptr<IPoint> start) override { start_ = std::move(start); }
    std::string data() const override { return data_; }
    void setData(std::string data) override { data_ = std::move(data); }
    // Never absent: a size set to null is replaced by a new (0, 0) size when read.
    std::shared_ptr<IFontSize> fontSize() const override;
    void setFontSize(std::shared_ptr<IFontSize> fontSize) override { fontSize_ = std::move(fontSize); }
    // Not virtual and not part of ITextItem; it forwards to the virtual setter, so an override of
    // setFontSize also takes effect through this name.
    void SetFontSize(std::shared_ptr<IFontSize> fontSize) { setFontSize(std::move(fontSize)); }

private:
    std::shared_ptr<IPoint> start_;
    std::string data_;
    // Mutable because the const getter stores a new size here when it finds null. With this
    // initial value, that happens only after a null has been set.
    mutable std::shared_ptr<IFontSize> fontSize_ = std::make_shared<FontSize>(0.0f, 0.0f);
};

class TextItem : public ATextItem {
public:
    TextItem() = default;
    TextItem(std::shared_ptr<IPoint> start, std::string data) : ATextItem(std::move(start), std::move(data)) {}
    // The base constructor first creates the (0, 0) size, then the given one replaces it. A null
    // argument therefore reads back as (0, 0).
    TextItem(std::shared_ptr<IPoint> start, std::shared_ptr<IFontSize> fontSize, std::string data)
        : ATextItem(std::move(start), std::move(data)) {
        setFontSize(std::move(fontSize));
    }
    TextItem(float x, float y, std::string data) : TextItem(std::make_shared<Points>(x, y), std::move(data)) {}
    // Position comes before size: (10, 20, 8, 12, "A") puts "A" at (10, 20) with size (8, 12). The
    // four numbers share one type, so swapped pairs still compile.
    TextItem(float x, float y, float sizeX, float sizeY, std::string data)
        : TextItem(std::make_shared<Points>(x, y), std::make_shared<FontSize>(sizeX, sizeY), std::move(data)) {}
};

}  // namespace tarnkit
