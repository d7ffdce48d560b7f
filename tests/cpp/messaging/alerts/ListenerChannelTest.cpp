// Registration, disconnection, frame cutting by text and splitting, without a link.

#include <gtest/gtest.h>

#include <thread>

#include "tarnkit/connections/link/IComm.h"
#include "tarnkit/messaging/transport/JsonComm.h"
#include "tarnkit/support/Exception.h"
#include "tests/support/LogCapture.h"

namespace tarnkit {
namespace {

using test::LogCapture;

// Works on a JsonComm without a link, so only its channel lists and its text cutting are in play.
// A channel is filed by kind, a solicited one also under its message id, and the tests read the
// lists back after each step. The cutting tests pass text straight in and compare the pieces. The
// helper here turns a library Exception into "name: reason", so one comparison covers its type and
// wording; it gives "none" if nothing was thrown and lets other exceptions through.
std::string failure(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.name() + ": " + e.reason();
    }
    return "none";
}

TEST(ListenerChannels, SolicitedIdentifiersAreUniqueAndNeedAName) {
    LogCapture log;
    auto comm = std::make_shared<JsonComm>(nullptr, CommType::TCP_COMM);
    auto first = comm->listenerChannelGetNewWithCapacity(10, JsonComm::SOLICITED, "123");
    EXPECT_EQ(failure([&] { comm->listenerChannelGetNewWithCapacity(10, JsonComm::SOLICITED, "123"); }),
              "NSInvalidArgumentException: Only one channel per id allowed. Channel already opened "
              "for msg id '123'.");
    EXPECT_EQ(failure([&] { comm->listenerChannelGetNewWithCapacity(10, JsonComm::SOLICITED, ""); }),
              "NSInvalidArgumentException: Invalid msg id '' for solicited msg channel.");
    // A missing id is refused with the same words as an empty one.
    EXPECT_EQ(failure([&] { comm->listenerChannelGetNewWithCapacity(1, JsonComm::SOLICITED, std::nullopt); }),
              "NSInvalidArgumentException: Invalid msg id '' for solicited msg channel.");
    // The three refused calls left nothing behind: only the first channel is listed.
    EXPECT_EQ(comm->msgListeners_Solicited().size(), 1u);
    EXPECT_EQ(comm->solicitedChnlKey(first), "123");

    comm->listenerChannelDisconnect(first);
    EXPECT_TRUE(log.contains("Removing Solicited Msg Chnl"));
    EXPECT_TRUE(log.contains("Removing Solicited Msg Chnl associated with key '123'"));
    EXPECT_TRUE(comm->solicitedListenerTable().empty());
    EXPECT_EQ(comm->solicitedChnlKey(first), "");
    // Disconnecting freed the id, so the same "123" can be taken again by a new channel.
    auto second = comm->listenerChannelGetNewWithCapacity(10, JsonComm::SOLICITED, "123");
    EXPECT_EQ(comm->solicitedListenerTable().at("123"), second);
}

TEST(ListenerChannels, KindsListsAndDisconnection) {
    auto comm = std::make_shared<JsonComm>(nullptr, CommType::TCP_COMM);
    auto unsolicited = comm->listenerChannelGetNewWithCapacity(0, JsonComm::UNSOLICITED, std::nullopt);
    auto all = std::make_shared<Conduit>();
    EXPECT_TRUE(comm->addListenerChannel(all, JsonComm::ALL_MSGS, "ignored"));
    // Kind 7 is none of the three kinds. The call still returns true, but the checks below find
    // this channel in no list.
    EXPECT_TRUE(comm->addListenerChannel(std::make_shared<Conduit>(), 7, "x"));
    comm->listenerChannelReconnect(unsolicited, JsonComm::UNSOLICITED, std::nullopt);
    // Both entries are the same channel, once from its creation and once from the reconnect, which
    // adds it without regard to the entry already there.
    EXPECT_EQ(comm->msgListeners_Unsolicited().size(), 2u);
    EXPECT_EQ(comm->msgListeners_AllMsgs().size(), 1u);
    EXPECT_EQ(comm->msgListeners_Solicited().size(), 0u);
    ASSERT_TRUE(comm->listWithChannel(all));
    EXPECT_EQ(*comm->listWithChannel(all), JsonComm::ChannelList{all});
    EXPECT_FALSE(comm->listWithChannel(std::make_shared<Conduit>()));

    // Every occurrence goes; the channel in the all-messages list stays until it goes itself.
    comm->addListenerChannel(all, JsonComm::UNSOLICITED, std::nullopt);
    comm->listenerChannelDisconnect(unsolicited);
    EXPECT_EQ(comm->msgListeners_Unsolicited(), JsonComm::ChannelList{all});
    comm->listenerChannelDisconnect(all);
    EXPECT_TRUE(comm->msgListeners_Unsolicited().empty());
    EXPECT_EQ(comm->msgListeners_AllMsgs().size(), 1u);
}

TEST(ListenerChannels, PermanentDisconnectionWakesAWaiter) {
    auto comm = std::make_shared<JsonComm>(nullptr, CommType::TCP_COMM);
    auto channel = comm->listenerChannelGetNewWithCapacity(0, JsonComm::UNSOLICITED, std::nullopt);
    std::string outcome;
    // Nothing waits for the thread to be inside receive, so the disconnection may come before or
    // during the call; both orders must end in the same exception.
    std::thread waiter([&] { outcome = failure([&] { channel->receive(); }); });
    comm->listenerChannelDisconnectPermanently(channel);
    // The join also makes outcome readable here without a lock.
    waiter.join();
    EXPECT_EQ(outcome, "ChannelCompletedException: Channel has been completed");
    EXPECT_TRUE(comm->msgListeners_Unsolicited().empty());
}

TEST(ListenerChannels, GetMsgFrameCutsOneFrameAtATime) {
    LogCapture log;
    auto comm = std::make_shared<JsonComm>(nullptr, CommType::TCP_COMM);
    std::string buffer = "xx{\"a\":1}{\"b\":";
    EXPECT_EQ(comm->getMsgFrame(buffer), "{\"a\":1}");
    EXPECT_EQ(buffer, "{\"b\":");
    // An unfinished frame gives an empty string and stays in the buffer, so the bytes added next
    // can complete it.
    EXPECT_EQ(comm->getMsgFrame(buffer), "");
    buffer += "2}";
    EXPECT_EQ(comm->getMsgFrame(buffer), "{\"b\":2}");
    // The first closing brace only brings the depth from 2 to 1; the frame ends at the second,
    // where it reaches 0.
    std::string nested = "{\"a\":{\"b\":1}}";
    EXPECT_EQ(comm->getMsgFrame(nested), "{\"a\":{\"b\":1}}");
    EXPECT_TRUE(log.contains("Skipping bytes between frames: 'xx'"));
}

TEST(ListenerChannels, SplitJsonMessagesKeepsTheBlanksWithTheNextPiece) {
    auto comm = std::make_shared<JsonComm>(nullptr, CommType::TCP_COMM);
    using Pieces = std::vector<std::string>;
    // A cut falls after a closing brace when only blanks, or nothing, stand between it and the
    // next opening brace. Depth is not counted.
    EXPECT_EQ(comm->splitJsonMessages("{a} {b}"), Pieces({"{a}", " {b}"}));
    EXPECT_EQ(comm->splitJsonMessages("{a}\r\n{b}{c} tail"), Pieces({"{a}", "\r\n{b}", "{c} tail"}));
    EXPECT_EQ(comm->splitJsonMessages("{only}"), Pieces({"{only}"}));
    // Empty input gives no pieces, not one empty piece.
    EXPECT_EQ(comm->splitJsonMessages(""), Pieces());
    // The first closing brace is followed by another one, so the cut waits for the second. Tab,
    // vertical tab and form feed count as blanks.
    EXPECT_EQ(comm->splitJsonMessages("{a}}\t\v\f{b}"), Pieces({"{a}}", "\t\v\f{b}"}));
    // The x between the braces is no blank, so the text stays in one piece.
    EXPECT_EQ(comm->splitJsonMessages("{a} x {b}"), Pieces({"{a} x {b}"}));
    // A piece need not be a complete frame: the lone opening brace is handed back as well.
    EXPECT_EQ(comm->splitJsonMessages("{a}{"), Pieces({"{a}", "{"}));
}

}  // namespace
}  // namespace tarnkit
