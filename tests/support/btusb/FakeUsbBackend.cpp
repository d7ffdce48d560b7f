/*
 * Simulates a USB bus whose devices, transfer results and incoming data come from the test.
 * Plugging a device tells the watchers, openDevice hands out the device's shared interface
 * objects, and the test can keep the same objects to queue reads and inspect writes. A write
 * completes on a thread of its own, while a read blocks its caller until pushRead supplies data or
 * the time runs out. Each interface guards its recorded state with its own mutex; the bus has a
 * recursive one, held while watcher callbacks run.
 */
#include "tests/support/btusb/FakeUsbBackend.h"

#include <algorithm>
#include <cstring>

#include "tarnkit/support/Clock.h"

namespace tarnkit::test {

FakeUsbInterface::FakeUsbInterface(std::string location, std::uint16_t packetSize)
    : FakeUsbInterface(std::move(location),
                       {UsbPipeProperties{UsbDirection::Out, 1, 2, packetSize, 0},
                        UsbPipeProperties{UsbDirection::In, 2, 2, packetSize, 0}}) {}

FakeUsbInterface::FakeUsbInterface(std::string location, std::vector<UsbPipeProperties> pipes)
    : location_(std::move(location)), pipes_(std::move(pipes)) {}

FakeUsbInterface::~FakeUsbInterface() {
    // Completion threads use mutex_ and chunks_, so they must finish before the members go away.
    for (auto& t : completions_) t.join();
}

void FakeUsbInterface::pushRead(Bytes data, int result) {
    {
        std::lock_guard lock(mutex_);
        readQueue_.push_back(Read{std::move(data), result});
    }
    readable_.notify_all();
}

void FakeUsbInterface::failReadsWith(int result) {
    std::lock_guard lock(mutex_);
    failReads_ = result;
}

std::vector<Bytes> FakeUsbInterface::chunks() const {
    std::lock_guard lock(mutex_);
    return chunks_;
}

Bytes FakeUsbInterface::written() const {
    Bytes all;
    // chunks() takes the lock and returns a copy; mutex_ is not recursive, so this method must not
    // hold it here.
    for (const auto& chunk : chunks()) all.insert(all.end(), chunk.begin(), chunk.end());
    return all;
}

int FakeUsbInterface::submissions() const {
    std::lock_guard lock(mutex_);
    return submissions_;
}

int FakeUsbInterface::reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> FakeUsbInterface::readTimeouts() const {
    std::lock_guard lock(mutex_);
    return readTimeouts_;
}

int FakeUsbInterface::maxConcurrentReads() const {
    std::lock_guard lock(mutex_);
    return maxActiveReads_;
}

int FakeUsbInterface::opens() const {
    std::lock_guard lock(mutex_);
    return opens_;
}

int FakeUsbInterface::open() {
    std::lock_guard lock(mutex_);
    ++opens_;
    return openResult;
}

int FakeUsbInterface::close() { return 0; }

int FakeUsbInterface::endpointCount(std::uint8_t& count) {
    count = static_cast<std::uint8_t>(pipes_.size());
    return endpointResult;
}

int FakeUsbInterface::pipeProperties(std::uint8_t pipe, UsbPipeProperties& properties) {
    // Pipes are numbered from 1, so pipe 2 reads pipes_[1] and pipe 0 is refused before the
    // subtraction.
    if (failingPipes.count(pipe) || pipe == 0 || pipe > pipes_.size()) return kFakeUsbFailure;
    properties = pipes_[pipe - 1];
    return 0;
}

int FakeUsbInterface::createAsyncEventSource() { return asyncSourceResult; }

int FakeUsbInterface::writePipeAsync(std::uint8_t, const std::uint8_t* data, std::uint32_t length, WriteDone done) {
    std::lock_guard lock(mutex_);
    ++submissions_;
    // A refused submission still counts, but uses up no transfer limit and never calls `done`.
    if (writeSubmitResult != 0) return writeSubmitResult;
    std::uint32_t through = length;
    if (!transferLimits.empty()) {
        // With a limit of 64, a 100-byte write passes 64 bytes and completes with kFakeUsbTimeout;
        // the next write takes the next limit.
        through = std::min(length, transferLimits.front());
        transferLimits.pop_front();
    }
    int result = through < length ? kFakeUsbTimeout : 0;
    auto delay = completionDelay;
    completions_.emplace_back([this, data, through, result, delay, done = std::move(done)] {
        std::this_thread::sleep_for(delay);
        {
            // The bytes are taken from the caller's buffer only now, as a real transfer would.
            std::lock_guard lock(mutex_);
            chunks_.emplace_back(data, data + through);
        }
        // Called after the lock is released, so the callback may use this interface, for instance
        // to submit the next write, without deadlock.
        done(result, through);
    });
    return 0;
}

int FakeUsbInterface::readPipeTimeout(std::uint8_t, std::uint8_t* buffer, std::uint32_t& size, std::uint32_t noDataTimeout,
                                      std::uint32_t completionTimeout) {
    std::uint32_t capacity = size;
    // `size` carries the buffer's capacity in and the byte count out; clearing it here makes the
    // failure and timeout returns report 0 bytes.
    size = 0;
    std::unique_lock lock(mutex_);
    ++reads_;
    readTimeouts_.emplace_back(noDataTimeout, completionTimeout);
    if (failReads_ != 0) return failReads_;
    // Counts this read as active while it waits. wait_for releases the mutex, so several reads can
    // overlap here; `active` is declared after `lock` and so is destroyed first, which keeps the
    // decrement under the mutex.
    struct Active {
        FakeUsbInterface& self;
        explicit Active(FakeUsbInterface& s) : self(s) {
            self.maxActiveReads_ = std::max(self.maxActiveReads_, ++self.activeReads_);
        }
        ~Active() { --self.activeReads_; }
    } active(*this);
    auto wait = Clock::current()->toReal(std::chrono::milliseconds(completionTimeout));
    if (!readable_.wait_for(lock, wait, [this] { return !readQueue_.empty(); })) return kFakeUsbTimeout;
    Read& next = readQueue_.front();
    size = std::min<std::uint32_t>(capacity, static_cast<std::uint32_t>(next.data.size()));
    if (size > 0) std::memcpy(buffer, next.data.data(), size);
    int result = next.result;
    // A 10-byte entry read through a 4-byte buffer gives 4, 4 and 2 bytes, each with the entry's
    // result, and leaves the queue with the last part.
    if (size < next.data.size()) {
        next.data.erase(next.data.begin(), next.data.begin() + size);
    } else {
        readQueue_.pop_front();
    }
    return result;
}

// --- The bus -----------------------------------------------------------------------------------

class FakeUsbBackend::Watch : public UsbWatch {
public:
    Watch(FakeUsbBackend& backend, int id) : backend_(backend), id_(id) {}
    ~Watch() override {
        std::lock_guard lock(backend_.mutex_);
        backend_.watchers_.erase(id_);
    }

private:
    FakeUsbBackend& backend_;
    int id_;
};

FakeUsbBackend::Device FakeUsbBackend::printer(const std::string& key, std::uint16_t vendorId,
                                               std::uint16_t productId, int interfaces,
                                               std::uint16_t packetSize) {
    Device device;
    device.info.key = key;
    device.info.vendorId = vendorId;
    device.info.productId = productId;
    for (int i = 0; i < interfaces; ++i) {
        device.interfaces.push_back(
            std::make_shared<FakeUsbInterface>(key + " interface " + std::to_string(i), packetSize));
    }
    return device;
}

void FakeUsbBackend::plug(Device device) {
    std::lock_guard lock(mutex_);
    devices_.push_back(device);
    // The device is already in the list, and the recursive mutex lets a callback open it at once
    // on this thread.
    for (auto& [id, watcher] : watchers_) watcher.arrived(device.info);
}

void FakeUsbBackend::unplug(const std::string& key) {
    std::lock_guard lock(mutex_);
    std::erase_if(devices_, [&](const Device& d) { return d.info.key == key; });
    for (auto& [id, watcher] : watchers_) watcher.removed(key);
}

int FakeUsbBackend::activeWatches() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(watchers_.size());
}

