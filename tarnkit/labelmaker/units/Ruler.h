#pragma once
// The unit in which a label object's positions and sizes are given.

#include <memory>

namespace tarnkit {

// Ruler scales.
struct ScaleEnum {
    enum Value : long { DOT = 0, MM = 1, INCH = 2 };
};

class IRuler {
public:
    virtual ~IRuler() = default;
    // 0 printer dots, 1 millimetres, 2 inches; any other value converts as dots.
    virtual long scale() const = 0;
    virtual void setScale(long scale) = 0;
};

class Ruler : public IRuler {
public:
    // Scale 0: printer dots.
    Ruler() = default;
    explicit Ruler(long scale) : scale_(scale) {}

    long scale() const override { return scale_; }
    void setScale(long scale) override { scale_ = scale; }

private:
    long scale_ = 0;
};

}  // namespace tarnkit
