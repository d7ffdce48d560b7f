#pragma once
// A plain socket to the simulator, for tests that need no more than bytes on a port, and a
// client that floods a port with them.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/simulator/PrinterSimulator.h"

namespace tarnkit::test {

// A client socket to one of the simulator's ports; it connects without waiting.
class LoopbackClient {
public:
    // A receive buffer size other than 0 is set before connecting (the kernel doubles it).
    LoopbackClient(const std::string& address, std::uint16_t port, int receiveBuffer = 0)
        : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
        if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
        ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }
    ~LoopbackClient() { close(); }
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    // Waits (real time) until the connection is made; false when it failed or is still being made.
    bool connected(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        pollfd p{fd_, POLLOUT, 0};
        int error = -1;
        socklen_t size = sizeof error;
        return ::poll(&p, 1, static_cast<int>(timeout.count())) == 1 &&
               ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    // The segments this side has sent again: a SYN the listener dropped is one of them.
    unsigned retransmissions() const {
        tcp_info info{};
        socklen_t size = sizeof info;
        ::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &size);
        return info.tcpi_total_retrans;
    }
    // Sends what the socket takes now: the count, or -1 with errno.
    ssize_t send(const std::string& bytes) const { return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Waits (real time) until the socket takes more bytes.
    bool writable(std::chrono::milliseconds timeout) const {
        pollfd p{fd_, POLLOUT, 0};
        return ::poll(&p, 1, static_cast<int>(timeout.count())) == 1;
    }
    // Sends every byte, waiting (real time) while the socket is full; false when the connection
    // fails or stays full for the timeout.
    bool sendAll(const std::string& bytes, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
            if (!writable(timeout)) return false;
        }
        return true;
    }
    // Bytes received and not read yet.
    int waiting() const {
        int n = 0;
        ::ioctl(fd_, FIONREAD, &n);
        return n;
    }
    // The next JSON object the other side sends, read as it comes; none when the connection ends
    // first or nothing completes one within the timeout (real time).
    std::optional<std::string> nextFrame(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (cut_.empty()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) != 1) return std::nullopt;
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return std::nullopt;
            for (auto& frame : cutter_.feed(std::string_view(buffer, static_cast<std::size_t>(n)))) {
                cut_.push_back(std::move(frame));
            }
        }
        std::string frame = std::move(cut_.front());
        cut_.erase(cut_.begin());
        return frame;
    }
    // Reads and drops at most that many of the bytes that have come: how many (0 when none have).
    std::size_t take(std::size_t most) const {
        std::string buffer(most, '\0');
        const ssize_t n = ::recv(fd_, buffer.data(), most, MSG_DONTWAIT);
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    // Reads and drops what comes until the other side ends the connection; false when it is still
    // open after the timeout (real time).
    bool ended(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (true) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) != 1) return false;
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
        }
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    ObjectCutter cutter_;
    std::vector<std::string> cut_;
};

// A client that writes to a port as fast as the simulator takes the bytes, on a thread of its own,
// until it is destroyed.
class Flood {
public:
    Flood(const std::string& address, std::uint16_t port)
        : client_(address, port), thread_([this] { run(); }) {}
    ~Flood() {
        stop_ = true;
        thread_.join();
    }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

private:
    void run() {
        const std::string block(64 << 10, 'x');
        while (!stop_) {
            if (client_.send(block) < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return;
            client_.writable(std::chrono::milliseconds(50));
        }
    }

    LoopbackClient client_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace tarnkit::test
