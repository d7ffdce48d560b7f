#include <gtest/gtest.h>

#include <chrono>

#include "tarnkit/connections/link/TcpComm.h"
#include "tarnkit/connections/usb/UsbComm.h"
#include "tarnkit/connections/usb/UsbSettings.h"
#include "tarnkit/messaging/management/JsonMessenger.h"
#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Json.h"
#include "tests/support/LogCapture.h"
#include "tests/support/btusb/FakeUsbBackend.h"
#include "tests/support/simulator/PrinterSimulator.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;
using test::FastClock;
using test::LogCapture;
using test::PrinterSimulator;
using test::Request;
using test::Step;

// A reply frame with the track number of the request, addressed to its sender.
std::string answer(const Request& r, const std::string& command = "Success") { return test::replyTo(r, command); }

// The same reply with another track number.
std::string foreignReply(const Request& r) {
    return "{\"Command\": \"Success\", \"From\": \"printer\", \"To\": " + jsonQuote(r.from) +
           ", \"TrackNo\": \"999\"}";
}

class MessengerTest : public ::testing::Test {
protected:
    void SetUp() override {
        link = TcpComm::withIPAddress(printer.address(), printer.managementPort());
        link->open();
        messenger = std::make_unique<JsonMessenger>(link, CommType::TCP_COMM, 10, false);
    }
    void TearDown() override {
        messenger.reset();
        link->close();
    }
    // Waits for the script to have sent its bytes.
    void awaitRequests(std::size_t n) { ASSERT_TRUE(printer.waitForRequests(n, 5s)); }

    LogCapture log;
    FastClock fast{10};
    PrinterSimulator printer;
    std::shared_ptr<TcpComm> link;
    std::unique_ptr<JsonMessenger> messenger;
};

TEST_F(MessengerTest, NumbersTracksAndSendsFromOneIdentifier) {
    EXPECT_EQ(messenger->sendMsgWithCommand("Cmd.A", std::nullopt, ""), "2");
    EXPECT_EQ(messenger->sendMsgWithCommand("Cmd.B", "{\"x\": 1}", std::nullopt), "3");
    EXPECT_EQ(messenger->sendMsgWithCommand("Cmd.C", std::nullopt, "Q1"), "Q1");
    EXPECT_EQ(messenger->sendMsgWithCommand("Cmd.D", std::nullopt, ""), "4");
    awaitRequests(4);
    auto requests = printer.requests();
    ASSERT_EQ(requests.size(), 4u);
    const std::string from = requests[0].from;
    const long id = std::stol(from);
    EXPECT_GE(id, 4000001);
    EXPECT_LE(id, 6000000);
    const char* tracks[] = {"2", "3", "Q1", "4"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(requests[i].from, from);
        EXPECT_EQ(requests[i].trackNo, tracks[i]);
    }
    EXPECT_EQ(requests[1].content, R"({"x":1})");
    EXPECT_THROW(messenger->sendMsgWithCommand("", std::nullopt, ""), Exception);
    EXPECT_EQ(messenger->nextMsgId(), "6");  // the failed send drew "5"
}

TEST_F(MessengerTest, RawSendsAndDataPortEnvelopes) {
    messenger->sendMsgRawWithDataToSend("{\"Command\": \"Raw\"}");
    JsonMessenger dataPort(link, CommType::TCP_COMM, 10, true);
    dataPort.sendMsgWithCommand("Cmd.Port", std::nullopt, "T");
    awaitRequests(2);
    const std::string wire = printer.receivedOn(printer.managementPort());
    EXPECT_EQ(wire.substr(0, 18), "{\"Command\": \"Raw\"}");
    const std::string wrapped = wire.substr(18);
    EXPECT_EQ(wrapped.substr(0, 17), "!HVM_SETUP\nWEJO\n{");
    EXPECT_EQ(wrapped.substr(wrapped.size() - 9), "}HVM_END\n");
    EXPECT_EQ(printer.requests()[1].command, "Cmd.Port");
}

TEST(Messenger, ReplaceNewlineTab) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\n\tb", "a\r\nb"},          {"}\n}", "}\t}"},          {"}\n}\n}", "}\t}\t}"},
        {"\n\t\t", "\r\r\n"},           {"x\n\t}\n}", "x\r\n}\t}"}, {"plain", "plain"},
        {"\t\n", "\t\n"},
    };
    for (auto [text, expected] : cases) {
        std::string changed = text;
        JsonMessenger::replaceNewlineTabInString(changed);
        EXPECT_EQ(changed, expected) << text;
    }
}

TEST_F(MessengerTest, WaitReturnsTheReplyWithItsTrack) {
    printer.on("Cmd.Get", [](const Request& r) {
        return std::vector{test::pause(100ms), test::send(answer(r))};  // 1 s of library time
    });
    const auto start = clockNow();
    auto reply = messenger->sendMsgAndWaitForResponseWithCommand("Cmd.Get", std::nullopt, 5);
    const auto took = clockNow() - start;
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->trackNo(), "2");
    EXPECT_EQ(reply->command(), "Success");
    EXPECT_TRUE(reply->strResponse());
    EXPECT_TRUE(log.contains("same:::"));
    EXPECT_GE(took, 1s);
    EXPECT_LT(took, 5s);
}

