#pragma once

#include <thread>

#include "tarnkit/connections/usb/UsbSettings.h"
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

// Waits (real time) until the condition holds, at most five seconds.
template <typename Condition>
bool eventually(Condition condition) {
    for (int i = 0; i < 500 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}

}  // namespace tarnkit::test
