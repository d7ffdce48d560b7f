#pragma once
// Helpers shared by the Vorn writer tests.

#include <memory>
#include <string>

#include "tarnkit/labelmaker/units/Defaults.h"
#include "tarnkit/labelmaker/units/UnitConstants.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit::test {

// Runs f and returns the exception it throws as "name: reason" ("" when none).
template <typename F>
std::string thrown(F&& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.name() + ": " + e.reason();
    }
    return "";
}

// Restores the process-wide defaults a test changes.
class DefaultsGuard {
public:
    ~DefaultsGuard() {
        Defaults::SetRuler(ruler_);
        Defaults::SetPrinterResolution(resolution_);
        resolution_->SetDotsPerInch(dpi_);
        Defaults::SetCellSize(cell_);
        Defaults::SetCellSizeRect(rect_);
    }

private:
    std::shared_ptr<IRuler> ruler_ = Defaults::ruler();
    std::shared_ptr<PrintResolution> resolution_ = Defaults::printerResolution();
    float dpi_ = resolution_->dotsPerInch();
    std::shared_ptr<ICellSquare> cell_ = Defaults::cellSize();
    std::shared_ptr<ICellRect> rect_ = Defaults::cellSizeRect();
};

inline std::shared_ptr<IRuler> inchRuler() { return std::make_shared<Ruler>(ScaleEnum::INCH); }
inline std::shared_ptr<IRuler> dotRuler() { return std::make_shared<Ruler>(ScaleEnum::DOT); }

}  // namespace tarnkit::test
