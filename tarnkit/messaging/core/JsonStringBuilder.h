#pragma once
// The envelope of every JSON management request, and the random sender identifiers.

#include <cstdint>
#include <optional>
#include <string>

namespace tarnkit {

// Per-request message identifiers ("From" of a request).
inline constexpr std::int32_t MIN_RAND_MSG_ID = 1;
inline constexpr std::int32_t MAX_RAND_MSG_ID = 4000000;
// Identifiers of long-lived objects (a monitor's subscription, the several-name property reads).
inline constexpr std::int32_t MIN_RAND_OBJ_ID = 4000001;
inline constexpr std::int32_t MAX_RAND_OBJ_ID = 6000000;

class JsonStringBuilder {
public:
    JsonStringBuilder() = delete;

    // "!HVM_SETUP\nWEJO\n": the two lines that put a request on the data port.
    static std::string dataPortPrefix();
    // "HVM_END\n"
    static std::string dataPortSuffix();

    // The envelope:
    //   {\r\n"Command": "<command>",\r\n"From": "<from>",[\r\n"To": "<to>",]
    //   \r\n"TrackNo": "<track>"[,\r\n"Content": <content>]\r\n}
    // Command, From, To and TrackNo are written as JSON string contents (escaped); Content is raw
    // JSON text. From, track and command must be non-empty, and every text valid UTF-8, else
    // throws "InvalidArgument" (naming the member for a text that is not UTF-8).
    // An empty or absent content or addressee drops its piece. With usingDataPort the envelope
    // is wrapped in dataPortPrefix() and dataPortSuffix().
    static std::string createMsgFrameWithFromId(const std::optional<std::string>& fromId,
                                                const std::optional<std::string>& trackId,
                                                const std::optional<std::string>& command,
                                                const std::optional<std::string>& content,
                                                const std::optional<std::string>& toId,
                                                bool usingDataPort);
    static std::string createMsgFrameWithFromId(const std::optional<std::string>& fromId,
                                                const std::optional<std::string>& trackId,
                                                const std::optional<std::string>& command,
                                                const std::optional<std::string>& content,
                                                const std::optional<std::string>& toId);

    // Uniform over MIN_RAND_MSG_ID..MAX_RAND_MSG_ID, as decimal text.
    static std::string getRandomIdJson();
    // Uniform over MIN_RAND_OBJ_ID..MAX_RAND_OBJ_ID, as decimal text.
    static std::string getRandomObjectIdJson();
};

}  // namespace tarnkit
