#pragma once
// A plain socket to the simulator, for tests that need no more than bytes on a port.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace tarnkit::test {

// A client socket to one of the simulator's ports; it connects without waiting.
class LoopbackClient {
public:
    LoopbackClient(const std::string& address, std::uint16_t port)
        : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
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
    void send(const std::string& bytes) const { [[maybe_unused]] auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Bytes received and not read yet.
    int waiting() const {
        int n = 0;
        ::ioctl(fd_, FIONREAD, &n);
        return n;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

}  // namespace tarnkit::test
