#pragma once
// The link to a printer over TCP: raw printing (port 9100), management (port 3007) and
// blocking request/reply exchanges that end on a completion token.
//
// All waiting is done with fixed pauses of the library clock (tarnkit/support/Clock.h). One
// thread at a time may read and one may write; close() is safe while another thread reads.
// A closed link stays closed: construct a new one to connect again.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tarnkit/connections/link/AComm.h"
#include "tarnkit/connections/link/SocketStream.h"

namespace tarnkit {

class TcpComm : public AComm {
public:
    // A bare link without streams.
    TcpComm();
    ~TcpComm() override;

    // A link to the host and port, unopened; null when the host text holds a colon (it cannot
    // be carried in a descriptor), after logging "Invalid descriptor format: ...".
    static std::shared_ptr<TcpComm> withIPAddress(const std::string& host, std::uint64_t port);
    // Sets this link up for the host and port as withIPAddress does; false (and the link left
    // as it was) when the host is refused.
    bool initWithIPAddress(const std::string& host, std::uint64_t port);

    // The streams' event receiver: 1 "open completed" and 8 "error occurred" are logged.
    void streamHandleEvent(SocketStream& stream, std::uint64_t eventCode);
    // Records a host and port; nothing reads them.
    void connectionSettingsWithIP(const std::string& host, std::uint64_t port);

    static std::string descriptorUseIp(const std::string& host, const std::string& port);
    static std::string validateDescriptor(const std::string& text, long portType);

    void open() override;
    bool isConnected() override;
    void close() override;
    void write(const std::optional<Bytes>& data) override;
    std::optional<Bytes> read() override;
    void waitForDataWithTimeout(double timeoutMs) override;
    // One window of the JSON frame reader: pauses 0.5 s, then collects until the token has
    // arrived or the end timeout passes. Writes nothing. On timeout the collected bytes are put
    // back into the input stream for the next read, and the result is null.
    std::optional<Bytes> writeAndWaitForResponseJson(const std::optional<Bytes>& data,
                                                     double responseStartTimeOut,
                                                     double responseEndTimeOut,
                                                     const std::optional<std::string>& completionToken);
    // The same window with two more ways out: `wakeFd` (-1: none) polling readable ends the
    // pause or the window at once, and a lost link ends the window once its last bytes are read
    // (`ended` is then set). Either way the bytes collected so far are put back.
    // With `sleepWhileIdle`, the caller runs windows back to back and windows that would find
    // nothing are skipped: the call sleeps until bytes arrive, then reads them when the window
    // running at that moment would (after its pause, or at once during its wait).
    struct JsonWindow {
        std::optional<Bytes> bytes;
        bool ended = false;
    };
    JsonWindow readJsonWindow(double responseEndTimeOut, const std::optional<std::string>& completionToken,
                              int wakeFd, bool sleepWhileIdle);
    std::optional<Bytes> writeAndWaitForResponse(
        const std::optional<Bytes>& data, double responseStartTimeOut, double responseEndTimeOut,
        const std::optional<std::string>& completionToken) override;

    // Writes a whole file to the link.
    void writePrinterFile(const std::string& path);
    // Opens the link, writes the file and closes the link (the host is only recorded).
    void sendPrintFile(const std::string& host, const std::string& path);
    // Writes the data and closes the link when it is open (the host is only recorded).
    void sendPrintString(const std::string& host, const std::optional<Bytes>& data);

    // True once the printer ended the connection or it failed (end of stream, reset, a failed
    // read, write or connect). A lost link stays lost: construct a new one to connect again.
    // A link closed here, or never opened, is not lost.
    bool linkLost() const;

    std::shared_ptr<InputStream> inputStream() const;
    std::shared_ptr<OutputStream> outputStream() const;
    bool connected() const { return connected_.load(); }
    void setConnected(bool connected) { connected_.store(connected); }

    // The recorded settings.
    std::string ip() const;
    std::uint64_t port() const;

private:
    mutable std::mutex mutex_;  // guards the fields below (never held while waiting)
    std::string ip_;
    std::uint64_t port_ = 0;
    std::string descriptor_;
    std::shared_ptr<InputStream> inputStream_;
    std::shared_ptr<OutputStream> outputStream_;
    std::atomic<bool> connected_{false};
};

}  // namespace tarnkit
