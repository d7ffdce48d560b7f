#include "tarnkit/messaging/transport/JsonCommController.h"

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
        std::lock_guard lock(mutex_);
        auto it = activeComms_.find(descriptor);
        if (it != activeComms_.end()) {
            it->second->addUser();
            connection = it->second;
        } else {
            connection = std::make_shared<JsonConnection>(descriptor);
            activeComms_.emplace(descriptor, connection);
        }
    }
    connection->open();
    return connection->getJsonComm();
}

void JsonCommController::releaseMgmtCommWithCommDescriptor(const std::string& descriptor) {
    std::shared_ptr<JsonConnection> finished;
    {
        std::lock_guard lock(mutex_);
        auto it = activeComms_.find(descriptor);
        if (it == activeComms_.end()) return;
        if (it->second->removeUser() < 1) {
            finished = it->second;
            activeComms_.erase(it);
        }
    }
    if (finished) finished->dispose();
}

long JsonCommController::userCountForCommDescriptor(const std::string& descriptor) const {
    std::lock_guard lock(mutex_);
    auto it = activeComms_.find(descriptor);
    return it == activeComms_.end() ? 0 : it->second->getUserCount();
}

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

JsonCommController::ConnectionTable JsonCommController::activeComms() const {
    std::lock_guard lock(mutex_);
    return activeComms_;
}

void JsonCommController::setActiveComms(ConnectionTable table) {
    std::lock_guard lock(mutex_);
    activeComms_ = std::move(table);
}

}  // namespace tarnkit
