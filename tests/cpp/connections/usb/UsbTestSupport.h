#pragma once

#include "tarnkit/connections/usb/UsbSettings.h"
#include "tests/support/Eventually.h"
#include "tests/support/LogCapture.h"
#include "tests/support/btusb/FakeUsbBackend.h"

namespace tarnkit::test {

inline constexpr std::uint16_t kMakerVendor = 4660;   // 0x1234
inline constexpr std::uint16_t kSecondVendor = 65535;

// Accepts the two test vendors for the life of the object.
class AcceptedVendors {
public:
    AcceptedVendors() : previous_(acceptedVendorIds()) { setAcceptedVendorIds({kMakerVendor, kSecondVendor}); }
    ~AcceptedVendors() { setAcceptedVendorIds(previous_); }

private:
    std::vector<std::uint16_t> previous_;
};

}  // namespace tarnkit::test