TEST_F(MessengerTest, ForeignMessagesBeforeTheReplyAreSkipped) {
    // A reply with another track and an alert come first, each in a write of its own, then the
    // reply together with a second alert in one write.
    printer.on("Cmd.Get", [](const Request& r) {
        return std::vector{test::send(foreignReply(r)), test::pause(60ms),
                           test::send(test::alertFrame("Alert.Fault", "{\"FaultNum\": 1}")), test::pause(60ms),
                           test::send(answer(r) + test::alertFrame("Alert.Fault", "{\"FaultNum\": 2}"))};
    });
    auto reply = messenger->sendMsgAndWaitForResponseWithCommand("Cmd.Get", std::nullopt, 5);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->trackNo(), "2");
    EXPECT_EQ(reply->to(), printer.requests()[0].from);
    // The alert that came with the reply is still there for the next read.
    auto next = messenger->readNextMsg();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->command(), "Alert.Fault");
    EXPECT_FALSE(messenger->readNextMsg());
}

TEST_F(MessengerTest, NoReplyGivesNullAfterTheLimit) {
    const auto start = clockNow();
    EXPECT_FALSE(messenger->sendMsgAndWaitForResponseWithCommand("Cmd.Silent", std::nullopt, 2));
    EXPECT_GE(clockNow() - start, 2s);
}

TEST_F(MessengerTest, LimitZeroLeavesTheTransportWriting) {
    // At real speed the bound below leaves room for slow writes (sanitized builds under load)
    // and still tells the pauses apart from a wait of the limit's size.
    FastClock realSpeed{1};
    const auto start = clockNow();
    EXPECT_FALSE(messenger->sendMsgAndWaitForResponseWithCommand("Cmd.First", std::nullopt, 0));
    EXPECT_FALSE(messenger->sendMsgAndWaitForResponseWithCommand("Cmd.Second", std::nullopt, -3));
    EXPECT_LT(clockNow() - start, 3s);  // two writes and two pauses, no waiting
    messenger->sendMsgWithCommand("Cmd.Third", std::nullopt, "");
    messenger->sendMsgRawWithDataToSend("{\"Command\": \"Cmd.Raw\"}");
    awaitRequests(4);
    auto requests = printer.requests();
    EXPECT_EQ(requests[2].command, "Cmd.Third");
    EXPECT_EQ(requests[3].command, "Cmd.Raw");
}

TEST_F(MessengerTest, ReadNextMsgHandsOutOneFrameAtATime) {
    EXPECT_FALSE(messenger->readNextMsg());  // nothing arrived

    // Two frames in one write, the second laid out with "\n\t" and "}\n}".
    printer.push("{\"Command\": \"A\", \"TrackNo\": \"1\"}{\"Command\": \"B\",\n\t\"Content\": {\"x\": {}\n}\n}");
    std::optional<Missive> first;
    for (int i = 0; i < 20 && !first; ++i) first = messenger->readNextMsg();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->command(), "A");
    EXPECT_EQ(first->trackNo(), "1");
    EXPECT_EQ(first->strResponse(), "{\"Command\": \"A\", \"TrackNo\": \"1\"}");
    auto second = messenger->readNextMsg();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->command(), "B");
    EXPECT_EQ(second->strResponse(), "{\"Command\": \"B\",\r\n\"Content\": {\"x\": {}\t}\t}");

    // A frame cut across two writes comes out whole; junk and a frame that is not UTF-8 are
    // skipped with a log line ("C" is the next message, not "Bad").
    printer.push("}junk{\"Command\": \"Bad\", \"x\": \"\xFF\"}{\"Command\": \"C");
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(messenger->readNextMsg());
    printer.push("\"}");
    std::optional<Missive> third;
    for (int i = 0; i < 20 && !third; ++i) third = messenger->readNextMsg();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->command(), "C");
    EXPECT_TRUE(log.mentions("Skipping bytes between frames"));  // one line for the stretch
}

TEST_F(MessengerTest, DisposeOnceAndSendsStillReachTheLink) {
    messenger->dispose();
    messenger->dispose();
    EXPECT_EQ(messenger->sendMsgWithCommand("Cmd.After", std::nullopt, ""), "2");
    awaitRequests(1);
    EXPECT_EQ(printer.requests()[0].command, "Cmd.After");
}

TEST(Messenger, OtherLinksGiveNoMessages) {
    auto other = std::make_shared<AComm>();
    JsonMessenger messenger(other, CommType::BT_COMM, 10, false);
    EXPECT_FALSE(messenger.readNextMsg());
}

TEST(Messenger, ReadsAUsbLink) {
    const auto previous = acceptedVendorIds();
    setAcceptedVendorIds({4660});
    {
        FastClock fast{50};
        LogCapture log;
        auto bus = std::make_shared<test::FakeUsbBackend>();
        auto device = test::FakeUsbBackend::printer("1-2", 4660, 5, 1, 64);
        auto printer = device.interfaces[0];
        bus->plug(device);
        auto link = std::make_shared<UsbComm>("4660", "5", bus);
        link->open();
        ASSERT_TRUE(link->isConnected());
        JsonMessenger messenger(link, CommType::USB_COMM, 10, false);
        printer->pushRead(toBytes("{\"Command\": \"Success\", \"TrackNo\": \"7\"}"));
        std::optional<Missive> message;
        for (int i = 0; i < 20 && !message; ++i) message = messenger.readNextMsg();
        ASSERT_TRUE(message);
        EXPECT_EQ(message->trackNo(), "7");
        link->close();
    }
    setAcceptedVendorIds(previous);
}

}  // namespace
}  // namespace tarnkit
