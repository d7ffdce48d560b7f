/*
 * Shares one connection among callers that name the same descriptor and closes it when the last of
 * them lets go. Creating and releasing both work in two steps: the tables and user counts change
 * under mutex_, then the link is opened or disposed after the lock is released, on a local
 * reference that keeps the connection alive. A lost connection moves from activeComms_ to
 * retired_, so a descriptor can have one live connection and several retired ones. Each create
 * therefore needs one matching release, best made with the transport it returned.
 */
#include "tarnkit/messaging/transport/JsonCommController.h"

#include <algorithm>
#include <utility>

#include "tarnkit/support/Log.h"

namespace tarnkit {

std::shared_ptr<JsonCommController> JsonCommController::sharedInstance() {
    // Lives until the process ends and is never destroyed: connections still registered at exit
    // are not torn down while other static objects (the log, the clock) are going away.
    static const auto* instance = new std::shared_ptr<JsonCommController>(std::make_shared<JsonCommController>());
    return *instance;
}

std::shared_ptr<JsonComm> JsonCommController::createMgmtCommWithCommDescriptor(const std::string& descriptor) {
    std::shared_ptr<JsonConnection> connection;
    {
        // A new connection reports a descriptor it cannot use under the lock: the sinks see it
        // afterwards.
        log::LockHoldingLines lock(mutex_);
        auto it = activeComms_.find(descriptor);
        if (it != activeComms_.end() && it->second->linkLost()) {
            // The printer dropped the link: its users keep it until they give it back.
            retired_.push_back(std::move(it->second));
            // The move above left a null pointer in this entry, so it must go before the table is
            // used again. With the iterator at the end, the code below makes a fresh connection.
            activeComms_.erase(it);
            it = activeComms_.end();
        }
        if (it != activeComms_.end()) {
            it->second->addUser();
            connection = it->second;
        } else {
            connection = std::make_shared<JsonConnection>(descriptor);
            activeComms_.emplace(descriptor, connection);
        }
    }
    // Called for a joined connection as well as for a new one.
    connection->open();
    return connection->getJsonComm();
}

void JsonCommController::releaseMgmtCommWithCommDescriptor(const std::string& descriptor) {
    std::shared_ptr<JsonConnection> finished;
    {
        std::lock_guard lock(mutex_);
        auto retired = std::find_if(retired_.begin(), retired_.end(),
                                    [&](const auto& c) { return c->getDescriptor() == descriptor; });
        if (retired != retired_.end()) {
            // Passed by value: dropUserLocked erases this very element from retired_ while still
            // using the connection.
            finished = dropUserLocked(*retired);
        } else if (auto it = activeComms_.find(descriptor); it != activeComms_.end()) {
            finished = dropUserLocked(it->second);
        }
    }
    if (finished) finished->dispose();
}

void JsonCommController::releaseMgmtCommWithCommDescriptor(const std::string& descriptor,
                                                           const std::shared_ptr<JsonComm>& comm) {
    std::shared_ptr<JsonConnection> finished;
    {
        std::lock_guard lock(mutex_);
        std::shared_ptr<JsonConnection> holder;
        if (auto it = activeComms_.find(descriptor); it != activeComms_.end() && it->second->getJsonComm() == comm) {
            holder = it->second;
        }
        for (const auto& c : retired_) {
            // The live connection or the oldest matching retired one wins; later matches do not
            // replace it.
            if (!holder && c->getDescriptor() == descriptor && c->getJsonComm() == comm) holder = c;
        }
        if (holder) finished = dropUserLocked(holder);
    }
    if (finished) {
        finished->dispose();
    } else if (!comm) {
        // Runs after the lock is released, since the other overload takes the same non-recursive
        // mutex.
        releaseMgmtCommWithCommDescriptor(descriptor);
    }
}

std::shared_ptr<JsonConnection> JsonCommController::dropUserLocked(std::shared_ptr<JsonConnection> connection) {
    if (connection->removeUser() >= 1) return nullptr;
    std::erase(retired_, connection);
    // The identity check protects a successor: when a retired connection loses its last user, the
    // table may already hold a fresh one under the same descriptor.
    if (auto it = activeComms_.find(connection->getDescriptor()); it != activeComms_.end() && it->second == connection) {
        activeComms_.erase(it);
    }
    return connection;
}

long JsonCommController::userCountForCommDescriptor(const std::string& descriptor) const {
    std::lock_guard lock(mutex_);
    auto it = activeComms_.find(descriptor);
    return it == activeComms_.end() ? 0 : it->second->getUserCount();
}

// Retired connections are not counted, even while they still have users.
long JsonCommController::connectionCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<long>(activeComms_.size());
}

std::vector<std::string> JsonCommController::descriptors() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& entry : activeComms_) out.push_back(entry.first);
    return out;
}

// The copy shares ownership, so a connection in it outlives its removal from the registry.
JsonCommController::ConnectionTable JsonCommController::activeComms() const {
    std::lock_guard lock(mutex_);
    return activeComms_;
}

void JsonCommController::setActiveComms(ConnectionTable table) {
    // The connections replaced go after the lock: the last reference to one closes it.
    ConnectionTable replaced;
    // Declared after replaced because locals are destroyed in reverse order, so the lock goes
    // first.
    std::lock_guard lock(mutex_);
    replaced = std::exchange(activeComms_, std::move(table));
}

}  // namespace tarnkit
