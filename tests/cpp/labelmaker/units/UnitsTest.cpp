/*
 * Checks how lengths given in inches, millimetres or plain dots become printer dots and points,
 * and how whole dots are rounded. A ruler's scale selects the unit and a resolution supplies the
 * dots per inch or millimetre; a print plane combines the two and takes from the process-wide
 * defaults whatever its constructor was not given. Those defaults are shared objects, so a test
 * that changes them declares a guard first, which puts them back at the end. Many results are
 * compared exactly in single precision, so the expected values repeat the order of the
 * calculation.
 */
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "tarnkit/labelmaker/units/CellSize.h"
#include "tarnkit/labelmaker/units/Defaults.h"
#include "tarnkit/labelmaker/units/PrintPlane.h"
#include "tarnkit/labelmaker/units/UnitConstants.h"
#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Numbers.h"

namespace tarnkit {
namespace {

// Scale 2 reads numbers as inches and 1 as millimetres; the other scales tried here, 0, 5 and -1,
// leave them as dots.
std::shared_ptr<IRuler> ruler(long scale) { return std::make_shared<Ruler>(scale); }
// Unit 2 means the value is in dots per inch; unit 1 would be dots per millimetre.
std::shared_ptr<PrintResolution> dpi(float value) { return std::make_shared<PrintResolution>(value, 2); }

// Restores the process-wide defaults a test changes.
class DefaultsGuard {
public:
    // Putting the old resolution object back is not enough: a test may have changed its value in
    // place through the shared pointer, so the value is reset too.
    ~DefaultsGuard() {
        Defaults::SetRuler(ruler_);
        Defaults::SetPrinterResolution(resolution_);
        resolution_->SetDotsPerInch(DEFAULT_DPI);
    }

private:
    // Both are read when the guard is constructed, so it has to be declared before the test
    // changes a default.
    std::shared_ptr<IRuler> ruler_ = Defaults::ruler();
    std::shared_ptr<PrintResolution> resolution_ = Defaults::printerResolution();
};

TEST(UnitsTest, ConstantsAreSinglePrecision) {
    EXPECT_EQ(DEFAULT_DPI, 300.0f);
    // 25.4 has no exact float value. Widening the constant to double shows the stored one, which
    // the conversions below carry along.
    EXPECT_EQ(static_cast<double>(MM_PER_INCH), 25.399999618530273);
    EXPECT_EQ(POINTS_PER_INCH, 72.0f);
}

TEST(UnitsTest, ResolutionKeepsBothValuesInStep) {
    PrintResolution inch(203.0f, 2);
    EXPECT_EQ(inch.dotsPerInch(), 203.0f);
    EXPECT_EQ(inch.dotsPerMM(), 203.0f / 25.4f);
    EXPECT_NEAR(inch.dotsPerMM(), 7.992126f, 1e-6);

    PrintResolution mm(8.0f, 1);
    EXPECT_EQ(mm.dotsPerMM(), 8.0f);
    // 8 x 25.4 in single precision, which lands just below 203.2.
    EXPECT_EQ(static_cast<double>(mm.dotsPerInch()), 203.19999694824219);

    // The lower-case setters change one value only.
    mm.setDotsPerInch(600.0f);
    EXPECT_EQ(mm.dotsPerMM(), 8.0f);
}

TEST(UnitsTest, ResolutionRefusesOtherUnits) {
    for (long unit : {0L, 3L, -1L}) {
        try {
            PrintResolution r(300.0f, unit);
            FAIL() << "unit " << unit;
        } catch (const Exception& e) {
            EXPECT_EQ(e.name(), "NSInvalidArgumentException");
            EXPECT_EQ(e.reason(), "Invalid unit for resolution.");
        }
    }
}

TEST(UnitsTest, ConversionsAt300Dpi) {
    PrintPlane plane(ruler(0), dpi(300.0f));
    struct Case { long scale; float value; float dots; };
    const Case cases[] = {
        {2, 1.0f, 300.0f}, {2, 0.015f, 0.015f * 300.0f}, {1, 10.0f, (300.0f / 25.4f) * 10.0f},
        {0, 17.5f, 17.5f}, {5, 17.5f, 17.5f}, {-1, 3.0f, 3.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plane.toDotsWithScaledNumber(c.value, ruler(c.scale)), c.dots) << c.scale;
    }
    // 0.015 inch at 300 dpi is about 4.5 dots: truncation gives 4 and rounding gives 5, so the two
    // are not interchangeable for bar widths.
    EXPECT_EQ(saturatingTruncate(plane.toDotsWithScaledNumber(0.015f, ruler(2))), 4);
    EXPECT_EQ(PrintPlane::round(plane.toDotsWithScaledNumber(0.015f, ruler(2))), 5);
    EXPECT_EQ(saturatingTruncate(plane.toDotsWithScaledNumber(10.0f, ruler(1))), 118);

    EXPECT_EQ(plane.dotsToPointsWithDots(300.0f), 72.0f);
    // One inch is 300 dots at this resolution, and those are 72 points again.
    EXPECT_EQ(plane.toPointsWithScaledNumber(1.0f, ruler(2)), 72.0f);
    // No ruler is passed, so the plane's own with scale 0 applies and 150 counts as dots: 150 /
    // 300 is half an inch.
    EXPECT_EQ(plane.toInchWithScaledNumber(150.0f), 0.5f);
    EXPECT_EQ(plane.toMMWithScaledNumber(1.0f, ruler(1)), 1.0f);
    EXPECT_EQ(plane.inchToDotsWithInchValue(2.0f), 600.0f);
    EXPECT_EQ(plane.mmToDotsWithMMValue(25.4f), (300.0f / 25.4f) * 25.4f);
}

TEST(UnitsTest, PointConversionsIgnoreTheResolution) {
    PrintPlane plane;
    for (float d : {0.0f, 72.0f, 203.0f, 600.0f}) {
        // Even 0 dpi must not matter: 1.5 inches are 1.5 x 72 = 108 points without going through
        // dots.
        auto r = dpi(d);
        EXPECT_EQ(plane.inchToPointsWithInchValue(1.5f, r), 108.0f);
        EXPECT_EQ(plane.mmToPointsWithMMValue(25.4f, r), (25.4f * 72.0f) / 25.4f);
    }
}

TEST(UnitsTest, PositionsConvertAndAbsentGivesOrigin) {
    PrintPlane plane(ruler(2), dpi(300.0f));
    auto p = plane.toDotsWithScaledPosition(std::make_shared<Points>(1.0f, 0.5f));
    EXPECT_EQ(p->x(), 300.0f);
    EXPECT_EQ(p->y(), 150.0f);
    // A missing position gives a point at 0, 0 and not a null pointer, so the result can be used
    // without a check.
    auto none = plane.toDotsWithScaledPosition(nullptr);
    EXPECT_EQ(none->x(), 0.0f);
    EXPECT_EQ(none->y(), 0.0f);
}

TEST(UnitsTest, RoundsHalvesAwayFromZero) {
    struct Case { float in; std::int32_t out; };
    const Case cases[] = {
        {0.4999f, 0}, {0.5f, 1}, {-0.5f, -1}, {2.5f, 3}, {-2.5f, -3}, {0.0f, 0}, {4.4f, 4}, {-4.4f, -4},
    };
    for (const Case& c : cases) EXPECT_EQ(PrintPlane::round(c.in), c.out) << c.in;
}

TEST(UnitsTest, ZeroResolutionSaturatesInsteadOfUndefinedConversion) {
    // A 0-dpi resolution makes the conversions infinite or NaN; whole dots saturate.
    PrintPlane plane(ruler(0), dpi(0.0f));
    // 10 dots at 0 dpi divide by zero, which gives infinity; 0 dots below give 0 / 0, which is
    // NaN.
    const float inf = plane.dotsToPointsWithDots(10.0f);
    EXPECT_TRUE(std::isinf(inf));
    EXPECT_TRUE(std::isnan(plane.toInchWithScaledNumber(0.0f)));
    // Converting such a float straight to an integer is undefined in C++, so infinities go to the
    // nearest limit and NaN becomes 0.
    EXPECT_EQ(PrintPlane::round(inf), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(PrintPlane::round(-inf), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(PrintPlane::round(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(saturatingTruncate(plane.toInchWithScaledNumber(0.0f)), 0);
    // A finite value is held at the limit as well: 3000000000 is above 2147483647.
    EXPECT_EQ(PrintPlane::round(3e9f), std::numeric_limits<std::int32_t>::max());
}

TEST(UnitsTest, PlaneWithoutRulerOrResolutionDoesNotCrash) {
    PrintPlane plane;
    plane.setRuler(nullptr);
    plane.setPrinterResolution(nullptr);
    // Without a ruler the number passes through as dots and needs no resolution. The inch ruler on
    // the next line does need one, and the result is then 0.
    EXPECT_EQ(plane.toDotsWithScaledNumber(7.0f), 7.0f);
    EXPECT_EQ(plane.toDotsWithScaledNumber(7.0f, ruler(2)), 0.0f);
}

TEST(UnitsTest, DefaultsStartValues) {
    EXPECT_EQ(Defaults::alignment(), 1);
    EXPECT_EQ(Defaults::rotation(), 0);
    EXPECT_EQ(Defaults::printerResolution()->dotsPerInch(), 300.0f);
    EXPECT_EQ(Defaults::printerResolution()->dotsPerMM(), 300.0f / 25.4f);
    EXPECT_EQ(Defaults::ruler()->scale(), 0);
    EXPECT_EQ(Defaults::cellSize()->xdim(), 0.015f);
    EXPECT_EQ(Defaults::cellSize()->ruler()->scale(), 2);
    EXPECT_EQ(Defaults::cellSizeRect()->xdim(), 0.015f);
    EXPECT_EQ(Defaults::cellSizeRect()->ydim(), 0.03f);
    EXPECT_EQ(Defaults::cellSizeRect()->ruler()->scale(), 2);
    // The two default cells hold separate ruler objects, so replacing or changing one does not
    // touch the other.
    EXPECT_NE(Defaults::cellSize()->ruler(), Defaults::cellSizeRect()->ruler());
}

TEST(UnitsTest, PlanesReadDefaultsAtConstruction) {
    DefaultsGuard guard;
    // Keeps the ruler it found when constructed. SetRuler puts another object in the defaults, so
    // this plane still reads 1 as one dot while the later one reads it as an inch.
    PrintPlane before;
    Defaults::SetRuler(ruler(2));
    PrintPlane after;
    EXPECT_EQ(after.toDotsWithScaledNumber(1.0f), 300.0f);
    EXPECT_EQ(before.toDotsWithScaledNumber(1.0f), 1.0f);
    // A null ruler argument to the constructor falls back on the defaults too.
    EXPECT_EQ(PrintPlane(nullptr).toDotsWithScaledNumber(1.0f), 300.0f);
}

TEST(UnitsTest, DefaultResolutionIsSharedByReference) {
    DefaultsGuard guard;
    PrintPlane plane(ruler(2));
    // Changes the shared object in place instead of replacing it, so a plane built earlier sees
    // 600 dpi at once.
    Defaults::printerResolution()->SetDotsPerInch(600.0f);
    EXPECT_EQ(plane.toDotsWithScaledNumber(1.0f), 600.0f);
    EXPECT_EQ(plane.printerResolution(), Defaults::printerResolution());
}

TEST(UnitsTest, CellSizesAndPairs) {
    auto inch = ruler(2);
    CellRect rect(0.02f, 0.04f, inch);
    EXPECT_EQ(rect.xdim(), 0.02f);
    EXPECT_EQ(rect.ydim(), 0.04f);
    // Compares pointers: the rectangle holds the ruler it was given, not a copy.
    EXPECT_EQ(rect.ruler(), inch);
    EXPECT_EQ(CellRect().ruler(), nullptr);
    EXPECT_EQ(CellSquare().xdim(), 0.0f);

    std::shared_ptr<IPoint> point = std::make_shared<Points>(1.0f, 2.0f);
    point->setX(3.0f);
    EXPECT_EQ(point->x(), 3.0f);
    EXPECT_EQ(FontSize(4.0f, 5.0f).y(), 5.0f);
}

}  // namespace
}  // namespace tarnkit
