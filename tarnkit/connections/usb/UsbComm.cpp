/*
 * Links to one USB printer: picks an interface by vendor and product id, writes data to it in
 * packet-sized chunks and gathers the replies. The bus watch fills discoveredInterfaces_, from the
 * constructor on; open() puts a match into matchedInterfaces_, and reads and writes work on that
 * record, which buffers the received bytes. A thread of its own runs the read loop between
 * asyncListenRead() and stopListenRead(). listsMutex_ guards the lists and the chosen record,
 * writeMutex_ keeps chunks of two writes apart, and runLoop_ is shared with the thread so that it
 * can outlast the link.
 */
#include "tarnkit/connections/usb/UsbComm.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tarnkit/connections/usb/UsbDiscovery.h"
#include "tarnkit/connections/usb/UsbSettings.h"
#include "tarnkit/support/Clock.h"
#include "tarnkit/support/Log.h"
#include "tarnkit/support/Threads.h"
#include "tarnkit/support/Wait.h"

using namespace std::chrono_literals;

extern "C" void WriteCompletion(void*, std::int32_t, void*) { tarnkit::log::line("write call back complete."); }

extern "C" void ReadCompletion(void*, std::int32_t result, void*) {
    if (result != 0) tarnkit::log::line("Error from asynchronous bulk read (" + tarnkit::usbResultText(result) + ")");
}

namespace tarnkit {
namespace {

// Pipes count from 1 in endpoint order: writes go to the interface's first endpoint and reads come
// from its second. openInterface() takes just packet sizes from the pipes, not these numbers.
constexpr std::uint8_t kWritePipe = 1;
constexpr std::uint8_t kReadPipe = 2;
constexpr auto kChunkPause = 1s;
constexpr auto kReadPassPause = 100ms;
constexpr std::uint32_t kLoopReadTimeoutMs = 1000;
constexpr std::uint32_t kShortReadTimeoutMs = 100;
// The result of a read pass on a record without an interface (not opened yet).
constexpr int kNoInterface = -1;

// First-match and termination callbacks of the link's bus watch.
void RawDeviceAdded(void* refCon, const UsbDevice& device) {
    static_cast<UsbComm*>(refCon)->rawDeviceAdded(device);
}

void RawDeviceRemoved(void* refCon, const std::string& deviceKey) {
    static_cast<UsbComm*>(refCon)->rawDeviceRemoved(deviceKey);
}

std::string idList(const std::vector<std::string>& ids) {
    std::string text = "(";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i) text += ", ";
        text += "\"" + ids[i] + "\"";
    }
    return text + ")";
}

std::string describeRecord(const UsbDescriptorRecord& record) {
    return std::string("{isValid = ") + (record.isValid ? "1" : "0") +
           "; productIds = " + idList(record.productIds) + "; vendorIds = " + idList(record.vendorIds) + "}";
}

// Upper-case hex without padding: 0x0A1B and 0x002C give "A1B-2C".
std::string hexKey(std::int32_t vendorId, std::int32_t productId) {
    char key[32];
    std::snprintf(key, sizeof key, "%X-%X", static_cast<unsigned>(vendorId), static_cast<unsigned>(productId));
    return key;
}

// A write in flight: the staging buffer stays untouched until the completion arrived.
struct WriteInFlight {
    // Guards the fields below, which the backend's thread fills in. The completion and the waiting
    // writer both hold the struct by shared pointer, so it lives as long as either needs it.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int result = 0;
    std::uint32_t transferred = 0;
};

}  // namespace

std::string usbResultText(std::int32_t result) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(result));
    return text;
}

UsbComm::UsbComm(const std::string& vendorId, const std::string& productId,
                 std::shared_ptr<UsbBackend> backend)
    : backend_(std::move(backend)), matchedInterfaces_(std::make_shared<UsbInterfaceInfo>()) {
    setIsConnected(false);
    startUsbMonitoring();
    descriptor_ = descriptorValidate(descriptorUseVendorId(vendorId, productId));
    // The thread gets the shared loop state and not this, since it may still run while the link is
    // destroyed on it.
    runLoopThread_ = std::thread([loop = runLoop_] { runLoopThreadEntry(*loop); });
}

