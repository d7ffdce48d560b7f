/*
 * Runs one non-blocking TCP socket as a small state machine that an input and an output stream
 * share. Opening resolves the host and starts a connect; nothing works in the background, so the
 * connect moves on only inside later reads, writes, waits and queries. One mutex guards the state,
 * while waits for data or for room happen outside it. What an operation caused comes back as an
 * event mask, which the calling stream passes to its own delegate once that mutex is free.
 */
#include "tarnkit/connections/link/SocketStream.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include "tarnkit/support/Wait.h"

namespace tarnkit {

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long a connect may take before the streams report it as failed.
constexpr auto kConnectDeadline = std::chrono::seconds(10);
// How long a write may wait for room in the socket before it fails.
constexpr auto kWriteStallLimit = std::chrono::seconds(30);
// Slice of every blocking wait, so a close from another thread is noticed.
constexpr int kWaitSliceMs = 100;

std::string errorText(int error) {
    char buffer[256];
    // GNU strerror_r returns the text (maybe not in buffer).
    return std::string(strerror_r(error, buffer, sizeof buffer));
}

// Events reported by one call into the connection.
constexpr std::uint64_t kNoEvent = 0;

}  // namespace

// The socket shared by the two streams of a pair.
class SocketConnection {
public:
    SocketConnection(std::string host, std::uint16_t port) : host_(std::move(host)), port_(port) {}
    ~SocketConnection() {
        if (fd_ >= 0) ::close(fd_);
    }

    // Starts connecting; returns the events this caused.
    std::uint64_t open() {
        std::lock_guard lock(mutex_);
        // Both streams of a pair may call this: the second call finds the state no longer Idle and
        // changes nothing. A failed or closed connection cannot be reopened either, so a new
        // attempt needs a new pair.
        if (state_ != State::Idle) return kNoEvent;
        // Set before the host is resolved and not renewed for further addresses, so they all share
        // the ten seconds: a lookup of 3 seconds leaves 7 for connecting.
        deadline_ = SteadyClock::now() + kConnectDeadline;
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* found = nullptr;
        std::string service = std::to_string(port_);
        int rc = ::getaddrinfo(host_.c_str(), service.c_str(), &hints, &found);
        if (rc != 0) return fail(rc == EAI_SYSTEM ? errorText(errno) : gai_strerror(rc));
        for (addrinfo* a = found; a; a = a->ai_next) {
            // Copied as raw sockaddr bytes, since the resolver's list is freed below while later
            // calls may still need the remaining addresses.
            addresses_.emplace_back(reinterpret_cast<const char*>(a->ai_addr), a->ai_addrlen);
        }
        ::freeaddrinfo(found);
        return connectNext();
    }

    // Advances a pending connect, waiting up to timeoutMs; returns the events this caused.
    std::uint64_t progress(int timeoutMs) {
        std::lock_guard lock(mutex_);
        return progressLocked(timeoutMs);
    }

