// Picking a request's reply out of everything that arrived with it.

#include <gtest/gtest.h>

#include "tarnkit/messaging/framing/ReplyFrame.h"

using namespace tarnkit;

TEST(ReplyFrame, TakesTheReplyFromTheCutFrames) {
    const std::string reply = "{\"Command\":\"Success\",\"To\":\"7\"}";
    const std::string plain = "{\"Command\":\"Success\"}";
    const std::string alert = "{\"Command\":\"Alert.Fault\",\"Content\":{}}";
    // Addressed to "8" while the loop asks for "7", so in the fifth row it is passed over, as is
    // the alert, although both arrive before the plain frame.
    const std::string other = "{\"Command\":\"Failure\",\"To\":\"8\"}";
    struct Case {
        const char* name;
        // An empty optional means nothing arrived. The last row needs it back empty, since an
        // empty string would compare unequal.
        std::optional<std::string> received;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"one frame", reply, reply},
        {"junk before a lone reply", "HVM_END\n}x" + reply, reply},
        {"junk after a lone reply", reply + "\x01\x02", reply},
        {"the sender's frame wins", alert + plain + reply, reply},
        {"else the first frame without addressee that is no alert", alert + other + "##" + plain, plain},
        {"a NUL between frames", plain + std::string(1, '\0') + "{\"x\":", plain},
        {"only an alert: the text as it is", alert, alert},
        {"no frame at all", "no reply", "no reply"},
        {"nothing arrived", std::nullopt, std::nullopt},
    };
    // The name is printed on a mismatch, which tells the rows apart within this single test.
    for (const auto& c : cases) EXPECT_EQ(replyFrame(c.received, "7"), c.expected) << c.name;
}
