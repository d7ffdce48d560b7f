/*
 * Turns one USB device into records that the link and the listing can keep. Checks run from cheap
 * to costly: the descriptor result, then the vendor, and only then is the device opened and asked
 * for its interfaces. A failed check returns an empty examination with a null `last`, which
 * callers test.
 */
#include "tarnkit/connections/usb/UsbDiscovery.h"

#include "tarnkit/connections/usb/UsbComm.h"
#include "tarnkit/connections/usb/UsbSettings.h"
#include "tarnkit/support/Log.h"

namespace tarnkit {
namespace {

std::shared_ptr<UsbInterfaceInfo> recordOf(const UsbDevice& device) {
    auto record = std::make_shared<UsbInterfaceInfo>();
    record->setInterfaceVendorId(device.vendorId);
    record->setInterfaceProductId(device.productId);
    record->setDeviceKey(device.key);
    return record;
}

}  // namespace

UsbExamination examineUsbDevice(UsbBackend& backend, const UsbDevice& device, bool reportUnwanted) {
    UsbExamination examination;
    if (device.descriptorResult != 0) {
        log::console("Couldn’t create a device interface (" + usbResultText(device.descriptorResult) + ")");
        return examination;
    }
    if (!isAcceptedVendorId(device.vendorId)) {
        if (reportUnwanted) {
            log::console("Found unwanted device (vendor = " + std::to_string(device.vendorId) +
                         ", product = " + std::to_string(device.productId) + ")");
        }
        return examination;
    }
    std::unique_ptr<UsbOpenDevice> opened;
    int result = backend.openDevice(device, opened);
    if (result != 0 || !opened) {
        log::console("Unable to open device: " + usbResultText(result));
        return examination;
    }
    std::vector<std::shared_ptr<UsbInterface>> interfaces;
    result = opened->interfaces(interfaces);
    // An error that still yields some interfaces is not reported; those found are used.
    if (interfaces.empty() && result != 0) {
        log::console("Unable to find interfaces on device: " + usbResultText(result));
    }
    // One record per interface: each record opens its own interface.
    for (auto& interface : interfaces) {
        auto record = recordOf(device);
        // The record takes over the shared pointer, so the interface stays owned after `opened` is
        // destroyed on return.
        record->setInterface(std::move(interface));
        examination.records.push_back(std::move(record));
    }
    // With two interfaces `last` is the same object as the second record; with none it is a fresh
    // record with identifiers and key but no interface set.
    examination.last = examination.records.empty() ? recordOf(device) : examination.records.back();
    return examination;
}

}  // namespace tarnkit
