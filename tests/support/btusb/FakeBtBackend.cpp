/*
 * Answers Bluetooth calls from public fields that a test sets, and replaces the radio link with a
 * local socket pair. openRfcommChannel builds the channel on one end and keeps the other in
 * printerFd_, which printerSend, printerReceive and printerClose use, so a channel must be opened
 * before data can flow.
 */
#include "tests/support/btusb/FakeBtBackend.h"

#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarnkit::test {

FakeBtBackend::FakeBtBackend() = default;

FakeBtBackend::~FakeBtBackend() { printerClose(); }

BtPairedDevice FakeBtBackend::printer() { return BtPairedDevice{"00-11-22-AA-BB-CC", "Label Printer", "/fake/dev"}; }

void FakeBtBackend::printerSend(const Bytes& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // A stream socket may take only part of the data, so the loop goes on from `sent`.
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the test process.
        ssize_t n = ::send(printerFd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

Bytes FakeBtBackend::printerReceive(std::size_t size, std::chrono::milliseconds within) {
    Bytes got;
    auto deadline = std::chrono::steady_clock::now() + within;
    while (got.size() < size) {
        // The time limit covers the whole call, not each chunk: after 3 s of a 5 s limit, the next
        // poll waits at most 2 s.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{printerFd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        std::uint8_t buffer[65536];
        ssize_t n = ::recv(printerFd_, buffer, std::min(sizeof buffer, size - got.size()), 0);
        if (n <= 0) break;
        got.insert(got.end(), buffer, buffer + n);
    }
    return got;
}

void FakeBtBackend::printerClose() {
    if (printerFd_ >= 0) ::close(printerFd_);
    printerFd_ = -1;
}

std::vector<BtPairedDevice> FakeBtBackend::pairedDevices() { return devices; }

int FakeBtBackend::serviceQuery(const BtPairedDevice&, std::vector<BtServiceRecord>& found) {
    std::this_thread::sleep_for(queryTime);
    found = records;
    return sdpStatus;
}

int FakeBtBackend::openBasebandConnection(const BtPairedDevice&) {
    ++basebandOpens;
    return 0;
}

bool FakeBtBackend::isDeviceConnected(const BtPairedDevice&) { return connected; }

int FakeBtBackend::openRfcommChannel(const BtPairedDevice&, std::uint8_t channelId, BtSecurity security,
                                     std::shared_ptr<BtChannel>& channel) {
    requestedChannel = channelId;
    requestedSecurity = security;
    // A failing openResult normally leaves `channel` untouched; with channelOnFailure the caller
    // gets both a connected channel and the error code.
    if (openResult != 0 && !channelOnFailure) return openResult;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
    printerClose();
    printerFd_ = pair[1];
    channel = std::make_shared<BtChannel>(pair[0]);
    return openResult;
}

std::string FakeBtBackend::describe(int result) const { return "fake result " + std::to_string(result); }

}  // namespace tarnkit::test
