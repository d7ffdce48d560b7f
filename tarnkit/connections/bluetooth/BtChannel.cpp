/*
 * Wraps a connected stream socket: the object owns the descriptor from construction to
 * destruction, while close only ends the stream, so threads still holding the channel never see
 * the number reused.
 */
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "tarnkit/connections/bluetooth/BtBackend.h"

namespace tarnkit {

BtChannel::BtChannel(int fd) : fd_(fd) {}

BtChannel::~BtChannel() {
    if (fd_ >= 0) ::close(fd_);
}

bool BtChannel::isOpen() const { return open_; }

int BtChannel::writeAll(const std::uint8_t* data, std::size_t length) {
    std::size_t sent = 0;
    while (sent < length) {
        ssize_t n = ::send(fd_, data + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // After 600 of 1000 bytes the next send starts at offset 600 with 400 left.
        sent += static_cast<std::size_t>(n);
    }
    return 0;
}

void BtChannel::close() {
    // shutdown, not close: another thread may be polling the descriptor.
    ::shutdown(fd_, SHUT_RDWR);
    open_ = false;
}

void BtChannel::markClosed() { open_ = false; }

}  // namespace tarnkit
