/*
 * Runs the link to one paired printer: construction finds the device and starts a service query on
 * a side thread, open fetches a channel, and write sends on it. Received bytes enter the shared
 * buffer through pumpEvents, called by the run loop or by a thread that waits for data, and are
 * taken out by read or writeAndWaitForResponse. The channel, the buffer and the pump have separate
 * mutexes, so a pump waiting on the socket blocks neither buffer reads nor close.
 */
#include "tarnkit/connections/bluetooth/BtComm.h"

#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tarnkit/support/Clock.h"
#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Log.h"
#include "tarnkit/support/Threads.h"
#include "tarnkit/support/Wait.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;

// open always uses this channel; the channel numbers that the service query finds are only logged.
constexpr std::uint8_t kRfcommChannel = 1;
constexpr auto kOpenPause = 500ms;
constexpr auto kRequestPause = 500ms;
constexpr auto kPoll = 1ms;
// Upper bound of one wait, so that loops look at their stop flag or deadline at least about this
// often.
constexpr auto kRunLoopSlice = 1s;
constexpr std::size_t kReadChunk = 65536;

}  // namespace

BtComm::BtComm(const std::string& deviceAddress, std::shared_ptr<BtBackend> backend)
    : backend_(std::move(backend)), targetDeviceAddress_(deviceAddress) {
    // The backend writes addresses with "-", so "00:1B:DC:0F:29:EC" becomes "00-1B-DC-0F-29-EC"
    // before the comparison. Letter case is not changed and has to match the backend's.
    std::replace(targetDeviceAddress_.begin(), targetDeviceAddress_.end(), ':', '-');
    interactWithConnectedDevices();
}

BtComm::~BtComm() {
    // The run loop is told to stop first; the query is dealt with next, while the members it
    // reports to still exist.
    runLoopStopped_.store(true);
    joinUnlessCurrent(sdpQuery_);
    // Dropped on the query's own thread (in a log sink): it runs on to its end, touching nothing
    // of this link.
    queryOwnerAlive_->store(false);
    // This ends the stream for other threads that still hold the channel; the descriptor goes with
    // the last of them.
    if (auto channel = rfcommChannel()) channel->close();
}

// Compares the addresses exactly and takes the first match. With no match it throws before a query
// thread has been started.
void BtComm::interactWithConnectedDevices() {
    pairedDevicess_ = backend_->pairedDevices();
    for (const auto& device : pairedDevicess_) {
        if (device.address != targetDeviceAddress_) continue;
        log::line("Found connected device: " + device.nameOrAddress);
        // open and write address the printer through this copy.
        pairedDevice_ = device;
        // Assigning to a std::thread that is still joinable ends the process, so an earlier query
        // has to be finished first.
        joinUnlessCurrent(sdpQuery_);
        // The query runs beside the link and reports when the device has answered. It holds the
        // backend it asks, and reports only while the link is there.
        sdpQuery_ = std::thread([this, backend = backend_, alive = queryOwnerAlive_, device] {
            pthread_setname_np(pthread_self(), "tarnkit-sdp");
            std::vector<BtServiceRecord> records;
            int status = backend->serviceQuery(device, records);
            if (alive->load()) sdpQueryComplete(device, status, records);
        });
        backend_->openBasebandConnection(device);
        return;
    }
    throw Exception("DeviceNotFoundException", "Could not find the connected device with address " + targetDeviceAddress_);
}

// Runs on the query's thread and only logs. Records without an RFCOMM channel are passed over.
void BtComm::sdpQueryComplete(const BtPairedDevice&, std::int32_t status, const std::vector<BtServiceRecord>& records) {
    if (status != 0) {
        log::line("SDP query failed with status: " + std::to_string(status));
        return;
    }
    for (const auto& record : records) {
        if (!record.rfcommChannel) continue;
        log::line("Found RFCOMM channel ID: " + std::to_string(*record.rfcommChannel) + " for service " +
                  record.serviceName);
    }
}

void BtComm::runLoopThreadEntry() {
    runLoopStopped_.store(false);
    while (!runLoopStopped_.load()) {
        // True means that something happened and more may be waiting, so the loop pumps again at
        // once. False means a quiet slice or no open channel, which the next lines tell apart.
        if (pumpEvents(clockNow() + kRunLoopSlice)) continue;
        if (hasOpenChannel()) {
            pauseFor(kPoll);
            continue;
        }
        // Nothing to pump until a channel opens: sleep until open(), stopRunLoopThread() or the
        // end of the slice, instead of polling every millisecond while the printer is away.
        std::unique_lock lock(runLoopMutex_);
        // The condition is checked under the lock before sleeping, so a channel opened just before
        // this call is not missed.
        runLoopWake_.wait_for(lock, Clock::current()->toReal(kRunLoopSlice),
                              [this] { return runLoopStopped_.load() || hasOpenChannel(); });
    }
}

