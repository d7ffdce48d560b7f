#pragma once
// The abstract base of every link. Operations a link does not supply fail with
// tarnkit::UnrecognisedOperation naming the operation.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "tarnkit/connections/link/IComm.h"

namespace tarnkit {

class AComm : public IComm {
public:
    AComm();
    ~AComm() override = default;
    AComm(const AComm&) = delete;
    AComm& operator=(const AComm&) = delete;

    void close() override;
    void open() override;
    std::optional<Bytes> read() override;
    void readToBinaryWriter(std::ostream& writer) override;
    void waitForDataWithTimeout(double timeoutMs) override;
    void writeFromBinaryReader(std::istream& reader) override;
    void write(const std::optional<Bytes>& data) override;
    std::optional<Bytes> writeAndWaitForResponseToBinaryWriter(
        std::ostream& writer, std::istream& reader, std::int32_t responseStartTimeout,
        std::int32_t responseEndTimeout, const std::optional<std::string>& completionToken) override;
    std::optional<Bytes> writeAndWaitForResponse(
        const std::optional<Bytes>& data, double responseStartTimeOut, double responseEndTimeOut,
        const std::optional<std::string>& completionToken) override;
    std::string descriptor() override;
    std::int32_t bytesAvailable() override;

    // The base's connected flag (the Bluetooth and USB links use it).
    bool isConnected() override;
    void setIsConnected(bool connected);

    // 4096; nothing reads it.
    std::int32_t maxPacketSize() const { return maxPacketSize_; }

    // --- What the JSON transport reads from the Bluetooth and USB links ---------------------
    // Each fails with UnrecognisedOperation unless the link supplies it.

    // Bluetooth: a copy of the receive buffer (null before the first bytes arrive).
    virtual std::optional<Bytes> receivedData();
    virtual void setReceivedData(std::optional<Bytes> data);
    // Bluetooth: the receive buffer's bytes, the buffer emptied in place in the same step under
    // the link's lock (null when there is no buffer).
    virtual std::optional<Bytes> takeReceivedData();
    // Bluetooth: delivers the link's pending events (received data, channel closed) on the
    // calling thread until one has been handled or the time has passed.
    virtual void runEventLoop(double timeoutSeconds);
    // USB: switches the link's read loop on (does nothing while it runs).
    virtual void asyncListenRead();

protected:
    // True when the completion token is set, not empty, and occurs in the collected bytes read
    // as UTF-8 (bytes that are not valid UTF-8 never match).
    static bool responseComplete(const Bytes& collected,
                                 const std::optional<std::string>& completionToken);

private:
    std::atomic<bool> isConnected_{false};
    std::int32_t maxPacketSize_;
};

}  // namespace tarnkit
