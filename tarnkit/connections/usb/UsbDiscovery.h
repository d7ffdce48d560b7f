#pragma once
// The examination of one USB device, shared by the link and the device listing.

#include <memory>
#include <vector>

#include "tarnkit/connections/usb/UsbBackend.h"
#include "tarnkit/connections/usb/UsbInterfaceInfo.h"

namespace tarnkit {

struct UsbExamination {
    // One record per interface of an accepted device that could be opened.
    std::vector<std::shared_ptr<UsbInterfaceInfo>> records;
    // The record of the device examined (its last interface); null when it was not accepted.
    std::shared_ptr<UsbInterfaceInfo> last;
};

// Prints the failure lines of discovery; a device of another vendor is reported only when
// `reportUnwanted` is set.
UsbExamination examineUsbDevice(UsbBackend& backend, const UsbDevice& device, bool reportUnwanted);

}  // namespace tarnkit
