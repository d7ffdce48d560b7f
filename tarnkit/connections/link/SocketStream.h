#pragma once
// A byte stream pair over one TCP connection to a host and port: what TcpComm is built on.
//
// The pair is made unopened; open() starts a non-blocking connect (every address the host
// resolves to is tried in turn) and returns at once. Reads and writes wait for the connection to
// be established, with a deadline. Closing a stream shuts its direction down and wakes every
// thread waiting on it; the socket itself is released when the last stream of the pair goes,
// so closing while another thread reads is safe. Writes never raise SIGPIPE.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tarnkit/support/Clock.h"

namespace tarnkit {

class SocketConnection;

// Event codes handed to a stream's delegate.
inline constexpr std::uint64_t kStreamEventOpenCompleted = 1;
inline constexpr std::uint64_t kStreamEventErrorOccurred = 8;

class SocketStream {
public:
    using Delegate = std::function<void(SocketStream& stream, std::uint64_t eventCode)>;

    virtual ~SocketStream() = default;
    SocketStream(const SocketStream&) = delete;
    SocketStream& operator=(const SocketStream&) = delete;

    // Starts connecting (once for the pair); never waits for the connection.
    void open();
    // The stream's current error ("Connection refused", ...), or none.
    std::optional<std::string> streamError() const;
    // Receives kStreamEventOpenCompleted and kStreamEventErrorOccurred, on the thread whose
    // stream operation noticed the change, under no lock of the stream (a delegate that writes
    // to the log runs the log's sink, which may do anything). An empty function removes the
    // delegate; no call begins after that, but a call already under way finishes, so a delegate
    // must not depend on whoever removes it.
    void setDelegate(Delegate delegate);

protected:
    explicit SocketStream(std::shared_ptr<SocketConnection> connection);
    // Passes the events that an operation of the connection reported to the delegate.
    void report(std::uint64_t events);

    std::shared_ptr<SocketConnection> connection_;

private:
    mutable std::mutex delegateMutex_;
    Delegate delegate_;
};

// Why a wait for bytes ended.
enum class Readiness {
    Bytes,     // a read returns bytes at once
    Ended,     // the stream is over: end of stream, an error, or closed here
    Woken,     // the wake descriptor polled readable
    TimedOut,  // the deadline passed
};

class InputStream : public SocketStream {
public:
    explicit InputStream(std::shared_ptr<SocketConnection> connection);

    // Sleeps until bytes can be read, the stream is over, `wakeFd` polls readable (-1: none) or
    // the library clock reaches the deadline; the thread is not woken otherwise. A connect in
    // progress is carried on meanwhile.
    Readiness waitForBytes(Clock::TimePoint deadline, int wakeFd = -1);
    // True once the connection is lost: the peer ended it (end of stream, reset) or a read,
    // write or connect failed. Bytes that arrived before the end may still be read. A stream
    // closed here is not lost.
    bool hasEnded();

    // True when a read would return at once with bytes or with the end of the stream.
    bool hasBytesAvailable();
    // Up to maxLength bytes; blocks until some arrive. Returns the count, 0 at the end of the
    // stream, a negative value on error (see streamError()).
    long read(std::uint8_t* buffer, std::size_t maxLength);
    // Puts bytes back: the next reads return them first.
    void unread(const std::uint8_t* bytes, std::size_t length);
    void close();
};

class OutputStream : public SocketStream {
public:
    explicit OutputStream(std::shared_ptr<SocketConnection> connection);

    // Writes up to length bytes; blocks until it can write. Returns the count written, −1 on
    // error (see streamError()).
    long write(const std::uint8_t* bytes, std::size_t length);
    void close();
};

struct StreamPair {
    std::shared_ptr<InputStream> input;
    std::shared_ptr<OutputStream> output;
};

// An unopened pair for the host name or address and the port.
StreamPair makeStreamPair(const std::string& host, std::uint16_t port);

}  // namespace tarnkit
