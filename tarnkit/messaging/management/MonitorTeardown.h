#pragma once
// Teardown of a report monitor's transport: a monitor stops its transceiver only when nobody else
// on that transport may still need it (a monitor that comes later starts it again).

#include <memory>
#include <optional>
#include <string>

#include "tarnkit/messaging/core/Conduit.h"
#include "tarnkit/messaging/transport/JsonComm.h"

namespace tarnkit {

// Disconnects the monitor's own listener channel, then tells whether the monitor must leave the
// transceiver running: another listener channel is still registered on the transport, or it is
// a registry connection (`managedDescriptor` set, not given back yet), whose last user's release
// stops it.
bool transceiverStillNeeded(const std::shared_ptr<JsonComm>& comm, const std::shared_ptr<Conduit>& own,
                            const std::optional<std::string>& managedDescriptor);

}  // namespace tarnkit
