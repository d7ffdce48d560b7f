#include "tarnkit/messaging/management/MonitorTeardown.h"

namespace tarnkit {
namespace {

bool holdsOthers(const JsonComm::ChannelList& channels, const std::shared_ptr<Conduit>& own) {
    for (const auto& channel : channels) {
        if (channel != own) return true;
    }
    return false;
}

}  // namespace

bool transceiverStillNeeded(const std::shared_ptr<JsonComm>& comm, const std::shared_ptr<Conduit>& own,
                            const std::optional<std::string>& managedDescriptor) {
    if (!comm) return false;
    // A listener that had not started yet when listening ended leaves its channel registered.
    if (own) comm->listenerChannelDisconnect(own);
    if (holdsOthers(comm->msgListeners_Unsolicited(), own) || holdsOthers(comm->msgListeners_AllMsgs(), own) ||
        holdsOthers(comm->msgListeners_Solicited(), own)) {
        return true;
    }
    // A registry connection is left to the registry: the last user's release stops its
    // transceiver, under the lock that a monitor joining the same connection takes. Checking
    // the users here and stopping afterwards would let a monitor join in between, find the
    // transceiver running, and then lose it.
    return managedDescriptor.has_value();
}

}  // namespace tarnkit