UsbComm::~UsbComm() {
    // The watch goes first: its callbacks use this link, and its destructor waits for one that is
    // running.
    gNotifyPort_.reset();
    runLoop_->shouldStopReadLoop.store(true);
    {
        std::lock_guard lock(runLoop_->mutex);
        runLoop_->stopping = true;
    }
    runLoop_->wake.notify_all();
    // The last owner may drop the link on the link's own thread, which cannot join itself.
    joinUnlessCurrent(runLoopThread_);
}

std::string UsbComm::descriptorUseVendorId(const std::string& vendorId, const std::string& productId) {
    return usbDescriptor(vendorId, productId);
}

UsbDescriptorRecord UsbComm::descriptorValidate(const std::optional<std::string>& text) {
    return validateUsbDescriptor(text, vId_, pId_);
}

// --- Discovery -------------------------------------------------------------------------------

void UsbComm::startUsbMonitoring() {
    if (acceptedVendorIds().empty()) {
        log::line("No USB vendor identifiers are set (TARNKIT_USB_VENDOR_IDS): no USB printer is accepted.");
    }
    int result = 0;
    // Both callbacks hold a plain this, so the watch must not outlive the link; for devices
    // already present the first one runs inside this call.
    auto watch = backend_->watch([this](const UsbDevice& device) { RawDeviceAdded(this, device); },
                                 [this](const std::string& key) { RawDeviceRemoved(this, key); }, result);
    kr_.store(result);
    if (!watch) {
        log::console("Couldn’t create a USB matching dictionary");
        log::line("USB devices cannot be watched: " + backend_->describe(result));
        return;
    }
    gNotifyPort_ = std::move(watch);
}

std::int32_t UsbComm::rawDeviceAdded(const UsbDevice& device) {
    auto examination = examineUsbDevice(*backend_, device, false);
    if (!examination.last) return 0;
    std::lock_guard lock(listsMutex_);
    interfaceInfo_ = examination.last;
    discoveredInterfaces_.insert(discoveredInterfaces_.end(), examination.records.begin(),
                                 examination.records.end());
    return 0;
}

void UsbComm::rawDeviceRemoved(const std::string& deviceKey) {
    std::lock_guard lock(listsMutex_);
    // Drops all records with the key, as one device may have added several. matchedInterfaces_
    // keeps its own reference, so the record in use survives the removal.
    std::erase_if(discoveredInterfaces_, [&](const auto& record) { return record->deviceKey() == deviceKey; });
}

std::map<std::string, std::shared_ptr<UsbInterfaceInfo>> UsbComm::availableDevices() {
    std::lock_guard lock(listsMutex_);
    // Rebuilt from the records on each call. Keys hold just the two ids, so of two records with
    // equal ids the later one stays.
    deviceList_.clear();
    for (const auto& record : discoveredInterfaces_) {
        deviceList_[hexKey(record->interfaceVendorId(), record->interfaceProductId())] = record;
    }
    return deviceList_;
}

// --- Opening and closing -----------------------------------------------------------------------

void UsbComm::open() {
    const auto& record = descriptor_;
    if (!record.isValid || record.vendorIds.empty() || record.productIds.empty()) {
        log::line("Invalid descriptor format: " + describeRecord(record));
        return;
    }
    long vendorId = leadingInteger(record.vendorIds.front());
    long productId = leadingInteger(record.productIds.front());
    // Loops over a copy, as openInterface() takes listsMutex_ again. The first match ends the
    // search, even if opening it fails.
    for (const auto& candidate : discoveredInterfaces()) {
        if (candidate->interfaceVendorId() == vendorId && candidate->interfaceProductId() == productId) {
            setMatchedInterfaces(candidate);
            openInterface();
            return;
        }
        log::line("Invalid descriptor format: " + describeRecord(record));
    }
}