    bool hasBytesAvailable(std::uint64_t& events) {
        std::lock_guard lock(mutex_);
        if (!pushback_.empty()) return true;
        if (readShut_) return false;
        events |= progressLocked(0);
        if (state_ != State::Open || atEnd_) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) return false;
        // POLLHUP counts as available because a read then returns at once, with leftover bytes or
        // with the end.
        if (p.revents & (POLLIN | POLLHUP)) return true;
        if (p.revents & POLLERR) events |= failFromSocket();
        return false;
    }

    // Bytes put back are served first and not mixed with fresh ones: with 3 put back and room for
    // 10, this call returns 3 and the next one asks the socket.
    long read(std::uint8_t* buffer, std::size_t maxLength, std::uint64_t& events) {
        if (maxLength == 0) return 0;
        while (true) {
            int fd;
            {
                std::lock_guard lock(mutex_);
                if (!pushback_.empty()) {
                    std::size_t n = std::min(maxLength, pushback_.size());
                    std::memcpy(buffer, pushback_.data(), n);
                    pushback_.erase(0, n);
                    return static_cast<long>(n);
                }
                if (readShut_ || atEnd_) return 0;
                if (state_ != State::Open && state_ != State::Connecting) return -1;
                if (state_ != State::Open) {
                    events |= progressLocked(kWaitSliceMs);
                    continue;
                }
                fd = fd_;
                // The lock is held here, so the receive must not block; otherwise a writer or a
                // close on another thread would be kept out until data came.
                ssize_t n = ::recv(fd, buffer, maxLength, MSG_DONTWAIT);
                if (n > 0) return static_cast<long>(n);
                if (n == 0) {
                    atEnd_ = true;
                    return 0;
                }
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    events |= fail(errorText(errno));
                    return -1;
                }
            }
            // Nothing yet: wait outside the lock (the socket stays open while this
            // connection lives; a shutdown from close() wakes the poll).
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, kWaitSliceMs);
        }
    }

    // Each round checks the state under the lock, picks what to poll, sleeps without the lock and
    // checks again, because another thread may have read, put back or closed meanwhile. The
    // deadline is absolute, so extra rounds do not lengthen the wait.
    Readiness waitForBytes(Clock::TimePoint deadline, int wakeFd, std::uint64_t& events) {
        while (true) {
            // poll ignores negative descriptors, so slot 0 stays silent until a socket is chosen
            // and a wakeFd of -1 never fires.
            pollfd watched[2] = {{-1, 0, 0}, {wakeFd, POLLIN, 0}};
            {
                std::lock_guard lock(mutex_);
                if (!pushback_.empty()) return Readiness::Bytes;
                // A peer that ended the connection is noticed below, once its last bytes are read.
                if (readShut_ || atEnd_ || state_ == State::Failed || state_ == State::Closed) {
                    return Readiness::Ended;
                }
                if (state_ == State::Connecting) {
                    events |= progressLocked(0);
                    if (state_ != State::Connecting) continue;
                    watched[0] = {fd_, POLLOUT, 0};
                } else if (state_ == State::Open) {
                    watched[0] = {fd_, POLLIN | POLLRDHUP, 0};
                }
                // Idle (never opened): only the wake descriptor and the deadline can end the wait.
            }
            // Outside the lock: the socket stays open while this connection lives, and a close
            // from another thread shuts it down, which wakes the poll.
            if (pollUntil(watched, 2, deadline) == 0) return Readiness::TimedOut;
            // Looked at before the socket: a wake and bytes arriving together give Woken, and the
            // bytes stay in the socket for a later call.
            if (watched[1].revents != 0) return Readiness::Woken;
            // A socket polled for POLLOUT was still connecting; the next round lets
            // progressLocked() judge the outcome.
            if (watched[0].events == POLLOUT || watched[0].revents == 0) continue;
            std::lock_guard lock(mutex_);
            if (state_ != State::Open || readShut_ || !pushback_.empty()) continue;
            char probe;
            // Readable can mean data or the end, and only a receive tells them apart. MSG_PEEK
            // leaves the byte in place for the read that follows.
            ssize_t n = ::recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n > 0) return Readiness::Bytes;
            if (n == 0) {
                // Every byte has been read: what a read would find now is the end.
                peerEnded_ = true;
                atEnd_ = true;
                return Readiness::Ended;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                events |= fail(errorText(errno));
                return Readiness::Ended;
            }
        }
    }

    bool hasEnded(std::uint64_t& events) {
        std::lock_guard lock(mutex_);
        if (readShut_ || writeShut_) return false;
        events |= progressLocked(0);  // a connect nobody has waited for yet
        if (state_ == State::Failed || atEnd_ || peerEnded_) return true;
        if (state_ != State::Open) return false;
        // Only the peer's hang-up is asked for, so unread data does not matter. With 100 bytes
        // unread and the peer gone the answer is true, yet atEnd_ stays false and reads still
        // deliver the 100 bytes.
        pollfd p{fd_, POLLRDHUP, 0};
        if (::poll(&p, 1, 0) <= 0) return false;
        if (p.revents & POLLERR) {
            events |= failFromSocket();
            return true;
        }
        if (p.revents & (POLLRDHUP | POLLHUP)) peerEnded_ = true;
        return peerEnded_;
    }

    void unread(const std::uint8_t* bytes, std::size_t length) {
        std::lock_guard lock(mutex_);
        // Goes in front of what was put back earlier: with "cd" waiting, returning "ab" gives
        // "abcd". Several pieces must therefore be returned last one first.
        pushback_.insert(0, reinterpret_cast<const char*>(bytes), length);
    }

    long write(const std::uint8_t* bytes, std::size_t length, std::uint64_t& events) {
        // Counted from the start of each call, including time spent finishing a connect. A partial
        // send ends the call, so a caller that loops gets a fresh limit after each bit of
        // progress.
        auto stallDeadline = SteadyClock::now() + kWriteStallLimit;
        while (true) {
            int fd;
            {
                std::lock_guard lock(mutex_);
                if (writeShut_) return -1;
                if (state_ != State::Open && state_ != State::Connecting) return -1;
                if (state_ != State::Open) {
                    events |= progressLocked(kWaitSliceMs);
                    continue;
                }
                if (length == 0) return 0;
                fd = fd_;
                // Without MSG_NOSIGNAL, sending to a peer that has gone would raise SIGPIPE, which
                // by default ends the process.
                ssize_t n = ::send(fd, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n >= 0) return static_cast<long>(n);
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    events |= fail(errorText(errno));
                    return -1;
                }
                if (SteadyClock::now() >= stallDeadline) {
                    events |= fail(errorText(ETIMEDOUT));
                    return -1;
                }
            }
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, kWaitSliceMs);
        }
    }

    void shutdownRead() {
        std::lock_guard lock(mutex_);
        // The flag is what stops later reads; an Open state stays Open, because the output stream
        // may go on writing. A pending connect is different: progressLocked() gives it up when
        // either direction is shut.
        readShut_ = true;
        pushback_.clear();
        if (fd_ >= 0) ::shutdown(fd_, writeShut_ ? SHUT_RDWR : SHUT_RD);
        // A pair closed before it was opened becomes Closed, so a later open() does not connect.
        if (state_ == State::Idle) state_ = State::Closed;
    }

    void shutdownWrite() {
        std::lock_guard lock(mutex_);
        writeShut_ = true;
        if (fd_ >= 0) ::shutdown(fd_, readShut_ ? SHUT_RDWR : SHUT_WR);
        if (state_ == State::Idle) state_ = State::Closed;
    }

    std::optional<std::string> error() const {
        std::lock_guard lock(mutex_);
        return error_;
    }

