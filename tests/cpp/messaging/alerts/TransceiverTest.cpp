// The transceiver thread over a simulated printer: routing, faults on the wire, requests while
// it runs, a link that is down, and its end.

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <future>
#include <thread>

#include "tarnkit/support/Clock.h"
#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Log.h"
#include "tests/cpp/messaging/alerts/AlertTestSupport.h"
#include "tests/support/ThreadCount.h"
#include "tests/support/LogCapture.h"
#include "tests/support/simulator/AlertSchedule.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;
using namespace tarnkit::test;

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

class TransceiverTest : public ::testing::Test {
protected:
    LogCapture log;
    FastClock fast{kSimulatorClockSpeed};
    PrinterSimulator printer;
    PrinterLink p{printer};
};

TEST_F(TransceiverTest, RoutesFramesByAddressee) {
    auto first = p.comm->listenerChannelGetNewWithCapacity(0, JsonComm::UNSOLICITED, std::nullopt);
    auto second = p.comm->listenerChannelGetNewWithCapacity(0, JsonComm::UNSOLICITED, std::nullopt);
    auto all = p.comm->listenerChannelGetNewWithCapacity(0, JsonComm::ALL_MSGS, std::nullopt);
    auto mine = p.comm->listenerChannelGetNewWithCapacity(0, JsonComm::SOLICITED, "123");
    auto extra = std::make_shared<Conduit>();
    p.comm->setMsgsFromPtr(extra);
    p.comm->start();

    const std::string alert = displayAlert("}{ brace", "\"quoted\"");
    const std::string addressed = "{\"Command\": \"Success\", \"To\": \"123\"}";
    const std::string stray = "{\"Command\": \"Success\", \"To\": \"999\"}";
    printer.push(alert + "\r\n" + addressed + stray);

    EXPECT_EQ(takeItems(*first, 1), std::vector<std::string>{alert});
    EXPECT_EQ(takeItems(*second, 1), std::vector<std::string>{alert});
    EXPECT_EQ(takeItems(*mine, 1), std::vector<std::string>{addressed});
    EXPECT_EQ(takeItems(*all, 3), (std::vector<std::string>{alert, addressed, stray}));
    EXPECT_TRUE(eventually([&] {
        return log.contains("Discarding msg. No solicited Msgs listener for id: '999' msg: '" + stray + "'");
    }));
    EXPECT_EQ(p.comm->solicitedUnsolicitedMsg(), alert);
    EXPECT_TRUE(first->isEmpty());
    EXPECT_EQ(takeItems(*extra, 1), std::vector<std::string>{alert});
    EXPECT_TRUE(extra->isEmpty());  // once per frame, however many listeners there are
}

TEST_F(TransceiverTest, FaultsOnTheWireLoseNoAlert) {
    auto channel = p.comm->listenerChannelGetNewWithCapacity(0, JsonComm::UNSOLICITED, std::nullopt);
    p.comm->start();
    std::vector<std::string> frames;
    for (int i = 0; i < 12; ++i) {
        frames.push_back(displayAlert("Caf\xC3\xA9 {" + std::to_string(i) + "}", "\xE2\x82\xAC }}"));
    }
    {
        WireFaults faults;
        faults.splitEvery = 3;
        faults.junkEvery = 2;
        faults.brokenEvery = 5;
        faults.framesPerWrite = 2;
        AlertSchedule schedule(printer, frames, 5ms, faults);
    }
    EXPECT_EQ(takeItems(*channel, frames.size()), frames);
    EXPECT_TRUE(log.mentions("Skipping bytes between frames"));
    EXPECT_TRUE(log.mentions("Dropping a malformed frame"));
}

TEST_F(TransceiverTest, RequestTakesItsReplyFromTheFramesTheTransceiverCuts) {
    auto channel = p.comm->listenerChannelGetNewWithCapacity(0, JsonComm::UNSOLICITED, std::nullopt);
    const std::string before = faultAlert(2001);
    const std::string after = engineAlert("Idle");
    printer.on("Sys.Info", [&](const Request& r) {
        return std::vector{send(before + "\r\n" + replyTo(r, "Sys.Info", "{\"Model\": \"T\"}") + after)};
    });
    p.comm->start();
    const std::string request = "{\r\n\"Command\": \"Sys.Info\",\r\n\"From\": \"42\",\r\n\"TrackNo\": \"init\"\r\n}";
    auto reply = p.comm->sendAndWaitForResponse(request, 3000);
    Request sent{request, "Sys.Info", "42", "init", "", true};
    EXPECT_EQ(reply, replyTo(sent, "Sys.Info", "{\"Model\": \"T\"}"));
    EXPECT_EQ(takeItems(*channel, 2), (std::vector<std::string>{before, after}));
    EXPECT_FALSE(log.mentions("Discarding msg"));
    EXPECT_EQ(printer.receivedOn(printer.managementPort()), request);
}

