/*
 * Abstract getter and setter pairs that hold no state, so storage and starting values are left to
 * the implementing classes. ILine and ITextSettings inherit them virtually, which gives an object
 * a single copy of each interface even when it reaches one by several paths.
 */
#pragma once
// Single-property protocols that the label objects combine.

#include <memory>
#include <optional>
#include <string>

#include "tarnkit/labelmaker/units/Pair.h"
#include "tarnkit/labelmaker/units/Ruler.h"

namespace tarnkit {

class IRotation {
public:
    virtual ~IRotation() = default;
    virtual long rotation() const = 0;
    virtual void setRotation(long rotation) = 0;
};

class IJustify {
public:
    virtual ~IJustify() = default;
    virtual long alignment() const = 0;
    virtual void setAlignment(long alignment) = 0;
};

class IFont {
public:
    virtual ~IFont() = default;
    // An absent name is distinct from an empty string, so callers must test the optional before
    // using it.
    virtual std::optional<std::string> fontName() const = 0;
    virtual void setFontName(std::optional<std::string> fontName) = 0;
};

class IFontStyle {
public:
    virtual ~IFontStyle() = default;
    virtual unsigned long fontStyle() const = 0;
    virtual void setFontStyle(unsigned long fontStyle) = 0;
};

class IFontSizeUnits {
public:
    virtual ~IFontSizeUnits() = default;
    virtual unsigned long fontSizeUnits() const = 0;
    virtual void setFontSizeUnits(unsigned long fontSizeUnits) = 0;
};

class IPositionRuler {
public:
    virtual ~IPositionRuler() = default;
    // Can be null: an ALine built from two points and a thickness holds no ruler.
    virtual std::shared_ptr<IRuler> ruler() const = 0;
    virtual void setRuler(std::shared_ptr<IRuler> ruler) = 0;
};

class IStartPoint {
public:
    virtual ~IStartPoint() = default;
    virtual std::shared_ptr<IPoint> start() const = 0;
    virtual void setStart(std::shared_ptr<IPoint> start) = 0;
};

}  // namespace tarnkit
