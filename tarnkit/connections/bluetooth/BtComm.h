#pragma once
// The link to a paired printer over a Bluetooth RFCOMM channel.
//
// Construction finds the paired device by its address and starts a service query; `open` opens
// RFCOMM channel 1 with medium security (an encrypted link). Received bytes are delivered by the
// link's event pump, which runs on whichever thread waits (runEventLoop, the reply wait and the
// data wait), into a receive buffer under the link's lock.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tarnkit/connections/link/AComm.h"
#include "tarnkit/connections/bluetooth/BtBackend.h"
#include "tarnkit/support/Clock.h"

namespace tarnkit {

class BtComm : public AComm {
public:
    // Raises "DeviceNotFoundException" when no paired device has the address.
    explicit BtComm(const std::string& deviceAddress, std::shared_ptr<BtBackend> backend = bluezBackend());
    ~BtComm() override;

    // Runs the link's event pump on the calling thread until stopRunLoopThread is called.
    void runLoopThreadEntry();
    void stopRunLoopThread();
    // Looks the device up among the paired devices (done by construction).
    void interactWithConnectedDevices();
    // The result of the service query: the RFCOMM channels found are logged.
    void sdpQueryComplete(const BtPairedDevice& device, std::int32_t status,
                          const std::vector<BtServiceRecord>& records);

    void open() override;
    void close() override;
    // Writes every byte of the data.
    void write(const std::optional<Bytes>& data) override;
    // A copy of the received bytes, the buffer emptied; empty data (never null) without bytes.
    std::optional<Bytes> read() override;
    void waitForDataWithTimeout(double timeoutMs) override;
    std::optional<Bytes> writeAndWaitForResponse(const std::optional<Bytes>& data, double responseStartTimeOut,
                                                 double responseEndTimeOut,
                                                 const std::optional<std::string>& completionToken) override;

    // Channel events.
    void rfcommChannelData(BtChannel& channel, const std::uint8_t* data, std::uint64_t length);
    void rfcommChannelClosed(BtChannel& channel);
    void rfcommChannelWriteComplete(BtChannel& channel, void* refcon, std::int32_t status);

    std::optional<Bytes> receivedData() override;
    void setReceivedData(std::optional<Bytes> data) override;
    std::optional<Bytes> takeReceivedData() override;
    // Delivers at most one pending channel event on the calling thread, waiting up to the time.
    void runEventLoop(double timeoutSeconds) override;

    const std::string& targetDeviceAddress() const { return targetDeviceAddress_; }
    std::shared_ptr<BtChannel> rfcommChannel() const;
    const BtPairedDevice& pairedDevice() const { return pairedDevice_; }
    const std::vector<BtPairedDevice>& pairedDevicess() const { return pairedDevicess_; }

private:
    // One pass of the event pump, waiting on the channel until the deadline; true when an event
    // was delivered, or with `unlessBuffered` when bytes were already waiting in the buffer.
    bool pumpEvents(Clock::TimePoint deadline, bool unlessBuffered = false);
    std::size_t bufferedLength() const;
    bool hasOpenChannel() const;
    void wakeRunLoop();

    std::shared_ptr<BtBackend> backend_;
    std::string targetDeviceAddress_;
    std::vector<BtPairedDevice> pairedDevicess_;
    BtPairedDevice pairedDevice_;
    std::thread sdpQuery_;
    // Cleared by the destructor: a query whose link went on its own thread reports nothing.
    std::shared_ptr<std::atomic<bool>> queryOwnerAlive_ = std::make_shared<std::atomic<bool>>(true);

    mutable std::mutex channelMutex_;
    std::shared_ptr<BtChannel> rfcommChannel_;
    // One thread reads the channel at a time.
    std::mutex pumpMutex_;
    mutable std::mutex bufferMutex_;
    std::optional<Bytes> receivedData_;
    std::atomic<bool> runLoopStopped_{false};
    // Wakes a run loop that sleeps while no channel is open.
    std::mutex runLoopMutex_;
    std::condition_variable runLoopWake_;
};

}  // namespace tarnkit