void BtComm::stopRunLoopThread() {
    // The flag is set before the wake-up, so a sleeping loop finds it when it checks. A loop
    // inside pumpEvents sees it once that pump ends.
    runLoopStopped_.store(true);
    wakeRunLoop();
}

void BtComm::wakeRunLoop() {
    // Taking the lock orders the change before a sleeping run loop's next check of it.
    { std::lock_guard lock(runLoopMutex_); }
    runLoopWake_.notify_all();
}

bool BtComm::hasOpenChannel() const {
    auto channel = rfcommChannel();
    return channel && channel->isOpen();
}

// Returns a shared copy, so the channel and its descriptor stay valid for the caller even if close
// or a new open replaces the member meanwhile.
std::shared_ptr<BtChannel> BtComm::rfcommChannel() const {
    std::lock_guard lock(channelMutex_);
    return rfcommChannel_;
}

void BtComm::open() {
    std::shared_ptr<BtChannel> channel;
    int result = backend_->openRfcommChannel(pairedDevice_, kRfcommChannel, BtSecurity::Medium, channel);
    {
        std::lock_guard lock(channelMutex_);
        // Stored whatever the result, since a backend may hand back a channel with a failure. An
        // empty one replaces the old channel too.
        rfcommChannel_ = channel;
    }
    // A run loop asleep for want of a channel starts pumping now instead of at the end of its
    // slice.
    wakeRunLoop();
    if (result == 0) {
        log::line("RFCOMM channel opened successfully.");
        setIsConnected(true);
    } else {
        log::line("Failed to open RFCOMM channel.");
        log::line("RFCOMM channel " + std::to_string(kRfcommChannel) + " of " + targetDeviceAddress_ + ": " +
                  backend_->describe(result));
    }
    pauseFor(kOpenPause);
}

void BtComm::close() {
    std::shared_ptr<BtChannel> channel;
    {
        std::lock_guard lock(channelMutex_);
        // Moving the pointer out under the lock leaves the member empty, so a second close finds
        // nothing and only logs. The shutdown itself happens outside the lock.
        channel = std::move(rfcommChannel_);
    }
    if (channel) {
        channel->close();
    } else {
        log::line("RFCOMM channel is already closed or was not opened.");
    }
    setIsConnected(false);
}

// Reports problems only through the log; nothing is thrown or returned here for missing data, a
// closed channel or a failed send.
void BtComm::write(const std::optional<Bytes>& data) {
    auto channel = rfcommChannel();
    if (!data || !channel) {
        log::line("RFCOMM channel is not ready or data is nil.");
        return;
    }
    if (!backend_->isDeviceConnected(pairedDevice_) || !channel->isOpen()) {
        log::line("RFCOMM channel is not open or the device is not connected: nothing was written.");
        return;
    }
    int status = channel->writeAll(data->data(), data->size());
    rfcommChannelWriteComplete(*channel, nullptr, status);
}

// Gives an empty Bytes, not nullopt, when nothing has arrived.
std::optional<Bytes> BtComm::read() {
    auto data = takeReceivedData();
    return data ? std::move(*data) : Bytes{};
}

std::size_t BtComm::bufferedLength() const {
    std::lock_guard lock(bufferMutex_);
    return receivedData_ ? receivedData_->size() : 0;
}

// Returns nothing about the outcome; the caller looks at the buffer. The buffer is checked before
// the deadline, so bytes that came at the last moment still count, and they stay there for read.
void BtComm::waitForDataWithTimeout(double timeoutMs) {
    auto deadline = deadlineAfter(clockNow(), timeoutMs);
    for (;;) {
        if (bufferedLength() != 0) return;
        if (clockNow() > deadline) {
            log::line("Timed out waiting for data.");
            return;
        }
        // Pumps on this thread, sleeping on the channel until bytes come or the deadline.
        if (!pumpEvents(deadline, true)) pauseFor(kPoll);
    }
}