void UsbComm::openInterface() {
    auto record = matchedInterfaces();
    auto interface = record->interface();
    if (!interface) {
        log::console("Unable to open interface (" + usbResultText(kNoInterface) + ")");
        return;
    }
    int result = interface->open();
    kr_.store(result);
    if (result != 0) {
        log::console("Unable to open interface (" + usbResultText(result) + ")");
        log::line("USB interface " + interface->location() + ": " + backend_->describe(result));
        return;
    }
    std::uint8_t endpoints = 0;
    result = interface->endpointCount(endpoints);
    kr_.store(result);
    if (result != 0) {
        log::console("Unable to get number of endpoints (" + usbResultText(result) + ")");
        // The interface is claimed by now, so it is given back before leaving.
        interface->close();
        return;
    }
    // Collects the packet sizes, one of which write() needs. With several endpoints in one
    // direction the last one's size stays; a pipe that cannot be described is skipped.
    for (std::uint8_t pipe = 1; pipe <= endpoints; ++pipe) {
        UsbPipeProperties properties;
        result = interface->pipeProperties(pipe, properties);
        if (result != 0) {
            log::console("Unable to get properties of pipe " + std::to_string(pipe) + " (" +
                         usbResultText(result) + ")");
            continue;
        }
        if (properties.direction == UsbDirection::Out) {
            record->setInterfaceOutEndpointPacketSize(properties.maxPacketSize);
        } else if (properties.direction == UsbDirection::In) {
            record->setInterfaceInEndpointPacketSize(properties.maxPacketSize);
        }
    }
    result = interface->createAsyncEventSource();
    kr_.store(result);
    if (result != 0) {
        log::line("Unable to create asynchronous event source(" + usbResultText(result) + ")");
        return;
    }
    setIsConnected(true);
}

void UsbComm::close() {
    // Ends device notifications; the interface stays claimed until the link goes.
    gNotifyPort_.reset();
    setIsConnected(false);
}

// --- The link's thread and the read loop -------------------------------------------------------

void UsbComm::runLoopThreadEntry(RunLoop& loop) {
    pthread_setname_np(pthread_self(), "tarnkit-usb");
    std::unique_lock lock(loop.mutex);
    for (;;) {
        loop.wake.wait(lock, [&] { return loop.stopping || !loop.work.empty(); });
        // Stopping wins over queued work, which is then dropped.
        if (loop.stopping) return;
        auto work = std::move(loop.work.front());
        loop.work.pop_front();
        // Work runs unlocked, so it may queue more work, and the destructor can set stopping
        // meanwhile.
        lock.unlock();
        work();
        lock.lock();
    }
}

// Queues work in order. The read loop occupies the thread until it is stopped, so work queued
// behind it waits that long.
void UsbComm::performOnLinkThread(std::function<void()> work) {
    {
        std::lock_guard lock(runLoop_->mutex);
        runLoop_->work.push_back(std::move(work));
    }
    runLoop_->wake.notify_all();
}

void UsbComm::asyncListenRead() {
    bool stopped = true;
    // The exchange lets a single caller switch from stopped to running, so a second call while the
    // loop runs queues nothing.
    if (runLoop_->shouldStopReadLoop.compare_exchange_strong(stopped, false)) {
        performOnLinkThread([this] { readFromUsbInternal(); });
    }
}

// Takes effect when the loop next tests the flag: a pass may first finish a read of up to 1 s and
// its 100 ms pause.
void UsbComm::stopListenRead() { runLoop_->shouldStopReadLoop.store(true); }

