/*
 * Cuts the received text into frames, parses each one and picks the reply by comparing its
 * addressee with the sender.
 */
#include "tarnkit/messaging/framing/ReplyFrame.h"

#include "tarnkit/messaging/framing/FrameCutter.h"
#include "tarnkit/support/Json.h"

namespace tarnkit {
namespace {

std::string memberText(const Json& frame, const char* name) {
    auto it = frame.find(name);
    return it != frame.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

std::optional<std::string> replyFrame(const std::optional<std::string>& received, const std::string& sender) {
    if (!received) return received;
    std::optional<std::string> firstOther;
    for (auto& frame : cutFrames(*received).frames) {
        auto json = parseJson(frame);
        if (!json || !json->is_object()) continue;
        const std::string to = memberText(*json, "To");
        if (!to.empty()) {
            if (to == sender) return frame;
            // A frame addressed to someone else is passed over even as a fallback.
            continue;
        }
        // Remembers the fallback without returning it, because a later frame addressed to the
        // sender still takes precedence.
        if (!firstOther && !memberText(*json, "Command").starts_with("Alert.")) firstOther = std::move(frame);
    }
    return firstOther ? firstOther : received;
}

}  // namespace tarnkit
