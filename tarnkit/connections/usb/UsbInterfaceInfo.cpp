/*
 * Holds what is known of one printer interface and hands its received bytes from a reading thread
 * to a waiting one. Appending adds bytes and raises a counter under the mutex, then wakes the
 * waiters, who compare the counter with a value they read earlier.
 */
#include "tarnkit/connections/usb/UsbInterfaceInfo.h"

namespace tarnkit {

std::shared_ptr<UsbInterface> UsbInterfaceInfo::interface() const {
    std::lock_guard lock(mutex_);
    return interface_;
}

void UsbInterfaceInfo::setInterface(std::shared_ptr<UsbInterface> value) {
    std::lock_guard lock(mutex_);
    interface_ = std::move(value);
}

std::optional<Bytes> UsbInterfaceInfo::receivedData() const {
    std::lock_guard lock(mutex_);
    return receivedData_;
}

void UsbInterfaceInfo::setReceivedData(std::optional<Bytes> value) {
    std::lock_guard lock(mutex_);
    receivedData_ = std::move(value);
}

void UsbInterfaceInfo::appendReceivedData(const std::uint8_t* data, std::size_t size) {
    {
        std::lock_guard lock(mutex_);
        if (!receivedData_) receivedData_.emplace();
        receivedData_->insert(receivedData_->end(), data, data + size);
        // An empty chunk makes the buffer present but counts as no arrival, so waiters sleep on.
        if (size == 0) return;
        bytesAvailable_.store(true);
        ++arrivals_;
    }
    arrived_.notify_all();
}

std::uint64_t UsbInterfaceInfo::arrivals() const {
    std::lock_guard lock(mutex_);
    return arrivals_;
}

// Take `seen` from arrivals() before checking the data: if it was 3 and an append has made it 4,
// this returns at once, so no arrival is missed.
void UsbInterfaceInfo::waitForArrival(std::uint64_t seen, Clock::TimePoint deadline) const {
    std::unique_lock lock(mutex_);
    while (arrivals_ == seen) {
        auto clock = Clock::current();
        auto left = deadline - clock->now();
        // A timeout is not told apart from an arrival.
        if (left <= Clock::Duration::zero()) return;
        arrived_.wait_for(lock, clock->toReal(left));
    }
}

std::optional<Bytes> UsbInterfaceInfo::takeReceivedData() {
    std::lock_guard lock(mutex_);
    if (!receivedData_) return std::nullopt;
    Bytes copy = std::move(*receivedData_);
    // Leaves the buffer present but empty, so a second take gives empty data, not nullopt.
    receivedData_->clear();
    return copy;
}

std::string UsbInterfaceInfo::deviceKey() const {
    std::lock_guard lock(mutex_);
    return deviceKey_;
}

void UsbInterfaceInfo::setDeviceKey(std::string key) {
    std::lock_guard lock(mutex_);
    deviceKey_ = std::move(key);
}

}  // namespace tarnkit