private:
    // Idle is left by open() or a close. Connecting ends as Open, Failed or Closed, Open can only
    // become Failed, and no path leads out of Failed or Closed.
    enum class State { Idle, Connecting, Open, Failed, Closed };

    // The caller holds the lock and adds the returned bit, 1u << 8 = 256, to its event mask, so
    // the delegate is told after unlocking. The descriptor is kept for the destructor to close.
    std::uint64_t fail(std::string text) {
        error_ = std::move(text);
        state_ = State::Failed;
        return 1u << kStreamEventErrorOccurred;
    }

    // Reading SO_ERROR also clears it, so the text is kept in error_. If nothing was pending, EIO
    // is used and the text is never that of success.
    std::uint64_t failFromSocket() {
        int error = 0;
        socklen_t size = sizeof error;
        ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size);
        return fail(errorText(error ? error : EIO));
    }

    // Starts a connect on the next address; the caller holds the lock.
    std::uint64_t connectNext() {
        int lastError = EHOSTUNREACH;
        while (next_ < addresses_.size()) {
            const std::string& address = addresses_[next_++];
            // Every address gets a new socket, since the next one may be of another family, such
            // as IPv4 after IPv6.
            if (fd_ >= 0) ::close(fd_);
            const auto* sa = reinterpret_cast<const sockaddr*>(address.data());
            fd_ = ::socket(sa->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd_ < 0) {
                lastError = errno;
                continue;
            }
            if (::connect(fd_, sa, static_cast<socklen_t>(address.size())) == 0) {
                state_ = State::Open;
                return 1u << kStreamEventOpenCompleted;
            }
            if (errno == EINPROGRESS) {
                state_ = State::Connecting;
                return kNoEvent;
            }
            lastError = errno;
        }
        return fail(errorText(lastError));
    }

    // The caller holds the lock. poll reports the socket ready when the connect has finished, well
    // or badly, and SO_ERROR tells which; a failure moves on to the next address within the same
    // call.
    std::uint64_t progressLocked(int timeoutMs) {
        if (state_ != State::Connecting || readShut_ || writeShut_) {
            if (state_ == State::Connecting) state_ = State::Closed;
            return kNoEvent;
        }
        pollfd p{fd_, POLLOUT, 0};
        int ready = ::poll(&p, 1, timeoutMs);
        if (ready > 0) {
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size);
            if (error == 0) {
                state_ = State::Open;
                return 1u << kStreamEventOpenCompleted;
            }
            std::uint64_t events = connectNext();
            // With no address left, connectNext() stores its default host-unreachable text. The
            // error of the address that just failed replaces it, so a single refused address shows
            // as "Connection refused".
            if (state_ == State::Failed) error_ = errorText(error);
            return events;
        }
        if (SteadyClock::now() >= deadline_) return fail(errorText(ETIMEDOUT));
        return kNoEvent;
    }

    mutable std::mutex mutex_;
    const std::string host_;
    const std::uint16_t port_;
    std::vector<std::string> addresses_;
    std::size_t next_ = 0;
    int fd_ = -1;
    State state_ = State::Idle;
    SteadyClock::time_point deadline_{};
    std::optional<std::string> error_;
    std::string pushback_;
    // A receive has returned 0, so the socket holds nothing more to read; peerEnded_ alone does
    // not promise that.
    bool atEnd_ = false;
    bool peerEnded_ = false;  // the peer ended the connection (bytes may still be unread)
    bool readShut_ = false;
    bool writeShut_ = false;
};