void UsbComm::readFromUsbInternal() {
    // The link may go during a pass (its last owner dropped in a log sink on this thread); the
    // destructor stops the loop, which then ends touching nothing but what it holds.
    const auto loop = runLoop_;
    auto& buffer = loop->rBuffer;
    while (!loop->shouldStopReadLoop.load()) {
        // Fetched anew on each pass, so a record matched later is picked up without a restart.
        auto record = matchedInterfaces();
        auto interface = record->interface();
        std::uint32_t size = 0;
        int result = kNoInterface;
        if (interface) {
            size = static_cast<std::uint32_t>(buffer.size());
            result = interface->readPipeTimeout(kReadPipe, buffer.data(), size, kLoopReadTimeoutMs,
                                                kLoopReadTimeoutMs);
        }
        if (size > 0) {
            // Bytes of a read that failed or timed out part-way are kept too (and set the flag).
            record->appendReceivedData(buffer.data(), size);
        } else if (result != 0) {
            // Also the outcome of a quiet pipe: a libusb read that times out without bytes returns
            // a non-zero result.
            log::line("read failed.");
            record->setBytesAvailable(false);
        } else {
            record->appendReceivedData(buffer.data(), 0);
        }
        // Also after a failure, so a read that fails at once does not spin.
        pauseFor(kReadPassPause);
    }
}

// A single read of up to 100 ms on the caller's thread; write() uses it to pick up an early reply.
void UsbComm::readFromUsb() {
    auto record = matchedInterfaces();
    auto interface = record->interface();
    // A buffer of its own: the read loop may be using rBuffer on the link's thread.
    std::array<std::uint8_t, kStagingBufferSize> buffer{};
    std::uint32_t size = 0;
    int result = kNoInterface;
    if (interface) {
        size = static_cast<std::uint32_t>(buffer.size());
        result = interface->readPipeTimeout(kReadPipe, buffer.data(), size, kShortReadTimeoutMs,
                                            kShortReadTimeoutMs);
    }
    if (result != 0 && size == 0) {
        log::line("read failed.");
        return;
    }
    // Bytes set the flag as they are appended.
    record->appendReceivedData(buffer.data(), size);
    if (size == 0) {
        log::line("No data or error converting received bytes to data");
        record->setBytesAvailable(false);
    }
}

std::optional<Bytes> UsbComm::read() { return matchedInterfaces()->takeReceivedData(); }

// With the read loop stopped, returns once bytes are available or the timeout has passed, without
// telling the caller which. The time is tested after each 10 ms pause, so a timeout of 0 still
// pauses once.
void UsbComm::waitForData(std::int64_t timeoutMs, const std::shared_ptr<UsbInterfaceInfo>& interface) {
    auto start = clockNow();
    for (;;) {
        bool available = interface->bytesAvailable();
        bool looping = !runLoop_->shouldStopReadLoop.load();
        if (available != looping) return;
        pauseFor(10ms);
        if (clockNow() - start > std::chrono::milliseconds(timeoutMs)) {
            log::line("Read data timeout.");
            return;
        }
    }
}

// --- Writing ---------------------------------------------------------------------------------

bool UsbComm::usablePacketSize(std::int32_t P) {
    // P divides the byte count and sizes the copy into gBuffer_, so it has to lie between 1 and
    // the buffer's size.
    if (P > 0 && P <= static_cast<std::int32_t>(kStagingBufferSize)) return true;
    log::line("Not writing: the printer interface's packet size " + std::to_string(P) +
              " does not fit the 512-byte staging buffer (is the link open?)");
    return false;
}

