#pragma once
// One printer interface of a USB device, as discovery found it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tarnkit/connections/usb/UsbBackend.h"
#include "tarnkit/support/Bytes.h"
#include "tarnkit/support/Clock.h"

namespace tarnkit {

class UsbInterfaceInfo {
public:
    UsbInterfaceInfo() = default;
    UsbInterfaceInfo(const UsbInterfaceInfo&) = delete;
    UsbInterfaceInfo& operator=(const UsbInterfaceInfo&) = delete;

    // Set by the reads when bytes arrived, cleared when a read failed or brought nothing.
    bool bytesAvailable() const { return bytesAvailable_.load(); }
    void setBytesAvailable(bool value) { bytesAvailable_.store(value); }

    // The device's 16-bit identifiers (0 to 65535).
    std::int32_t interfaceVendorId() const { return vendorId_.load(); }
    void setInterfaceVendorId(std::int32_t value) { vendorId_.store(value); }
    std::int32_t interfaceProductId() const { return productId_.load(); }
    void setInterfaceProductId(std::int32_t value) { productId_.store(value); }

    // Maximum packet sizes of the OUT and IN endpoints, known once the interface was opened.
    std::int32_t interfaceOutEndpointPacketSize() const { return outPacketSize_.load(); }
    void setInterfaceOutEndpointPacketSize(std::int32_t value) { outPacketSize_.store(value); }
    std::int32_t interfaceInEndpointPacketSize() const { return inPacketSize_.load(); }
    void setInterfaceInEndpointPacketSize(std::int32_t value) { inPacketSize_.store(value); }

    // The platform's handle of the interface; null until discovery sets it.
    std::shared_ptr<UsbInterface> interface() const;
    void setInterface(std::shared_ptr<UsbInterface> value);

    // The bytes read from the interface; null until the first read pass creates the buffer.
    std::optional<Bytes> receivedData() const;
    void setReceivedData(std::optional<Bytes> value);
    // Appends under the record's lock, creating the buffer if missing; with bytes, sets the flag
    // in the same step, so a reader that took them and then cleared it leaves it clear.
    void appendReceivedData(const std::uint8_t* data, std::size_t size);
    // A copy of the buffer, emptied in the same step; null without a buffer.
    std::optional<Bytes> takeReceivedData();
    // How many appends have brought bytes so far.
    std::uint64_t arrivals() const;
    // Sleeps until an append brings bytes after `seen` arrivals, or the library clock reaches the
    // deadline.
    void waitForArrival(std::uint64_t seen, Clock::TimePoint deadline) const;

    // The device the record belongs to (the backend's key), for removal.
    std::string deviceKey() const;
    void setDeviceKey(std::string key);

private:
    std::atomic<bool> bytesAvailable_{false};
    std::atomic<std::int32_t> vendorId_{0};
    std::atomic<std::int32_t> productId_{0};
    std::atomic<std::int32_t> outPacketSize_{0};
    std::atomic<std::int32_t> inPacketSize_{0};
    mutable std::mutex mutex_;
    std::shared_ptr<UsbInterface> interface_;
    std::optional<Bytes> receivedData_;
    std::uint64_t arrivals_ = 0;
    mutable std::condition_variable arrived_;
    std::string deviceKey_;
};

}  // namespace tarnkit