// A request under way when the transceiver starts: the transceiver takes the link over with what
// the request has read of it, so the reply reaches the request whole, cut across the moment of
// the start, and an alert that comes with it reaches the listeners.
TEST_F(TransceiverTest, ARequestUnderWayWhenTheTransceiverStartsKeepsItsReply) {
    auto channel = p.comm->listenerChannelGetNewWithCapacity(0, JsonComm::UNSOLICITED, std::nullopt);
    printer.on("Cfg.Item", [](const Request&) { return std::vector<Step>{}; });  // answered below
    const std::string request = "{\"Command\": \"Cfg.Item\", \"From\": \"42\", \"TrackNo\": \"init\"}";
    std::optional<std::string> reply;
    // A window long enough for the steps below on a loaded machine; the request lasts all of it.
    std::thread caller([&] { reply = p.comm->sendAndWaitForResponse(request, 20000); });
    ASSERT_TRUE(printer.waitForRequests(1, 5000ms));
    const std::string answer = replyTo(printer.requests()[0], "Success", "{\"Speed\": \"4\"}");
    const std::size_t half = answer.size() / 2;
    printer.push(answer.substr(0, half));
    // The request reads the first half of the reply itself.
    ASSERT_TRUE(eventually([&] { return !p.link->inputStream()->hasBytesAvailable(); }));
    p.comm->start();
    printer.push(answer.substr(half) + faultAlert(2001));
    caller.join();
    EXPECT_EQ(reply, answer);
    EXPECT_EQ(takeItems(*channel, 1), std::vector<std::string>{faultAlert(2001)});
    EXPECT_FALSE(log.mentions("Discarding msg"));
    EXPECT_FALSE(log.mentions("Skipping bytes"));
}

// A request that has read its whole reply when the transceiver starts keeps it, even when the
// transceiver reads nothing more before the request's window is over (here a sink holds it at its
// first line until the request has returned).
TEST_F(TransceiverTest, ARequestThatHasReadItsReplyKeepsItWhenTheTransceiverStarts) {
    printer.on("Cfg.Item", [](const Request&) { return std::vector<Step>{}; });  // answered below
    const std::string request = "{\"Command\": \"Cfg.Item\", \"From\": \"42\", \"TrackNo\": \"init\"}";
    auto returned = std::make_shared<std::promise<void>>();
    log::Sink previous = log::setSink([f = returned->get_future().share()](std::string_view line) {
        if (line.rfind("--------->>>> NEW MsgFrameSplitterAsync started", 0) == 0) f.wait();
    });
    std::optional<std::string> reply;
    std::thread caller([&] {
        reply = p.comm->sendAndWaitForResponse(request, 3000);
        returned->set_value();
    });
    ASSERT_TRUE(printer.waitForRequests(1, 5000ms));
    const std::string answer = replyTo(printer.requests()[0], "Success", "{\"Speed\": \"4\"}");
    printer.push(answer + "\r\n{\"Command\": \"Success\", \"To\": \"4");
    // The request reads the reply, and the start of a frame after it, itself.
    ASSERT_TRUE(eventually([&] { return !p.link->inputStream()->hasBytesAvailable(); }));
    p.comm->start();
    caller.join();
    log::setSink(std::move(previous));
    EXPECT_EQ(reply, answer);
}

// While another thread stops and starts the transceiver again and again, requests get their
// replies: the first stop ends the transceiver for good, and requests read the link themselves.
TEST_F(TransceiverTest, RepliesArriveWhileAnotherThreadStopsAndStartsTheTransceiver) {
    printer.on("Cfg.Item", [](const Request& r) {
        return std::vector{send(replyTo(r, "Success", "{\"Speed\": \"4\"}"))};
    });
    p.comm->start();
    std::atomic<bool> done{false};
    std::thread cycling([&] {
        for (int i = 0; !done.load(); ++i) {
            pauseFor(std::chrono::milliseconds(200 + 50 * (i % 5)));
            if (i % 2) {
                p.comm->stopEx();
            } else {
                p.comm->stop();
            }
            p.comm->start();
        }
    });
    for (int i = 0; i < 6; ++i) {
        const std::string from = std::to_string(100 + i);
        const std::string request = "{\"Command\": \"Cfg.Item\", \"From\": \"" + from + "\", \"TrackNo\": \"init\"}";
        auto reply = p.comm->sendAndWaitForResponse(request, 3000);
        EXPECT_NE(reply.value_or("").find("\"To\": \"" + from + "\""), std::string::npos)
            << "request " << i << ": " << reply.value_or("(null)");
    }
    done = true;
    cycling.join();
    EXPECT_EQ(log.count("JsonMsgTransceiverTask: Started"), 1u);
}

