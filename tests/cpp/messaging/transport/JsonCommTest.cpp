/*
 * Checks how a JsonComm writes requests and gathers replies, first over TCP against a simulated
 * printer, then over a FakeLink for the Bluetooth and USB paths, and last how its transceiver
 * thread starts and ends. A request collects bytes until its window has run out and gives them
 * back as one text. Two results must be kept apart throughout: empty text means that nothing
 * arrived or nothing could be written, while null means that the bytes were not valid UTF-8. Many
 * tests install a test clock so that the windows, given in milliseconds, pass faster than real
 * time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "tarnkit/connections/link/TcpComm.h"
#include "tarnkit/messaging/transport/JsonComm.h"
#include "tarnkit/messaging/core/JsonStringBuilder.h"
#include "tests/cpp/messaging/transport/FakeLink.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ThreadCount.h"
#include "tests/support/simulator/PrinterSimulator.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;
using test::FakeLink;
using test::FastClock;
using test::LogCapture;
using test::PrinterSimulator;
using test::Request;

// Members are destroyed in reverse order, so the transport and the link go before the printer, the
// clock and the log capture. Keep the last three declared first.
class JsonCommTcpTest : public ::testing::Test {
protected:
    void SetUp() override {
        link = TcpComm::withIPAddress(printer.address(), printer.managementPort());
        link->open();
        comm = std::make_shared<JsonComm>(link, CommType::TCP_COMM);
    }
    void TearDown() override { link->close(); }

    LogCapture log;
    FastClock fast{test::kSimulatorClockSpeed};
    PrinterSimulator printer;
    std::shared_ptr<TcpComm> link;
    std::shared_ptr<JsonComm> comm;
};

TEST_F(JsonCommTcpTest, RequestCollectsEverythingThatArrivesWithinTheTimeout) {
    printer.on("Sys.Info", [](const Request& r) {
        // Two frames sent 5 ms apart: a request that returned at the first complete frame would
        // miss the alert.
        return std::vector{test::send(test::replyTo(r, "Sys.Info", "{\"A\": 1}")), test::pause(5ms),
                           test::send(test::alertFrame("Alert.Display", "{\"Line1\": \"x\"}"))};
    });
    const std::string request = "{\"Command\": \"Sys.Info\", \"From\": \"42\"}";
    auto reply = comm->sendAndWaitForResponse(request, 3000);
    ASSERT_TRUE(reply);
    // The expected text is the reply and the alert joined with nothing between them, in the order
    // of arrival.
    EXPECT_EQ(*reply, test::replyTo({request, "Sys.Info", "42", "", "", true}, "Sys.Info", "{\"A\": 1}") +
                          test::alertFrame("Alert.Display", "{\"Line1\": \"x\"}"));
    EXPECT_TRUE(log.contains("Received data: " + *reply));
    EXPECT_TRUE(log.mentions("Bytes are available to read."));
    EXPECT_EQ(printer.receivedOn(printer.managementPort()), request);
    EXPECT_FALSE(log.mentions("format message"));  // only send() logs its text
}

TEST_F(JsonCommTcpTest, SilentPrinterGivesEmptyText) {
    // No handler is set on the printer for this command, so the window passes without a byte.
    auto reply = comm->sendAndWaitForResponse("{\"Command\": \"Cfg.Item\"}", 3000);
    EXPECT_EQ(reply, std::optional<std::string>(""));
    EXPECT_TRUE(log.contains("No bytes available to read."));
}

TEST_F(JsonCommTcpTest, InvalidUtf8GivesNull) {
    // In UTF-8 the byte C3 opens a two-byte sequence whose second byte must lie between 80 and BF.
    // Here 28 follows, an opening parenthesis, so the text cannot be decoded although bytes did
    // arrive.
    printer.on("Q", [](const Request&) { return std::vector{test::send("{\"A\": \"\xc3\x28\"}")}; });
    EXPECT_EQ(comm->sendAndWaitForResponse("{\"Command\": \"Q\"}", 1000), std::nullopt);
    EXPECT_TRUE(log.contains("Received data: (null)"));
}

TEST_F(JsonCommTcpTest, ConcurrentRequestsAreSerialisedAndEachWritesItsOwnTextOnce) {
    printer.onAny([](const Request& r) { return std::vector{test::send(test::replyTo(r, "Success"))}; });
    // The vector has its full size before the threads start, so each thread writes its own element
    // without a lock and nothing is reallocated.
    std::vector<std::optional<std::string>> replies(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value because the loop goes on changing its own copy while the
        // thread runs.
        threads.emplace_back([&, i] {
            replies[i] = comm->sendAndWaitForResponse(
                "{\"Command\": \"C\", \"From\": \"" + std::to_string(i) + "\"}", 1000);
        });
    }
    for (auto& t : threads) t.join();
    auto requests = printer.requests();
    // The count and the set work together: four requests with four different senders mean that no
    // text was lost, repeated or mixed with another. The set alone would hide a repeated one.
    ASSERT_EQ(requests.size(), 4u);
    std::set<std::string> senders;
    for (const auto& r : requests) senders.insert(r.from);
    EXPECT_EQ(senders, (std::set<std::string>{"0", "1", "2", "3"}));
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(replies[i]);
        EXPECT_NE(replies[i]->find("\"To\": \"" + std::to_string(i) + "\""), std::string::npos) << *replies[i];
        // A reply without content has a single opening brace, so a second one would show that this
        // request also collected a reply meant for another thread.
        EXPECT_EQ(std::count(replies[i]->begin(), replies[i]->end(), '{'), 1);
    }
}

// No FastClock is installed in this test, because its bounds are compared with real time from
// steady_clock.
TEST(JsonCommRealTime, ARequestLastsItsWholeWindowAfterTheWritePause) {
    LogCapture log;
    PrinterSimulator printer;
    printer.onAny([](const Request& r) { return std::vector{test::send(test::replyTo(r, "Success"))}; });
    auto link = TcpComm::withIPAddress(printer.address(), printer.managementPort());
    link->open();
    auto comm = std::make_shared<JsonComm>(link, CommType::TCP_COMM);
    auto start = std::chrono::steady_clock::now();
    comm->sendAndWaitForResponse("{\"Command\": \"A\"}", 100);
    auto shortRequest = std::chrono::steady_clock::now() - start;
    EXPECT_GE(shortRequest, 600ms);  // 0.5 s write pause and one 0.1 s pass

    start = std::chrono::steady_clock::now();
    // The write pause of 500 ms plus the window of 1000 ms gives the 1500 ms bound. A transport
    // that returned as soon as the reply was complete would fall short of it.
    auto reply = comm->sendAndWaitForResponse("{\"Command\": \"B\"}", 1000);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1500ms);  // the reply came long before
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->find("Success"), std::string::npos);
}

TEST(JsonCommFake, UnknownLinkKindWritesNothingAndGivesEmptyText) {
    FastClock fast;
    auto link = std::make_shared<FakeLink>();
    auto comm = std::make_shared<JsonComm>(link, 5);
    // Having nowhere to write is not reported as null: the caller sees the same empty text as from
    // a silent printer.
    EXPECT_EQ(comm->sendAndWaitForResponse("{}", 1000), std::optional<std::string>(""));
    comm->send("{}");
    EXPECT_TRUE(link->writes().empty());

    auto noLink = std::make_shared<JsonComm>(nullptr, CommType::TCP_COMM);
    EXPECT_EQ(noLink->sendAndWaitForResponse("{}", 500), std::optional<std::string>(""));
}

TEST(JsonCommFake, CompletedOutgoingChannelStopsWritesUntilGetConduit) {
    LogCapture log;
    FastClock fast;
    auto link = std::make_shared<FakeLink>();
    auto comm = std::make_shared<JsonComm>(link, CommType::USB_COMM);
    comm->send("one");
    comm->send("two");
    EXPECT_EQ(link->writes(), (std::vector<std::string>{"one", "two"}));
    // The outgoing channel holds only the latest message: after two sends its size is 1 and "two"
    // has taken the place of "one". The link still received both.
    EXPECT_EQ(comm->msgOut()->size(), 1u);
    EXPECT_EQ(comm->msgOut()->front(), "two");
    EXPECT_TRUE(log.contains("format message:::::two"));

    // Asking for the conduit while it is still open gives the one in use, which is why completing
    // it here affects the sends that follow.
    comm->getConduit()->complete();
    comm->send("lost");
    EXPECT_EQ(comm->sendAndWaitForResponse("lost too", 500), std::optional<std::string>(""));
    EXPECT_EQ(link->writes().size(), 2u);

    // Called for its effect only: after a completed channel, this call is what lets send() write
    // again.
    comm->getConduit();
    comm->send("three");
    EXPECT_EQ(link->writes().back(), "three");
}

TEST(JsonCommFake, SendLogsTheFrameWithoutItsContent) {
    LogCapture log;
    auto link = std::make_shared<FakeLink>();
    auto comm = std::make_shared<JsonComm>(link, CommType::USB_COMM);
    const std::string frame = JsonStringBuilder::createMsgFrameWithFromId(
        "7", "1", "Cfg.Item", R"({"system.password": "s3cret"})", "", true);
    comm->send(frame);
    // The link must get the frame unchanged; the content is masked only in the text that goes to
    // the log.
    EXPECT_EQ(link->writes(), std::vector<std::string>{frame});
    EXPECT_FALSE(log.mentions("s3cret"));
    EXPECT_TRUE(log.mentions("\"Command\": \"Cfg.Item\""));
    EXPECT_TRUE(log.mentions("\"Content\": ***\r\n}HVM_END"));
}

// A clock that moves only when a thread pauses, by the length of the pause (taking a tenth of it
// in real time): a request alone on it makes the same passes however slow the machine.
class PauseDrivenClock : public Clock {
public:
    TimePoint now() const override { return origin_ + Duration(advanced_.load()); }
    void sleepFor(Duration d) const override {
        std::this_thread::sleep_for(toReal(d));
        // The clock moves after the real sleep, by the full length asked for: a pause of 100 ms
        // sleeps 10 ms and then adds 100 ms. Pauses of several threads add up, so the passes are
        // predictable only for a request that runs alone.
        advanced_ += d.count();
    }
    Duration toReal(Duration d) const override { return d / 10; }

private:
    TimePoint origin_ = std::chrono::steady_clock::now();
    // Mutable because sleepFor() is const in the interface, and atomic because threads may pause
    // and read the time at once.
    mutable std::atomic<Duration::rep> advanced_{0};
};

TEST(JsonCommFake, BluetoothRequestTakesTheReceiveBufferEveryPass) {
    test::InstalledClock paused{std::make_shared<PauseDrivenClock>()};
    // The rest of the reply comes after the first pass took the first part.
    struct SplitReplyLink : FakeLink {
        void runEventLoop(double seconds) override {
            // The base call raises the counter first, so the test below is true during the second
            // pass. It holds no lock, which matters because deliver() takes the mutex itself.
            FakeLink::runEventLoop(seconds);
            if (eventLoops() == 2) deliver(" \"Success\"}");
        }
    };
    auto link = std::make_shared<SplitReplyLink>();
    auto comm = std::make_shared<JsonComm>(link, CommType::BT_COMM);
    link->deliver("{\"Command\":");
    auto reply = comm->sendAndWaitForResponse("{\"Command\": \"Cfg.Item\"}", 3000);
    EXPECT_EQ(reply, std::optional<std::string>("{\"Command\": \"Success\"}"));
    EXPECT_EQ(link->writes(), std::vector<std::string>{"{\"Command\": \"Cfg.Item\"}"});
    // The reply is complete after the second pass, yet the passes go on until the window of 3000
    // ms ends.
    EXPECT_GE(link->eventLoops(), 20);
    // On Bluetooth the bytes come through takeReceivedData(); read() is not used.
    EXPECT_EQ(link->reads(), 0);
}

TEST(JsonCommFake, UsbRequestSwitchesTheReadLoopOnAndReadsOnceAtTheEnd) {
    FastClock fast;
    auto link = std::make_shared<FakeLink>();
    auto comm = std::make_shared<JsonComm>(link, CommType::USB_COMM);
    // No read pass yet: the link has no buffer and gives null, which counts as no bytes.
    EXPECT_EQ(comm->sendAndWaitForResponse("{}", 500), std::optional<std::string>(""));
    // One read() for each request: the count is 1 here and 2 after the next. FakeLink's
    // asyncListenRead() only counts calls, so the bytes must come from deliver().
    EXPECT_EQ(link->reads(), 1);
    EXPECT_GE(link->listens(), 1);
    link->deliver("{\"Command\": \"Success\"}");
    EXPECT_EQ(comm->sendAndWaitForResponse("{}", 500), std::optional<std::string>("{\"Command\": \"Success\"}"));
    EXPECT_EQ(link->reads(), 2);
}

// The transceiver reads TCP links only: on Bluetooth and USB links a request reads its reply
// itself while the transceiver runs (a monitor listens on the transport).
TEST(JsonCommFake, BluetoothAndUsbRequestsReadTheirReplyWhileTheTransceiverRuns) {
    for (long kind : {CommType::BT_COMM, CommType::USB_COMM}) {
        SCOPED_TRACE(kind == CommType::BT_COMM ? "Bluetooth" : "USB");
        FastClock fast;
        auto link = std::make_shared<FakeLink>();
        auto comm = std::make_shared<JsonComm>(link, kind);
        // The transceiver is started before the bytes are delivered, so it has the chance to take
        // them. If it did, the request would give empty text.
        comm->start();
        link->deliver("{\"Command\": \"Success\"}");
        EXPECT_EQ(comm->sendAndWaitForResponse("{}", 500), std::optional<std::string>("{\"Command\": \"Success\"}"));
        if (kind == CommType::USB_COMM) {
            EXPECT_GE(link->listens(), 1);
        }
        comm->stop();
    }
}

// One thread, once: a transceiver stopped (stopEx, stop) does not start again, whatever the flag
// says.
TEST(JsonCommLifeCycle, StartLaunchesOneThreadThatNeverStartsAgain) {
    LogCapture log;
    FastClock fast;
    auto comm = std::make_shared<JsonComm>(std::make_shared<FakeLink>(), CommType::TCP_COMM);
    comm->start();
    comm->start();
    EXPECT_EQ(log.count("JsonMsgTransceiverTask: Started"), 1u);
    EXPECT_TRUE(comm->m_ThIsRunning());
    comm->stopEx();
    comm->start();
    EXPECT_TRUE(comm->m_ThIsRunning());  // stopEx leaves the flag set
    comm->stop();
    EXPECT_FALSE(comm->m_ThIsRunning());
    EXPECT_EQ(log.count("JsonMsgTransceiverTask: Stopped"), 2u);  // the thread's line and stop's
    // start() raises the flag again although no thread is launched, so a set flag does not prove
    // that a thread is alive.
    comm->start();
    EXPECT_TRUE(comm->m_ThIsRunning());
    // With the flag cleared by hand, neither start() nor a direct call of the task may log a
    // second start: the limit of one run does not depend on the flag.
    comm->setM_ThIsRunning(false);
    comm->start();
    comm->jsonMsgTransceiverTask();
    EXPECT_EQ(log.count("JsonMsgTransceiverTask: Started"), 1u);
}

TEST(JsonCommLifeCycle, DisposeCancelsOnceAndRequestsStillWork) {
    LogCapture log;
    FastClock fast;
    auto link = std::make_shared<FakeLink>();
    auto comm = std::make_shared<JsonComm>(link, CommType::USB_COMM);
    comm->dispose();
    comm->dispose();
    EXPECT_TRUE(comm->disposed());
    comm->start();
    EXPECT_FALSE(log.mentions("JsonMsgTransceiverTask: Started"));  // a disposed transport starts none
    // stop() must also return when no thread was ever started.
    comm->stop();
    comm->send("still");
    EXPECT_EQ(link->writes(), std::vector<std::string>{"still"});
}

// Dropped after stopEx: the destructor waits for the thread that stopEx told to stop.
TEST(JsonCommLifeCycle, TransportDroppedAfterStopExEndsItsThread) {
    LogCapture log;
    FastClock fast;
    {
        auto comm = std::make_shared<JsonComm>(std::make_shared<FakeLink>(), CommType::TCP_COMM);
        comm->start();
        comm->stopEx();
    }
    EXPECT_EQ(test::liveLibraryThreads(), std::vector<std::string>{});
}

TEST(JsonCommFields, StartWithTheirInitialValues) {
    auto link = std::make_shared<FakeLink>();
    JsonComm comm(link, CommType::BT_COMM);
    EXPECT_EQ(comm.getPtrComm(), link);
    EXPECT_EQ(comm.commType(), CommType::BT_COMM);
    EXPECT_FALSE(comm.usingDataPort());
    comm.setUsingDataPort(true);
    EXPECT_TRUE(comm.usingDataPort());
    EXPECT_EQ(comm.solicitedUnsolicitedMsgEx().size(), 100u);
    EXPECT_EQ(comm.solicitedUnsolicitedMsg(), "");
    EXPECT_EQ(comm.iMsgCount(), 0);
    EXPECT_EQ(comm.MsgsFromPtr(), nullptr);
    EXPECT_TRUE(comm.msgOut()->isEmpty());
    EXPECT_TRUE(comm.msgListeners_Solicited().empty());
    EXPECT_TRUE(comm.solicitedListenerTable().empty());
}

}  // namespace
}  // namespace tarnkit
