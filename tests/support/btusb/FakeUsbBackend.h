#pragma once
// A USB bus in memory: devices plugged and unplugged by the test, interfaces whose results, write
// completions and read data the test scripts.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tarnkit/connections/usb/UsbBackend.h"
#include "tarnkit/support/Bytes.h"

namespace tarnkit::test {

// Result codes of the fake.
inline constexpr int kFakeUsbTimeout = -7;
inline constexpr int kFakeUsbFailure = -1;

class FakeUsbInterface : public UsbInterface {
public:
    // An OUT pipe 1 and an IN pipe 2 with the given packet size.
    explicit FakeUsbInterface(std::string location, std::uint16_t packetSize = 512);
    FakeUsbInterface(std::string location, std::vector<UsbPipeProperties> pipes);
    ~FakeUsbInterface() override;

    // Scripted results.
    int openResult = 0;
    int endpointResult = 0;
    int asyncSourceResult = 0;
    int writeSubmitResult = 0;
    std::set<std::uint8_t> failingPipes;
    // Completions arrive this long (real time) after a write was submitted, from another thread.
    std::chrono::milliseconds completionDelay{0};
    // Per submission, the most bytes that get through (consumed in order); the rest of a
    // submission then completes with a timeout. No entry: everything gets through.
    std::deque<std::uint32_t> transferLimits;

    // Read data: each entry is handed to one read (split when the caller's buffer is smaller).
    void pushRead(Bytes data, int result = 0);
    // Every read fails at once with this result (0: off).
    void failReadsWith(int result);

    // What went out, copied from the caller's buffer when each write completed.
    std::vector<Bytes> chunks() const;
    Bytes written() const;
    int submissions() const;
    int reads() const;
    // The most reads that ran at the same moment.
    int maxConcurrentReads() const;
    // Timeouts (no data, completion) of every read.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> readTimeouts() const;
    int opens() const;

    int open() override;
    int close() override;
    int endpointCount(std::uint8_t& count) override;
    int pipeProperties(std::uint8_t pipe, UsbPipeProperties& properties) override;
    int createAsyncEventSource() override;
    int writePipeAsync(std::uint8_t pipe, const std::uint8_t* data, std::uint32_t length, WriteDone done) override;
    int readPipeTimeout(std::uint8_t pipe, std::uint8_t* buffer, std::uint32_t& size,
                        std::uint32_t noDataTimeout, std::uint32_t completionTimeout) override;
    std::string location() const override { return location_; }

private:
    struct Read {
        Bytes data;
        int result;
    };

    std::string location_;
    std::vector<UsbPipeProperties> pipes_;
    mutable std::mutex mutex_;
    std::condition_variable readable_;
    std::deque<Read> readQueue_;
    int failReads_ = 0;
    std::vector<Bytes> chunks_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> readTimeouts_;
    int submissions_ = 0;
    int reads_ = 0;
    int activeReads_ = 0;
    int maxActiveReads_ = 0;
    int opens_ = 0;
    std::vector<std::thread> completions_;
};

class FakeUsbBackend : public UsbBackend {
public:
    struct Device {
        UsbDevice info;
        int openResult = 0;
        int interfacesResult = 0;
        std::vector<std::shared_ptr<FakeUsbInterface>> interfaces;
    };

    // A device with `interfaces` printer interfaces of the given packet size.
    static Device printer(const std::string& key, std::uint16_t vendorId, std::uint16_t productId,
                          int interfaces = 1, std::uint16_t packetSize = 512);

    // Plugs a device in (watches hear of it on this thread).
    void plug(Device device);
    void unplug(const std::string& key);

    // Non-zero: watching fails with this result.
    int watchResult = 0;
    int activeWatches() const;
    int opensOfDevices() const;

    std::unique_ptr<UsbWatch> watch(Arrived arrived, Removed removed, int& result) override;
    int openDevice(const UsbDevice& device, std::unique_ptr<UsbOpenDevice>& opened) override;
    std::string describe(int result) const override;

private:
    struct Watcher {
        Arrived arrived;
        Removed removed;
    };
    class Watch;

    mutable std::recursive_mutex mutex_;
    std::vector<Device> devices_;
    std::map<int, Watcher> watchers_;
    int nextWatch_ = 0;
    int deviceOpens_ = 0;
};

}  // namespace tarnkit::test
