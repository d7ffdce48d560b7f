#pragma once
// Teardown of a report monitor's transport. A monitor stops the transceiver only of a transport it
// made itself over its link, and only while nobody else listens there. The transceiver of a
// caller's transport or of a registry connection keeps running for the monitors that come later
// (a stopped transceiver does not start again): the transport's owner ends it by dropping the
// transport, the registry when the connection's last user gives it back.

#include <memory>

#include "tarnkit/messaging/core/Conduit.h"
#include "tarnkit/messaging/transport/JsonComm.h"

namespace tarnkit {

// Disconnects the monitor's own listener channel, then tells whether another listener channel is
// still registered on the transport.
bool transceiverStillNeeded(const std::shared_ptr<JsonComm>& comm, const std::shared_ptr<Conduit>& own);

}  // namespace tarnkit
