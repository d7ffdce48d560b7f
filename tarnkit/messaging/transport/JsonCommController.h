#pragma once
// The process-wide registry of shared management connections: one JsonConnection per
// descriptor text (compared exactly), counted by its users and closed with the last one.
//
// Safe from any thread. Opening a new connection's link and closing a released one happen
// outside the registry lock, so a slow printer never holds up other descriptors.
//
// A connection whose link is lost (the printer restarted or dropped it) is retired: the next
// create for its descriptor opens a fresh connection, while the users of the lost one keep it
// (its requests fail at once) until they give it back.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tarnkit/messaging/transport/JsonComm.h"
#include "tarnkit/messaging/transport/JsonConnection.h"

namespace tarnkit {

class JsonCommController {
public:
    using ConnectionTable = std::map<std::string, std::shared_ptr<JsonConnection>>;

    // The one registry of the process, made on first use.
    static std::shared_ptr<JsonCommController> sharedInstance();

    JsonCommController() = default;
    JsonCommController(const JsonCommController&) = delete;
    JsonCommController& operator=(const JsonCommController&) = delete;

    // The shared transport of the descriptor ("host" or "host:port"), its link open; a new
    // connection on first use, otherwise one more user. Always returns a transport.
    std::shared_ptr<JsonComm> createMgmtCommWithCommDescriptor(const std::string& descriptor);
    // One user less; at none the connection is disposed (its link closed) and removed. A retired
    // connection of the descriptor gives up a user before the live one does.
    void releaseMgmtCommWithCommDescriptor(const std::string& descriptor);
    // One user less of the connection that handed out `comm`, live or retired; nothing happens
    // when no connection of the descriptor did (a null `comm` releases as the one above).
    void releaseMgmtCommWithCommDescriptor(const std::string& descriptor, const std::shared_ptr<JsonComm>& comm);
    // The live connection's count; 0 for a descriptor not in the table.
    long userCountForCommDescriptor(const std::string& descriptor) const;
    long connectionCount() const;
    std::vector<std::string> descriptors() const;

    ConnectionTable activeComms() const;
    void setActiveComms(ConnectionTable table);

private:
    // Takes one user from the connection; at none removes it from `from` and returns it for
    // disposal. The caller holds the lock.
    std::shared_ptr<JsonConnection> dropUserLocked(std::shared_ptr<JsonConnection> connection);

    mutable std::mutex mutex_;
    ConnectionTable activeComms_;
    // Connections retired with a lost link that still have users, oldest first.
    std::vector<std::shared_ptr<JsonConnection>> retired_;
};

}  // namespace tarnkit
