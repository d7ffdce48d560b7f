#pragma once
// Helpers shared by the Kiv writer tests.

#include <memory>
#include <string>

#include "tarnkit/labelmaker/units/Defaults.h"
#include "tarnkit/labelmaker/units/PrintResolution.h"
#include "tarnkit/labelmaker/units/Ruler.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit::test {

// Runs f and returns "name|reason" of the tarnkit::Exception it raises ("" when none).
template <typename F>
std::string raised(F&& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.name() + "|" + e.reason();
    }
    return "";
}

// Puts back the process-wide ruler and resolution that a test changes.
class DefaultsGuard {
public:
    DefaultsGuard() : ruler_(Defaults::ruler()), resolution_(Defaults::printerResolution()) {}
    ~DefaultsGuard() {
        Defaults::SetRuler(ruler_);
        Defaults::SetPrinterResolution(resolution_);
    }
    DefaultsGuard(const DefaultsGuard&) = delete;
    DefaultsGuard& operator=(const DefaultsGuard&) = delete;

    static void useDpi(float dpi) { Defaults::SetPrinterResolution(std::make_shared<PrintResolution>(dpi, 2)); }

private:
    std::shared_ptr<IRuler> ruler_;
    std::shared_ptr<PrintResolution> resolution_;
};

inline std::shared_ptr<IRuler> inches() { return std::make_shared<Ruler>(ScaleEnum::INCH); }
inline std::shared_ptr<IRuler> millimetres() { return std::make_shared<Ruler>(ScaleEnum::MM); }

}  // namespace tarnkit::test
