#pragma once
// Printer resolution: dots per inch and dots per millimetre.

namespace tarnkit {

class IPrintResolution {
public:
    virtual ~IPrintResolution() = default;
    virtual float dotsPerInch() const = 0;
    virtual void setDotsPerInch(float value) = 0;
    virtual float dotsPerMM() const = 0;
    virtual void setDotsPerMM(float value) = 0;
};

class PrintResolution : public IPrintResolution {
public:
    // Both values 0.0.
    PrintResolution() = default;
    // unit 2: value is dots per inch; unit 1: dots per millimetre. Any other unit throws
    // NSInvalidArgumentException "Invalid unit for resolution.".
    PrintResolution(float dotsPerUnit, long unit);

    // Set one value and derive the other through 25.4 mm per inch.
    void SetDotsPerInch(float value);
    void SetDotsPerMM(float value);

    // Plain accessors: each changes only its own value, leaving the two out of step.
    float dotsPerInch() const override { return dotsPerInch_; }
    void setDotsPerInch(float value) override { dotsPerInch_ = value; }
    float dotsPerMM() const override { return dotsPerMM_; }
    void setDotsPerMM(float value) override { dotsPerMM_ = value; }

private:
    float dotsPerInch_ = 0.0f;
    float dotsPerMM_ = 0.0f;
};

}  // namespace tarnkit
