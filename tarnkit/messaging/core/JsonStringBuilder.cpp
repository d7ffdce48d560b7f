/*
 * Builds request frames by joining strings rather than through a JSON tree, so the order of
 * members and the line breaks are fixed. The arguments are checked first, then the frame is
 * written piece by piece, and the data port wrapping goes on last. Both kinds of random identifier
 * come from one helper with ranges that do not overlap, so a message identifier cannot equal an
 * object identifier.
 */
#include "tarnkit/messaging/core/JsonStringBuilder.h"

#include <random>
#include <utility>

#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Json.h"
#include "tarnkit/support/Utf8.h"

namespace tarnkit {
namespace {

bool isBlank(const std::optional<std::string>& text) { return !text || text->empty(); }

std::string randomIn(std::int32_t low, std::int32_t high) {
    // One engine per thread, seeded on that thread's first call, so concurrent callers need no
    // lock.
    thread_local std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<std::int32_t> pick(low, high);
    return std::to_string(pick(engine));
}

}  // namespace

std::string JsonStringBuilder::dataPortPrefix() { return "!HVM_SETUP\nWEJO\n"; }

std::string JsonStringBuilder::dataPortSuffix() { return "HVM_END\n"; }

std::string JsonStringBuilder::createMsgFrameWithFromId(const std::optional<std::string>& fromId,
                                                        const std::optional<std::string>& trackId,
                                                        const std::optional<std::string>& command,
                                                        const std::optional<std::string>& content,
                                                        const std::optional<std::string>& toId,
                                                        bool usingDataPort) {
    // Must come before the frame is built, which dereferences these three unconditionally. Blank
    // means absent or empty; a single space passes.
    if (isBlank(fromId) || isBlank(trackId) || isBlank(command)) {
        throw Exception("InvalidArgument", "One or more required arguments is null or empty.");
    }
    // A text that is not UTF-8 would make a frame that no JSON parser reads.
    const std::pair<const char*, const std::optional<std::string>*> texts[] = {
        {"Command", &command}, {"From", &fromId}, {"To", &toId}, {"TrackNo", &trackId}, {"Content", &content}};
    for (const auto& [key, text] : texts) {
        // Absent texts are skipped. For Content this is the sole check: whether it is well-formed
        // JSON is up to the caller.
        if (*text && !isValidUtf8(**text)) {
            throw Exception("InvalidArgument", std::string("The \"") + key + "\" of a message frame is not valid UTF-8.");
        }
    }
    std::string frame = "{";
    frame += "\r\n\"Command\": \"" + jsonEscape(*command) + "\",";
    frame += "\r\n\"From\": \"" + jsonEscape(*fromId) + "\",";
    if (!isBlank(toId)) frame += "\r\n\"To\": \"" + jsonEscape(*toId) + "\",";
    // TrackNo is written in both branches because its comma depends on what follows: JSON allows
    // none before the closing brace. With content "[1]" and track "7" the frame ends in "TrackNo":
    // "7", then "Content": [1]; without content it ends at "7".
    if (!isBlank(content)) {
        frame += "\r\n\"TrackNo\": \"" + jsonEscape(*trackId) + "\",";
        frame += "\r\n\"Content\": " + *content;
    } else {
        frame += "\r\n\"TrackNo\": \"" + jsonEscape(*trackId) + "\"";
    }
    frame += "\r\n}";
    if (usingDataPort) return dataPortPrefix() + frame + dataPortSuffix();
    return frame;
}

std::string JsonStringBuilder::createMsgFrameWithFromId(const std::optional<std::string>& fromId,
                                                        const std::optional<std::string>& trackId,
                                                        const std::optional<std::string>& command,
                                                        const std::optional<std::string>& content,
                                                        const std::optional<std::string>& toId) {
    return createMsgFrameWithFromId(fromId, trackId, command, content, toId, false);
}

std::string JsonStringBuilder::getRandomIdJson() { return randomIn(MIN_RAND_MSG_ID, MAX_RAND_MSG_ID); }

std::string JsonStringBuilder::getRandomObjectIdJson() {
    return randomIn(MIN_RAND_OBJ_ID, MAX_RAND_OBJ_ID);
}

}  // namespace tarnkit
