/*
 * Builds a message object by looking up its four envelope keys one after another in the same text.
 */
#include "tarnkit/messaging/management/Missive.h"

#include "tarnkit/messaging/core/KeyScanner.h"

namespace tarnkit {

Missive::Missive(const std::optional<std::string>& mgmtMsg)
    : command_(KeyScanner::getKeyValue("Command", mgmtMsg)),
      from_(KeyScanner::getKeyValue("From", mgmtMsg)),
      to_(KeyScanner::getKeyValue("To", mgmtMsg)),
      trackNo_(KeyScanner::getKeyValue("TrackNo", mgmtMsg)) {}

}  // namespace tarnkit
