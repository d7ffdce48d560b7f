#include "tarnkit/messaging/transport/JsonConnection.h"

#include "tarnkit/connections/link/Descriptors.h"
#include "tarnkit/support/Log.h"

namespace tarnkit {
namespace {

// The link for a descriptor: a bare host on the management port, or the host and port given.
std::shared_ptr<TcpComm> linkFor(const std::string& descriptor) {
    auto parts = splitText(normalizeTcpDescriptor(descriptor, 1), ':');
    if (parts.size() == 3 && !parts[1].empty()) {
        long port = leadingInteger(parts[2]);
        if (port > 0 && port <= 65535) return TcpComm::withIPAddress(parts[1], static_cast<std::uint64_t>(port));
    }
    log::line("Invalid descriptor format: " + descriptor);
    return nullptr;
}

}  // namespace

JsonConnection::JsonConnection(const std::string& descriptor)
    : _descriptor(descriptor),
      _tcpComm(linkFor(descriptor)),
      _jsonComm(std::make_shared<JsonComm>(_tcpComm, CommType::TCP_COMM)) {}

JsonConnection::~JsonConnection() { dispose(); }

void JsonConnection::open() {
    // The link reports how its opening went under the lock: the sinks see it afterwards.
    log::LockHoldingLines lock(lifeMutex_);
    if (opened_ || _disposed.load()) return;
    opened_ = true;
    if (_tcpComm) _tcpComm->open();
}

long JsonConnection::addUser() { return ++_userCount; }

long JsonConnection::removeUser() {
    long count = _userCount.load();
    while (count >= 1 && !_userCount.compare_exchange_weak(count, count - 1)) {
    }
    return count < 1 ? count : count - 1;
}

long JsonConnection::getUserCount() const { return _userCount.load(); }

void JsonConnection::dispose() {
    {
        // An open() after this point opens nothing; one under way has finished.
        std::lock_guard lock(lifeMutex_);
        if (_disposed.exchange(true)) return;
    }
    // Outside the lock: the transport's thread writes to the log until it ends, and its sink
    // may call into this connection.
    _jsonComm->dispose();
    // The transport's thread ends with the connection, before its link is closed.
    _jsonComm->joinTransceiver();
    if (_tcpComm) _tcpComm->close();
}

}  // namespace tarnkit
