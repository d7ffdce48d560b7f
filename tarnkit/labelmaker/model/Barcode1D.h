/*
 * Stores what an application sets for linear barcodes, behind abstract interfaces that rendering
 * code can read. A caller builds items, each with its own start point, height and data, and
 * collects them in an ABarcode1D, which keeps the settings common to the list. Rulers, points,
 * widths and items are held by shared pointer, so a change made to one through another owner shows
 * here as well. Setters store what they are given without a check, null pointers included.
 */
#pragma once
// 1D barcodes of the language-neutral model: one object carries several symbols of one type and
// one set of settings, one per barcode item.

#include <memory>
#include <string>
#include <vector>

#include "tarnkit/labelmaker/model/LabelObject.h"
#include "tarnkit/labelmaker/model/Settings.h"

namespace tarnkit {

// The ruler inherited here is separate from the barcode's own: ABarWidths and ABarcode1D each keep
// a ruler_, and setting one leaves the other as it was.
class IBarWidths : public virtual IPositionRuler {
public:
    virtual float narrowBar() const = 0;
    virtual void setNarrowBar(float narrowBar) = 0;
    virtual float wideBar() const = 0;
    virtual void setWideBar(float wideBar) = 0;
};

class IBarcodeType1D {
public:
    virtual ~IBarcodeType1D() = default;
    virtual long barcodeType() const = 0;
    virtual void setBarcodeType(long barcodeType) = 0;
};

// The bases are virtual so that a class reaching one of them by several paths still has a single
// copy, and one override of ruler() or rotation() serves every path.
class IBarcode_1D_Properties : public virtual IRotation, public virtual IBarcodeType1D,
                               public virtual IPositionRuler {
public:
    virtual std::shared_ptr<IBarWidths> barWidths() const = 0;
    virtual void setBarWidths(std::shared_ptr<IBarWidths> barWidths) = 0;
    virtual bool printHumanReadable() const = 0;
    virtual void setPrintHumanReadable(bool printHumanReadable) = 0;
};

class IBarcodeItem : public virtual IStartPoint {
public:
    virtual float height() const = 0;
    virtual void setHeight(float height) = 0;
    virtual std::string data() const = 0;
    virtual void setData(std::string data) = 0;
};

using BarcodeItemList = std::vector<std::shared_ptr<IBarcodeItem>>;

class ILinearSymbol : public virtual IBarcode_1D_Properties, public virtual ILabelObject {
public:
    // Gives direct access to the stored list, so items can be added or removed without setBarcodes
    // being called. An override of setBarcodes therefore doesn't see every change.
    virtual BarcodeItemList& barcodes() = 0;
    virtual const BarcodeItemList& barcodes() const = 0;
    virtual void setBarcodes(BarcodeItemList barcodes) = 0;
};

class ABarWidths : public virtual IBarWidths {
public:
    // Refused: concrete bar widths supply their own defaults.
    ABarWidths();
    // Leaves the ruler null; call setRuler if the widths need one.
    ABarWidths(float narrowBar, float wideBar) : narrowBar_(narrowBar), wideBar_(wideBar) {}

    std::shared_ptr<IRuler> ruler() const override { return ruler_; }
    void setRuler(std::shared_ptr<IRuler> ruler) override { ruler_ = std::move(ruler); }
    float narrowBar() const override { return narrowBar_; }
    void setNarrowBar(float narrowBar) override { narrowBar_ = narrowBar; }
    float wideBar() const override { return wideBar_; }
    void setWideBar(float wideBar) override { wideBar_ = wideBar; }

private:
    float narrowBar_ = 0.0f;
    float wideBar_ = 0.0f;
    std::shared_ptr<IRuler> ruler_;
};

class ABarcode1D : public virtual ILinearSymbol {
public:
    ABarcode1D() = default;
    // A null item is stored and counted like any other: description() then reports "Count: 1", and
    // code that walks the list meets the null pointer.
    explicit ABarcode1D(std::shared_ptr<IBarcodeItem> item) { barcodes_.push_back(std::move(item)); }

    // "Barcode Type: %lu, Count: %lu"; writers override it with command text.
    std::string description() const override;

    BarcodeItemList& barcodes() override { return barcodes_; }
    const BarcodeItemList& barcodes() const override { return barcodes_; }
    // Replaces the whole list rather than adding to it. A reference obtained from barcodes() stays
    // valid and shows the new items, but iterators into the old list do not survive.
    void setBarcodes(BarcodeItemList barcodes) override { barcodes_ = std::move(barcodes); }
    // Forwards to the virtual setBarcodes, so a subclass that overrides that one is respected here
    // too.
    void SetBarcodes(BarcodeItemList barcodes) { setBarcodes(std::move(barcodes)); }
    bool printHumanReadable() const override { return printHumanReadable_; }
    void setPrintHumanReadable(bool value) override { printHumanReadable_ = value; }
    long barcodeType() const override { return barcodeType_; }
    void setBarcodeType(long barcodeType) override { barcodeType_ = barcodeType; }
    std::shared_ptr<IRuler> ruler() const override { return ruler_; }
    void setRuler(std::shared_ptr<IRuler> ruler) override { ruler_ = std::move(ruler); }
    std::shared_ptr<IBarWidths> barWidths() const override { return barWidths_; }
    void setBarWidths(std::shared_ptr<IBarWidths> barWidths) override { barWidths_ = std::move(barWidths); }
    long rotation() const override { return rotation_; }
    void setRotation(long rotation) override { rotation_ = rotation; }

private:
    bool printHumanReadable_ = false;
    BarcodeItemList barcodes_;
    long barcodeType_ = 0;
    std::shared_ptr<IRuler> ruler_;
    // Null until setBarWidths is called, as is the ruler above; no default is filled in at this
    // level.
    std::shared_ptr<IBarWidths> barWidths_;
    long rotation_ = 0;
};

class ABarcodeItem : public virtual IBarcodeItem {
public:
    ABarcodeItem() = default;
    // Height 0: the printer's default height.
    ABarcodeItem(std::shared_ptr<IPoint> start, std::string data)
        : start_(std::move(start)), data_(std::move(data)) {}

    float height() const override { return height_; }
    void setHeight(float height) override { height_ = height; }
    std::shared_ptr<IPoint> start() const override { return start_; }
    void setStart(std::shared_ptr<IPoint> start) override { start_ = std::move(start); }
    std::string data() const override { return data_; }
    void setData(std::string data) override { data_ = std::move(data); }

private:
    float height_ = 0.0f;
    std::shared_ptr<IPoint> start_;
    std::string data_;
};

class BarcodeItem : public ABarcodeItem {
public:
    BarcodeItem() = default;
    BarcodeItem(std::shared_ptr<IPoint> start, std::string data) : ABarcodeItem(std::move(start), std::move(data)) {}
    BarcodeItem(std::shared_ptr<IPoint> start, float height, std::string data)
        : ABarcodeItem(std::move(start), std::move(data)) {
        // The base constructor takes no height and the field is private to it, so the height is
        // set afterwards, replacing the initial 0.
        setHeight(height);
    }
    // Makes a new point for this item, so items built from coordinates never share a start, unlike
    // items given the same point pointer.
    BarcodeItem(float xStart, float yStart, std::string data)
        : BarcodeItem(std::make_shared<Points>(xStart, yStart), std::move(data)) {}
    BarcodeItem(float xStart, float yStart, float height, std::string data)
        : BarcodeItem(std::make_shared<Points>(xStart, yStart), height, std::move(data)) {}
};

}  // namespace tarnkit
