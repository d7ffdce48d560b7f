/*
 * Forwards each debug line unchanged to the shared log function.
 */
#include "tarnkit/messaging/core/Debug.h"

#include "tarnkit/support/Log.h"

namespace tarnkit {

void Debug::writeLine(std::string_view text) { log::line(text); }

}  // namespace tarnkit