// Sends the batches from currentBatch_ up to totalBatches_, with one write in flight at a time.
// The caller holds writeMutex_, has set both counters and has checked P. Example: 1000 bytes with
// P 64 make 16 batches; the last starts at 960 and has 40 bytes.
void UsbComm::sendChunks(const Bytes& data, const std::shared_ptr<UsbInterface>& interface, std::int32_t P,
                         const char* successLine) {
    const std::size_t chunkSize = static_cast<std::size_t>(P);
    for (; currentBatch_ < totalBatches_; ++currentBatch_) {
        std::size_t offset = static_cast<std::size_t>(currentBatch_) * chunkSize;
        auto n = static_cast<std::uint32_t>(std::min(chunkSize, data.size() - offset));
        gBuffer_.fill(0);
        std::memcpy(gBuffer_.data(), data.data() + offset, n);

        std::uint32_t sent = 0;
        int result = 0;
        bool paused = false;
        // Repeats for the rest of a partial write: if 40 of 64 bytes went out, the next write
        // sends 24 from gBuffer_ + 40.
        while (sent < n) {
            auto inFlight = std::make_shared<WriteInFlight>();
            void* refCon = interface.get();
            result = interface->writePipeAsync(kWritePipe, gBuffer_.data() + sent, n - sent,
                                               [inFlight](int r, std::uint32_t transferred) {
                std::lock_guard lock(inFlight->mutex);
                inFlight->finished = true;
                inFlight->result = r;
                inFlight->transferred = transferred;
                inFlight->done.notify_all();
            });
            kr_.store(result);
            // Pauses once per chunk, also when the write could not be started, but not again for a
            // resumed rest.
            if (!paused) {
                pauseFor(kChunkPause);
                paused = true;
            }
            if (result != 0) {
                log::line("Unable to perform asynchronous bulk write (" + usbResultText(result) + ")");
                // The backend drops the callback of a write it did not start, so waiting would not
                // end.
                break;
            }
            {
                std::unique_lock lock(inFlight->mutex);
                // Has no timeout of its own and relies on the backend to complete each write it
                // accepted; gBuffer_ may be refilled only after that.
                inFlight->done.wait(lock, [&] { return inFlight->finished; });
                // Capped at what was asked for, so sent cannot pass n and n - sent cannot wrap.
                sent += std::min(inFlight->transferred, n - sent);
                result = inFlight->result;
            }
            // Reported here rather than on the backend's thread, which delivers the completions
            // of every link: a sink there that wrote to a USB link would wait for itself.
            WriteCompletion(refCon, result, nullptr);
            // A write cut short resumes from what was sent while it makes progress.
            if (inFlight->transferred == 0 && sent < n) {
                log::line("Bulk write stopped after " + std::to_string(offset + sent) + " of " +
                          std::to_string(data.size()) + " bytes (" + usbResultText(result) + ")");
                break;
            }
        }
        if (sent == n && (result == 0 || n == 0)) log::line(successLine);
    }
}

void UsbComm::write(const std::optional<Bytes>& data) {
    // The lines of a write reach the sinks once it is over: a sink may write to this link too.
    log::LockHoldingLines lock(writeMutex_);
    auto record = matchedInterfaces();
    std::int32_t P = record->interfaceInEndpointPacketSize();
    dataToWrite_ = data;
    // Rounds up: 1000 bytes with P 64 give 1063 / 64 = 16, and 128 bytes give 191 / 64 = 2.
    // Missing data or a packet size of 0 gives 0.
    totalBatches_ = (data && P > 0) ? (static_cast<std::int64_t>(data->size()) + P - 1) / P : 0;
    currentBatch_ = 0;
    if (!data) {
        log::line("Printer interface or data is nil.");
        return;
    }
    auto interface = record->interface();
    if (!usablePacketSize(P) || !interface) return;
    sendChunks(*data, interface, P, "write success");
    readFromUsb();
}

void UsbComm::writeInternal(const std::optional<Bytes>& data) {
    auto record = matchedInterfaces();
    {
        // Released before writeToUsbInternal(), which locks the same mutex. Another write may come
        // in between and change the counters, so they are computed again there; the job carries
        // its own data and record.
        std::lock_guard lock(writeMutex_);
        std::int32_t P = record->interfaceInEndpointPacketSize();
        dataToWrite_ = data;
        totalBatches_ = (data && P > 0) ? (static_cast<std::int64_t>(data->size()) + P - 1) / P : 0;
        currentBatch_ = 0;
    }
    writeToUsbInternal(UsbWriteJob{data, record});
}

