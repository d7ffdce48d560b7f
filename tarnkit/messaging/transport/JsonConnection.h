#pragma once
// One shared management connection of the registry: a TCP link to the printer's management
// port and the JsonComm over it, counted by its users.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "tarnkit/connections/link/TcpComm.h"
#include "tarnkit/messaging/transport/JsonComm.h"

namespace tarnkit {

class JsonConnection {
public:
    // "host" connects to port 3007, "host:port" (and "TCP:host:port") to that port. A text that
    // names no usable host and port gives a connection without a link, whose requests return ""
    // after their timeout. The link is not opened here (see open()).
    explicit JsonConnection(const std::string& descriptor);
    // Runs dispose().
    ~JsonConnection();
    JsonConnection(const JsonConnection&) = delete;
    JsonConnection& operator=(const JsonConnection&) = delete;

    // Opens the link once (later calls and calls after dispose() do nothing).
    void open();

    long addUser();
    // Below 1 the count stays as it is; otherwise one less. Returns the count.
    long removeUser();
    long getUserCount() const;
    const std::string& getDescriptor() const { return _descriptor; }
    std::shared_ptr<TcpComm> getPtrComm() const { return _tcpComm; }
    std::shared_ptr<JsonComm> getJsonComm() const { return _jsonComm; }
    // The printer ended the link or it failed (see JsonComm::linkLost()).
    bool linkLost() const { return _jsonComm->linkLost(); }
    // Once: disposes the JsonComm, waits until its transceiver thread has ended, and closes the
    // link. Later calls (also one made while the first still waits) return at once. The wait holds
    // no lock: the transceiver's log sink may call into this connection meanwhile.
    void dispose();
    bool disposed() const { return _disposed.load(); }

private:
    std::atomic<long> _userCount{1};
    const std::string _descriptor;
    std::shared_ptr<TcpComm> _tcpComm;
    std::shared_ptr<JsonComm> _jsonComm;
    std::atomic<bool> _disposed{false};
    std::mutex lifeMutex_;  // orders open() and the start of dispose()
    bool opened_ = false;
};

}  // namespace tarnkit
