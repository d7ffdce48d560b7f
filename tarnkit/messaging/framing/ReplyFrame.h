#pragma once

#include <optional>
#include <string>

namespace tarnkit {

// The reply among everything a request collected, taken from the frames cut out of it: junk
// before the reply, an alert sent at the same moment or a late reply to another request may
// arrive with it. The frame addressed to the sender, else the first frame that has no addressee
// and is not an alert. When no frame qualifies the text is returned as it is (null stays null),
// so the lookups that read it report what is wrong with it.
std::optional<std::string> replyFrame(const std::optional<std::string>& received, const std::string& sender);

}  // namespace tarnkit