// Waits in two phases: until the first bytes arrive or the start timeout passes, then until
// responseComplete accepts what was collected. The second timeout starts counting only when the
// first phase is over.
std::optional<Bytes> BtComm::writeAndWaitForResponse(const std::optional<Bytes>& data, double responseStartTimeOut,
                                                     double responseEndTimeOut,
                                                     const std::optional<std::string>& completionToken) {
    write(data);
    pauseFor(kRequestPause);
    auto startDeadline = deadlineAfter(clockNow(), responseStartTimeOut);
    while (bufferedLength() == 0) {
        auto now = clockNow();
        if (startDeadline <= now) break;
        // The wait ends at the nearer limit: with 300 ms left until the start deadline it lasts
        // 300 ms, not the full slice.
        pumpEvents(std::min(now + kRunLoopSlice, startDeadline), true);
        pauseFor(kPoll);
    }
    Bytes collected;
    auto endDeadline = deadlineAfter(clockNow(), responseEndTimeOut);
    for (;;) {
        // Taking the bytes empties the buffer, so each pass adds only what is new and nothing is
        // collected twice.
        if (auto bytes = takeReceivedData()) collected.insert(collected.end(), bytes->begin(), bytes->end());
        if (responseComplete(collected, completionToken)) return collected;
        if (clockNow() > endDeadline) {
            log::line("Response timeout.");
            // A response that is still incomplete is not handed out, and its bytes have already
            // left the buffer.
            return Bytes{};
        }
        if (!pumpEvents(clockNow() + kRunLoopSlice, true)) pauseFor(kPoll);
    }
}

// Makes one attempt to receive. True means progress: bytes arrived, were already buffered, or the
// channel closed. False means that nothing happened, and callers that loop then pause to avoid
// spinning. One pump runs at a time, which keeps the chunks in the order they arrived.
bool BtComm::pumpEvents(Clock::TimePoint deadline, bool unlessBuffered) {
    auto channel = rfcommChannel();
    if (!channel || !channel->isOpen()) return false;
    // What arrived is reported once the pump is released: a sink may read this link too.
    log::LockHoldingLines pump(pumpMutex_);
    // Another thread may have pumped the bytes in while this one waited for the pump.
    if (unlessBuffered && bufferedLength() != 0) return true;
    pollfd p{channel->fd(), POLLIN, 0};
    if (pollUntil(&p, 1, deadline) <= 0) return false;
    Bytes chunk(kReadChunk);
    // The socket is blocking, so without MSG_DONTWAIT a wake-up with no data would hold the pump
    // past the deadline.
    ssize_t got = ::recv(channel->fd(), chunk.data(), chunk.size(), MSG_DONTWAIT);
    if (got > 0) {
        rfcommChannelData(*channel, chunk.data(), static_cast<std::uint64_t>(got));
        return true;
    }
    // These errors mean only that there is nothing to read now; the channel stays open.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return false;
    // End of stream or a failed channel: everything sent before it was delivered already.
    channel->markClosed();
    rfcommChannelClosed(*channel);
    return true;
}

void BtComm::rfcommChannelData(BtChannel&, const std::uint8_t* data, std::uint64_t length) {
    std::size_t total;
    {
        std::lock_guard lock(bufferMutex_);
        if (!receivedData_) receivedData_.emplace();
        receivedData_->insert(receivedData_->end(), data, data + length);
        // The size is taken under the lock and logged after it, so a log sink may call back into
        // the buffer methods.
        total = receivedData_->size();
    }
    // Counts only: printer replies may carry settings that do not belong in a log.
    log::line("Data Received successfully. Bytes:: " + std::to_string(length) + " (buffered " +
              std::to_string(total) + ")");
}

void BtComm::rfcommChannelClosed(BtChannel& channel) {
    log::line("RFCOMM channel closed.");
    std::lock_guard lock(channelMutex_);
    // The member may already hold a newer channel when an old one reports its end, and that one
    // must stay.
    if (rfcommChannel_.get() == &channel) rfcommChannel_.reset();
    // The bytes received before the close stay for read.
}

void BtComm::rfcommChannelWriteComplete(BtChannel&, void*, std::int32_t status) {
    log::line(status != 0 ? "Failed to send data." : "Data sent successfully.");
}

// Copies the buffer and leaves it in place, unlike takeReceivedData.
std::optional<Bytes> BtComm::receivedData() {
    std::lock_guard lock(bufferMutex_);
    return receivedData_;
}

void BtComm::setReceivedData(std::optional<Bytes> data) {
    std::lock_guard lock(bufferMutex_);
    receivedData_ = std::move(data);
}

std::optional<Bytes> BtComm::takeReceivedData() {
    std::lock_guard lock(bufferMutex_);
    if (!receivedData_) return std::nullopt;
    Bytes copy = std::move(*receivedData_);
    // A moved-from vector has no promised content, so it is cleared. The optional stays set, and
    // receivedData then gives an empty Bytes instead of nullopt.
    receivedData_->clear();
    return copy;
}

// Pumps once, so it returns at the first bytes or the close. The seconds become milliseconds for
// deadlineAfter: 1.5 gives 1500.
void BtComm::runEventLoop(double timeoutSeconds) { pumpEvents(deadlineAfter(clockNow(), timeoutSeconds * 1000.0)); }

}  // namespace tarnkit