SocketStream::SocketStream(std::shared_ptr<SocketConnection> connection)
    : connection_(std::move(connection)) {}

// Events go to the delegate of the stream that was used, not to both: a connect completed during a
// write is reported through the output stream.
void SocketStream::open() { report(connection_->open()); }

std::optional<std::string> SocketStream::streamError() const { return connection_->error(); }

void SocketStream::setDelegate(Delegate delegate) {
    std::lock_guard lock(delegateMutex_);
    delegate_ = std::move(delegate);
}

void SocketStream::report(std::uint64_t events) {
    if (events == kNoEvent) return;
    Delegate delegate;
    {
        std::lock_guard lock(delegateMutex_);
        // Copied so that it runs without delegateMutex_ held; a delegate calling setDelegate() on
        // its own stream would otherwise deadlock.
        delegate = delegate_;
    }
    if (!delegate) return;
    // One operation can cause both: a read that completes the connect and then fails gives 2 | 256
    // = 258, and the opening is reported first.
    for (std::uint64_t code : {kStreamEventOpenCompleted, kStreamEventErrorOccurred}) {
        if (events & (1u << code)) delegate(*this, code);
    }
}

InputStream::InputStream(std::shared_ptr<SocketConnection> connection)
    : SocketStream(std::move(connection)) {}

bool InputStream::hasBytesAvailable() {
    std::uint64_t events = kNoEvent;
    bool available = connection_->hasBytesAvailable(events);
    report(events);
    return available;
}

long InputStream::read(std::uint8_t* buffer, std::size_t maxLength) {
    std::uint64_t events = kNoEvent;
    long n = connection_->read(buffer, maxLength, events);
    report(events);
    return n;
}

Readiness InputStream::waitForBytes(Clock::TimePoint deadline, int wakeFd) {
    std::uint64_t events = kNoEvent;
    Readiness readiness = connection_->waitForBytes(deadline, wakeFd, events);
    report(events);
    return readiness;
}

bool InputStream::hasEnded() {
    std::uint64_t events = kNoEvent;
    bool ended = connection_->hasEnded(events);
    report(events);
    return ended;
}

void InputStream::unread(const std::uint8_t* bytes, std::size_t length) {
    connection_->unread(bytes, length);
}

void InputStream::close() { connection_->shutdownRead(); }

OutputStream::OutputStream(std::shared_ptr<SocketConnection> connection)
    : SocketStream(std::move(connection)) {}

long OutputStream::write(const std::uint8_t* bytes, std::size_t length) {
    std::uint64_t events = kNoEvent;
    long n = connection_->write(bytes, length, events);
    report(events);
    return n;
}

void OutputStream::close() { connection_->shutdownWrite(); }

StreamPair makeStreamPair(const std::string& host, std::uint16_t port) {
    auto connection = std::make_shared<SocketConnection>(host, port);
    return {std::make_shared<InputStream>(connection), std::make_shared<OutputStream>(connection)};
}

}  // namespace tarnkit