void UsbComm::writeToUsbInternal(const UsbWriteJob& job) {
    log::LockHoldingLines lock(writeMutex_);
    if (!job.data || !job.printer) {
        log::line("Printer interface or data is nil.");
        return;
    }
    std::int32_t P = job.printer->interfaceInEndpointPacketSize();
    auto interface = job.printer->interface();
    if (!usablePacketSize(P) || !interface) return;
    totalBatches_ = (static_cast<std::int64_t>(job.data->size()) + P - 1) / P;
    currentBatch_ = 0;
    sendChunks(*job.data, interface, P, "write success.");
}

// Writes, waits for the first bytes, then starts the read loop and collects until
// responseComplete() accepts the bytes or the end deadline passes. Gives no value on a timeout,
// even if some bytes came.
std::optional<Bytes> UsbComm::writeAndWaitForResponse(const std::optional<Bytes>& data,
                                                      double responseStartTimeOut, double responseEndTimeOut,
                                                      const std::optional<std::string>& completionToken) {
    // Taken before the write, so the end timeout also covers sending, with its 1 s pause per
    // chunk: three chunks use up at least 3 s of it.
    auto start = clockNow();
    Bytes collected;
    write(data);
    waitForData(static_cast<std::int64_t>(boundedMilliseconds(responseStartTimeOut)), matchedInterfaces());
    asyncListenRead();
    std::optional<Bytes> result;
    const auto endDeadline = deadlineAfter(start, responseEndTimeOut);
    for (;;) {
        auto record = matchedInterfaces();
        // Noted before read(), so bytes that arrive between the two calls end the wait below at
        // once.
        const auto seen = record->arrivals();
        // Whatever is buffered is taken on every pass, whatever the flag says: an idle pass of the
        // read loop clears it also while received bytes wait, and they would be stranded.
        if (auto bytes = read()) collected.insert(collected.end(), bytes->begin(), bytes->end());
        if (responseComplete(collected, completionToken)) {
            record->setBytesAvailable(false);
            result = collected;
            break;
        }
        // Sleeps until the read loop brings bytes, looking again at least every read pass.
        record->waitForArrival(seen, std::min(clockNow() + kReadPassPause, endDeadline));
        if (clockNow() > endDeadline) {
            log::line("Response timeout.");
            break;
        }
    }
    stopListenRead();
    return result;
}

// --- Accessors -------------------------------------------------------------------------------

std::vector<std::shared_ptr<UsbInterfaceInfo>> UsbComm::discoveredInterfaces() const {
    // A copy, so callers can go through it while the backend's thread adds and removes records;
    // the records themselves are shared.
    std::lock_guard lock(listsMutex_);
    return discoveredInterfaces_;
}

void UsbComm::setDiscoveredInterfaces(std::vector<std::shared_ptr<UsbInterfaceInfo>> value) {
    std::lock_guard lock(listsMutex_);
    discoveredInterfaces_ = std::move(value);
}

std::map<std::string, std::shared_ptr<UsbInterfaceInfo>> UsbComm::deviceList() const {
    std::lock_guard lock(listsMutex_);
    return deviceList_;
}

void UsbComm::setDeviceList(std::map<std::string, std::shared_ptr<UsbInterfaceInfo>> value) {
    std::lock_guard lock(listsMutex_);
    deviceList_ = std::move(value);
}

std::shared_ptr<UsbInterfaceInfo> UsbComm::matchedInterfaces() const {
    std::lock_guard lock(listsMutex_);
    return matchedInterfaces_;
}

void UsbComm::setMatchedInterfaces(std::shared_ptr<UsbInterfaceInfo> value) {
    std::lock_guard lock(listsMutex_);
    // Null becomes an empty record, so callers of matchedInterfaces() use the result without a
    // check.
    matchedInterfaces_ = value ? std::move(value) : std::make_shared<UsbInterfaceInfo>();
}

std::shared_ptr<UsbInterfaceInfo> UsbComm::interfaceInfo() const {
    std::lock_guard lock(listsMutex_);
    return interfaceInfo_;
}

void UsbComm::setInterfaceInfo(std::shared_ptr<UsbInterfaceInfo> value) {
    std::lock_guard lock(listsMutex_);
    interfaceInfo_ = std::move(value);
}

}  // namespace tarnkit