int FakeUsbBackend::opensOfDevices() const {
    std::lock_guard lock(mutex_);
    return deviceOpens_;
}

std::unique_ptr<UsbWatch> FakeUsbBackend::watch(Arrived arrived, Removed removed, int& result) {
    std::lock_guard lock(mutex_);
    result = watchResult;
    if (watchResult != 0) return nullptr;
    // Devices already plugged in are reported first, under the same lock that registers the
    // watcher, so none is missed or reported twice. `arrived` must be called before it is moved
    // from below.
    for (const auto& device : devices_) arrived(device.info);
    int id = nextWatch_++;
    watchers_.emplace(id, Watcher{std::move(arrived), std::move(removed)});
    return std::make_unique<Watch>(*this, id);
}

int FakeUsbBackend::openDevice(const UsbDevice& device, std::unique_ptr<UsbOpenDevice>& opened) {
    class Opened : public UsbOpenDevice {
    public:
        Opened(int result, std::vector<std::shared_ptr<FakeUsbInterface>> interfaces)
            : result_(result), interfaces_(std::move(interfaces)) {}
        int interfaces(std::vector<std::shared_ptr<UsbInterface>>& found) override {
            if (result_ != 0) return result_;
            found.assign(interfaces_.begin(), interfaces_.end());
            return 0;
        }

    private:
        int result_;
        std::vector<std::shared_ptr<FakeUsbInterface>> interfaces_;
    };
    std::lock_guard lock(mutex_);
    ++deviceOpens_;
    for (const auto& d : devices_) {
        if (d.info.key != device.key) continue;
        if (d.openResult != 0) return d.openResult;
        // The opened device holds shared pointers of its own, so its interfaces outlive an unplug.
        // A non-zero interfacesResult shows up only when interfaces() is called.
        opened = std::make_unique<Opened>(d.interfacesResult, d.interfaces);
        return 0;
    }
    return kFakeUsbFailure;
}

std::string FakeUsbBackend::describe(int result) const { return "fake result " + std::to_string(result); }

}  // namespace tarnkit::test