// The receiving thread routes the frames of a window before it writes the window's lines: a
// sink that holds it at a line about junk in that window holds back no reply of it.
TEST_F(TransceiverTest, AWindowsFramesAreRoutedBeforeItsLinesAreWritten) {
    printer.on("Cfg.Item", [](const Request& r) {
        return std::vector{send("junk " + replyTo(r, "Success", "{\"Speed\": \"4\"}"))};
    });
    auto answered = std::make_shared<std::promise<void>>();
    log::Sink previous = log::setSink([f = answered->get_future().share()](std::string_view line) {
        if (line.rfind("Skipping bytes", 0) == 0) f.wait();  // until the request has returned
    });
    p.comm->start();
    const std::string request = "{\"Command\": \"Cfg.Item\", \"From\": \"42\", \"TrackNo\": \"init\"}";
    auto reply = p.comm->sendAndWaitForResponse(request, 3000);
    answered->set_value();
    log::setSink(std::move(previous));
    EXPECT_NE(reply.value_or("").find("\"Speed\": \"4\""), std::string::npos) << reply.value_or("(null)");
}

TEST_F(TransceiverTest, EndsOnItsStopSignalAndLeavesNoThread) {
    const std::size_t before = threadCount();
    p.comm->start();
    EXPECT_EQ(threadCount(), before + 1);
    p.comm->stop();
    EXPECT_EQ(threadCount(), before);  // joined
    EXPECT_TRUE(log.contains("JsonMsgTransceiverTask: Stopped"));
}

// Real pauses: an idle transceiver sleeps until bytes come (or it is stopped) instead of waking
// at the end of every empty window, and is stopped in the middle of a window.
TEST(TransceiverIdle, SleepsUntilBytesArriveOrItIsStopped) {
    LogCapture log;
    PrinterSimulator printer;
    PrinterLink p(printer);
    auto channel = p.comm->listenerChannelGetNewWithCapacity(0, JsonComm::UNSOLICITED, std::nullopt);
    p.comm->start();
    ASSERT_TRUE(eventually([] { return sleepsOfThreads("tarnkit-rx") > 0; }));
    const long before = sleepsOfThreads("tarnkit-rx");
    std::this_thread::sleep_for(1800ms);  // two windows of 0.5 s pause and 0.4 s wait
    EXPECT_LE(sleepsOfThreads("tarnkit-rx") - before, 12);

    printer.push(engineAlert("Idle"));
    EXPECT_EQ(takeItems(*channel, 1), std::vector<std::string>{engineAlert("Idle")});
    std::this_thread::sleep_for(200ms);
    const auto stopAt = std::chrono::steady_clock::now();
    p.comm->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopAt, 400ms) << "a window lasts 0.9 s";
}

// A printer that ends the connection: the transceiver routes what came before the end, says so
// once and ends, and completes its listener channels (also one registered later).
TEST_F(TransceiverTest, EndsWhenThePrinterEndsTheLink) {
    auto channel = p.comm->listenerChannelGetNewWithCapacity(0, JsonComm::UNSOLICITED, std::nullopt);
    p.comm->start();
    printer.push(engineAlert("Last"));
    EXPECT_EQ(takeItems(*channel, 1), std::vector<std::string>{engineAlert("Last")});
    printer.dropConnections();
    EXPECT_TRUE(eventually([&] { return log.contains("JsonMsgTransceiverTask: Stopped"); }));
    EXPECT_EQ(log.count("Printer connection lost."), 1u);
    EXPECT_TRUE(p.comm->linkLost());
    EXPECT_TRUE(channel->waitToReadWithTimeout(0));  // completed
    auto later = p.comm->listenerChannelGetNewWithCapacity(0, JsonComm::UNSOLICITED, std::nullopt);
    EXPECT_THROW(later->receive(), Exception);
    EXPECT_EQ(p.comm->sendAndWaitForResponse("{\"Command\": \"X\"}", 3000), std::optional<std::string>(""));
    EXPECT_EQ(log.count("Printer connection lost."), 2u);
}

// Real pauses: while the link is down the thread sleeps, it does not spin.
TEST(TransceiverLinkDown, WaitsWithAPauseAndStopsPromptly) {
    LogCapture log;
    for (bool peerGone : {false, true}) {
        PrinterSimulator printer;
        PrinterLink p(printer);
        if (peerGone) {
            printer.stop();  // the link stays "connected" and reads the end of the stream
        } else {
            p.link->close();
        }
        p.comm->start();
        const double cpuBefore = processCpuSeconds();
        std::this_thread::sleep_for(400ms);
        EXPECT_LT(processCpuSeconds() - cpuBefore, 0.15) << (peerGone ? "peer gone" : "closed");
        const auto stopAt = std::chrono::steady_clock::now();
        p.comm->stop();
        EXPECT_LT(std::chrono::steady_clock::now() - stopAt, 2s);
    }
}

}  // namespace
}  // namespace tarnkit
