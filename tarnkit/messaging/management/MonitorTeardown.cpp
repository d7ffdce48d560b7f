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

bool transceiverStillNeeded(const std::shared_ptr<JsonComm>& comm, const std::shared_ptr<Conduit>& own) {
    if (!comm) return false;
    // A listener that had not started yet when listening ended leaves its channel registered.
    if (own) comm->listenerChannelDisconnect(own);
    return holdsOthers(comm->msgListeners_Unsolicited(), own) || holdsOthers(comm->msgListeners_AllMsgs(), own) ||
           holdsOthers(comm->msgListeners_Solicited(), own);
}

}  // namespace tarnkit
