#pragma once
// A stand-alone listing of the maker's USB printers: the vendor and product identifiers of every
// interface of every accepted device attached at the moment of the request.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tarnkit/connections/usb/UsbBackend.h"
#include "tarnkit/connections/usb/UsbInterfaceInfo.h"

namespace tarnkit {

class UsbConnection {
public:
    explicit UsbConnection(std::shared_ptr<UsbBackend> backend = libusbBackend());

    // One pair of decimal texts (vendor, product) per interface found; when none is attached,
    // "USB Device Not Found." in the log and a single pair of empty texts.
    std::vector<std::vector<std::string>> availableDevices();
    // Examines every device attached now, replacing the list of the last request.
    void startUsbMonitoring();
    // Examines one device; always 0.
    std::int32_t rawDeviceAdded(const UsbDevice& device);

    std::vector<std::shared_ptr<UsbInterfaceInfo>> discoveredInterfaces() const;
    void setDiscoveredInterfaces(std::vector<std::shared_ptr<UsbInterfaceInfo>> value);
    std::shared_ptr<UsbInterfaceInfo> interfaceInfo() const;
    void setInterfaceInfo(std::shared_ptr<UsbInterfaceInfo> value);

    std::int32_t kr() const { return kr_; }

private:
    std::shared_ptr<UsbBackend> backend_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<UsbInterfaceInfo>> discoveredInterfaces_;
    std::shared_ptr<UsbInterfaceInfo> interfaceInfo_;
    std::int32_t kr_ = 0;
};

}  // namespace tarnkit
