#pragma once
// Converts ruler units into printer dots, points (72 per inch), inches and millimetres.
//
// Every conversion takes an optional ruler and resolution; an absent one (null) is replaced by
// the plane's own. All arithmetic is single precision, in the written order. Results stay
// fractional: callers make whole dots with saturatingTruncate (tarnkit/support/Numbers.h) or
// PrintPlane::round. A plane whose own ruler or resolution is null converts as a dots ruler and
// a resolution of 0.

#include <cstdint>
#include <memory>

#include "tarnkit/labelmaker/units/Pair.h"
#include "tarnkit/labelmaker/units/PrintResolution.h"
#include "tarnkit/labelmaker/units/Ruler.h"

namespace tarnkit {

class IPrintPlane {
public:
    using RulerRef = std::shared_ptr<IRuler>;
    using ResolutionRef = std::shared_ptr<IPrintResolution>;

    virtual ~IPrintPlane() = default;

    virtual ResolutionRef printerResolution() const = 0;
    virtual void setPrinterResolution(ResolutionRef resolution) = 0;
    virtual RulerRef ruler() const = 0;
    virtual void setRuler(RulerRef ruler) = 0;

    virtual float dotsPerUnitWithRuler(const RulerRef& ruler = nullptr,
                                       const ResolutionRef& resolution = nullptr) const = 0;
    virtual float dotsToPointsWithDots(float dots, const ResolutionRef& resolution = nullptr) const = 0;
    virtual float inchToDotsWithInchValue(float inches, const ResolutionRef& resolution = nullptr) const = 0;
    virtual float inchToPointsWithInchValue(float inches, const ResolutionRef& resolution = nullptr) const = 0;
    virtual float mmToDotsWithMMValue(float mm, const ResolutionRef& resolution = nullptr) const = 0;
    virtual float mmToPointsWithMMValue(float mm, const ResolutionRef& resolution = nullptr) const = 0;
    virtual float toPointsWithScaledNumber(float n, const RulerRef& ruler = nullptr,
                                           const ResolutionRef& resolution = nullptr) const = 0;
    virtual float toDotsWithScaledNumber(float n, const RulerRef& ruler = nullptr,
                                         const ResolutionRef& resolution = nullptr) const = 0;
    virtual float toInchWithScaledNumber(float n, const RulerRef& ruler = nullptr,
                                         const ResolutionRef& resolution = nullptr) const = 0;
    virtual float toMMWithScaledNumber(float n, const RulerRef& ruler = nullptr,
                                       const ResolutionRef& resolution = nullptr) const = 0;
    virtual std::shared_ptr<Points> toDotsWithScaledPosition(const std::shared_ptr<IPoint>& position,
                                                             const RulerRef& ruler = nullptr,
                                                             const ResolutionRef& resolution = nullptr) const = 0;
};

class PrintPlane : public IPrintPlane {
public:
    // Defaults' ruler and printer resolution, read now (later Defaults setters are not followed).
    PrintPlane();
    // The given ruler, or Defaults' when null; Defaults' printer resolution.
    explicit PrintPlane(RulerRef ruler);
    // The given ruler and resolution, each replaced by Defaults' when null.
    PrintPlane(RulerRef ruler, ResolutionRef printResolution);

    ResolutionRef printerResolution() const override { return resolution_; }
    void setPrinterResolution(ResolutionRef resolution) override { resolution_ = std::move(resolution); }
    RulerRef ruler() const override { return ruler_; }
    void setRuler(RulerRef ruler) override { ruler_ = std::move(ruler); }

    // Scale 2: dots per inch; scale 1: dots per mm; any other scale: 1.0.
    float dotsPerUnitWithRuler(const RulerRef& ruler = nullptr,
                               const ResolutionRef& resolution = nullptr) const override;
    // (dots x 72) / dotsPerInch.
    float dotsToPointsWithDots(float dots, const ResolutionRef& resolution = nullptr) const override;
    float inchToDotsWithInchValue(float inches, const ResolutionRef& resolution = nullptr) const override;
    // inches x 72, whatever the resolution.
    float inchToPointsWithInchValue(float inches, const ResolutionRef& resolution = nullptr) const override;
    float mmToDotsWithMMValue(float mm, const ResolutionRef& resolution = nullptr) const override;
    // (mm x 72) / 25.4, whatever the resolution.
    float mmToPointsWithMMValue(float mm, const ResolutionRef& resolution = nullptr) const override;
    float toPointsWithScaledNumber(float n, const RulerRef& ruler = nullptr,
                                   const ResolutionRef& resolution = nullptr) const override;
    // dotsPerUnit x n.
    float toDotsWithScaledNumber(float n, const RulerRef& ruler = nullptr,
                                 const ResolutionRef& resolution = nullptr) const override;
    float toInchWithScaledNumber(float n, const RulerRef& ruler = nullptr,
                                 const ResolutionRef& resolution = nullptr) const override;
    float toMMWithScaledNumber(float n, const RulerRef& ruler = nullptr,
                               const ResolutionRef& resolution = nullptr) const override;
    // A new Points (x x dotsPerUnit, y x dotsPerUnit); a null position gives (0, 0).
    std::shared_ptr<Points> toDotsWithScaledPosition(const std::shared_ptr<IPoint>& position,
                                                     const RulerRef& ruler = nullptr,
                                                     const ResolutionRef& resolution = nullptr) const override;

    // Rounds halves away from zero (2.5 -> 3, -2.5 -> -3) in single precision; saturates at the
    // limits of a 32-bit integer, NaN gives 0.
    static std::int32_t round(float x);

private:
    const IRuler* rulerOr(const RulerRef& ruler) const;
    const IPrintResolution* resolutionOr(const ResolutionRef& resolution) const;
    float dotsPerInchOf(const ResolutionRef& resolution) const;

    RulerRef ruler_;
    ResolutionRef resolution_;
};

}  // namespace tarnkit
