// PrinterMonitor and PrinterInfo over a simulated printer: direct requests, subscriptions,
// alert handling and the listener thread's life.

#include <gtest/gtest.h>

#include <atomic>

#include "tarnkit/messaging/core/JsonStringBuilder.h"
#include "tarnkit/messaging/alerts/PrinterMonitor.h"
#include "tests/cpp/messaging/alerts/AlertTestSupport.h"
#include "tests/support/ThreadCount.h"
#include "tests/support/LogCapture.h"
#include "tests/support/simulator/AlertSchedule.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;
using namespace tarnkit::test;
using Lines = std::vector<std::string>;

// Gives each test a simulated printer with standard replies, an open link and a transport that is
// not yet running. Tests build their own monitor, either on the transport p.comm or on p.link,
// where the monitor makes a transport itself. Requests are answered by the handlers from SetUp
// unless a test registers its own; pushed alerts travel through the transceiver to the listener
// thread, which calls the callbacks. Results from that thread are therefore awaited with
// eventually. Thread counts are compared with a baseline taken after the fixture is built and
// before the monitor exists.
class PrinterMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Captures this, not the text, so the reply is chosen when the request arrives and a test
        // can change it after SetUp.
        printer.on("Alert.Set", [this](const Request& r) {
            return std::vector{send(replyTo(r, subscriptionReply))};
        });
        printer.on("Sys.Status", [this](const Request& r) {
            std::lock_guard lock(mutex);
            return std::vector{send(replyTo(r, "Sys.Status", statusContent))};
        });
        printer.on("Sys.Info", [](const Request& r) {
            return std::vector{send(replyTo(r, "Sys.Info",
                                            "{\"Model\": \"T-200\", \"Serial Number\": \"A123\", "
                                            "\"RFID Install\": 1, \"Head DPI\": 300}"))};
        });
    }

    void setStatus(std::string content) {
        std::lock_guard lock(mutex);
        statusContent = std::move(content);
    }

    // Keeps the order of the printer's own list, so back() is the latest request and an index is a
    // position in the sequence. The result is empty if the command was not sent, so callers must
    // have made a request, or checked the size, before they index it.
    std::vector<Request> requestsFor(const std::string& command) {
        std::vector<Request> found;
        for (auto& r : printer.requests()) {
            if (r.command == command) found.push_back(r);
        }
        return found;
    }

    // Declared first and so destroyed last: it still captures while the members below are taken
    // down.
    LogCapture log;
    FastClock fast{kSimulatorClockSpeed};
    PrinterSimulator printer;
    // Guards statusContent, which a test replaces between requests while the Sys.Status handler
    // reads it.
    std::mutex mutex;
    std::string statusContent = "{}";
    std::string subscriptionReply = "Success";
    // Needs a constructed printer to connect to, so it must stay below it. Being last, it is also
    // destroyed first, which stops the transport and closes the link while the printer still
    // exists.
    PrinterLink p{printer};
};

TEST_F(PrinterMonitorTest, FaultStatusLooksTheNumberUp) {
    auto monitor = std::make_shared<PrinterMonitor>(p.comm);
    struct Case {
        std::string content;
        Lines expected;
        bool logged;
    };
    // The number may come as a JSON number or as text. An unknown one is kept with an empty
    // description and logged, while a reply without the member gives two empty lines and no such
    // log line.
    const Case cases[] = {
        {"{\"FaultNum\": 2001}", {"2001", "Paper Out"}, false},
        {"{\"FaultNum\": 2407}", {"2407", "Barcode Fails Specification"}, false},
        {"{\"FaultNum\": \"0\"}", {"0", "No Fault"}, false},
        {"{\"FaultNum\": 9999}", {"9999", ""}, true},
        {"{\"Other\": 1}", {"", ""}, false},
    };
    for (const auto& c : cases) {
        setStatus(c.content);
        // Without this, the line logged for 9999 would still be there when the last case checks
        // that nothing was logged.
        log.clear();
        EXPECT_EQ(monitor->getFaultStatus(), c.expected) << c.content;
        EXPECT_EQ(log.mentions("alertLUT dictionary does not contain entry for key 9999."), c.logged);
    }
    EXPECT_EQ(requestsFor("Sys.Status").back().content, "{\"FaultNum\":null}");
}

TEST_F(PrinterMonitorTest, EngineStatusAndPrinterInfo) {
    auto monitor = std::make_shared<PrinterMonitor>(p.comm);
    setStatus("{\"Engine\": \"E1\"}");
    EXPECT_EQ(monitor->getEngineStatus(), "E1");
    // A member that is an object comes back as compact JSON text, a plain string without its
    // quotes, and a missing one as an empty string.
    setStatus("{\"Engine\": {\"State\": \"Run\"}}");
    EXPECT_EQ(monitor->getEngineStatus(), "{\"State\":\"Run\"}");
    setStatus("{}");
    EXPECT_EQ(monitor->getEngineStatus(), "");

    auto info = monitor->getPrinterInfo();
    EXPECT_EQ(info->model(), "T-200");
    EXPECT_EQ(info->serialNumber(), "A123");
    // Members are read as text whatever their JSON type: the number 300 becomes "300", and the 1
    // for RFID counts as true. Those absent from the reply read as false or empty.
    EXPECT_EQ(info->printheadResolution(), "300");
    EXPECT_TRUE(info->hasRfidOption());
    EXPECT_FALSE(info->hasClockOption());
    EXPECT_EQ(info->firmwareVersion(), "");
    const std::string request = requestsFor("Sys.Info").back().text;
    // This request has nothing to ask for, so it carries no Content member at all, not an empty
    // one; the track number is then the last member.
    EXPECT_EQ(request.find("Content"), std::string::npos);
    EXPECT_TRUE(request.ends_with("\r\n\"TrackNo\": \"init\"\r\n}")) << request;
}

TEST(PrinterInfo, TruthOfMembersAndAMissingRecord) {
    // Leading blanks, a plus sign and leading zeros are passed over: "+0007" is true because of
    // the 7, whereas "-0" and "000" hold only zeros and are false below.
    for (const char* yes : {"1", "true", "Yes", "+0007", "  t", "T"}) {
        EXPECT_TRUE(PrinterInfo::textIsTrue(yes)) << yes;
    }
    for (const char* no : {"0", "false", "", "-0", "no", "000"}) {
        EXPECT_FALSE(PrinterInfo::textIsTrue(no)) << no;
    }
    LogCapture log;
    PrinterInfo info;
    info.setRawInfo(std::nullopt);
    EXPECT_EQ(info.model(), "");
    EXPECT_FALSE(info.hasSnyOption());
    // One line for each of the two reads: without a record a getter logs and returns an empty or
    // false value, and does not throw.
    EXPECT_EQ(log.count("Exception: value not found."), 2u);
}

TEST_F(PrinterMonitorTest, HandlersCopeWithOddAlerts) {
    auto monitor = std::make_shared<PrinterMonitor>(p.comm);
    Collected display;
    monitor->SetDisplayStatusCallback([&](const Lines& l) { display.add(l.at(0) + "|" + l.at(1)); });
    struct Case {
        std::string message;
        std::vector<std::string> lines;  // display lines given to the callback, if any
        std::string logged;
    };
    // Each missing display line is replaced by one blank, so a content without lines gives " | ",
    // and {"Line2": 7} gives " |7" with the number turned into text. Without a content, or with
    // broken JSON, the callback is not called and the reason is logged.
    const Case cases[] = {
        {"{\"Command\": \"Alert.Display\", \"Content\": \"text\"}", {" | "}, ""},
        {"{\"Command\": \"Alert.Display\", \"Content\": {\"Line2\": 7}}", {" |7"}, ""},
        {"{\"Command\": \"Alert.Display\"}", {}, "'Content' key not found in the JSON"},
        {"{\"Command\": \"Alert.Display\", ", {}, "Error parsing JSON: "},
    };
    for (const auto& c : cases) {
        log.clear();
        // The collection grows from case to case, so only the items after this position belong to
        // the current one.
        const std::size_t seen = display.size();
        // Called directly on the test's thread with no subscription made, so the result is there
        // on return and needs no waiting.
        monitor->processMessage(c.message, "Alert.Display");
        auto items = display.items();
        EXPECT_EQ(std::vector<std::string>(items.begin() + static_cast<long>(seen), items.end()), c.lines)
            << c.message;
        if (!c.logged.empty()) {
            EXPECT_EQ(log.count(c.logged), 1u) << c.message;
        }
    }
    // Callbacks are optional: the texts are kept all the same.
    monitor->processMessage(faultAlert(2002), "Alert.Fault");
    EXPECT_EQ(monitor->alertText(), (std::vector<std::optional<std::string>>{"{\n\"FaultNum\":2002\n}"}));
}

TEST_F(PrinterMonitorTest, SubscriptionSwitchesStartOneListener) {
    const std::size_t before = threadCount();
    auto monitor = std::make_shared<PrinterMonitor>(p.comm);
    monitor->SetDisplayStatusListening(true);
    EXPECT_TRUE(monitor->displayStatusListening());
    EXPECT_FALSE(monitor->engineStatusListening());
    EXPECT_TRUE(monitor->mgmtMsgListening());
    // The transport was idle until now; it is the accepted subscription that sets its transceiver
    // going.
    EXPECT_TRUE(p.comm->m_ThIsRunning());
    EXPECT_TRUE(log.contains("Printer Monitor Listener Enabled"));
    const auto listener = monitor->listenerThread();
    EXPECT_NE(listener, std::thread::id());
    EXPECT_EQ(threadCount(), before + 2);  // transceiver and listener

    monitor->SetEngineStatusListening(true);
    monitor->SetAlertStatusListening(true);
    // Further subscriptions are served by the same listener: neither the thread's id nor the
    // thread count changes.
    EXPECT_EQ(monitor->listenerThread(), listener);
    EXPECT_EQ(threadCount(), before + 2);
    monitor->SetEngineStatusListening(false);
    monitor->SetAlertStatusListening(false);
    // Display is still on, and one remaining subscription is enough to keep the listener.
    EXPECT_TRUE(monitor->mgmtMsgListening());

    auto switches = requestsFor("Alert.Set");
    // Three switches on and two off, each sent as its own request and in the order of the calls.
    ASSERT_EQ(switches.size(), 5u);
    EXPECT_EQ(switches[0].content, "{\"Display\":true}");
    EXPECT_EQ(switches[1].content, "{\"Engine\":true}");
    EXPECT_EQ(switches[3].content, "{\"Engine\":true}");  // off says true as well
    for (const auto& s : switches) {
        EXPECT_EQ(s.from, monitor->myMgmtId());
        EXPECT_EQ(s.trackNo, "init");
    }
    EXPECT_GE(std::stol(monitor->myMgmtId()), MIN_RAND_OBJ_ID);
    // The engine switch was used twice, on and off, and each reply is logged once.
    EXPECT_EQ(log.count("JSON: engine status '{\"Command\": \"Success\""), 2u);
}

TEST_F(PrinterMonitorTest, ReplyIsFoundAmongAlertsThatCameWithIt) {
    // Before the transceiver runs a request reads the link itself and gets whatever came.
    printer.on("Alert.Set", [](const Request& r) {
        // The reply stands between two alerts in a single send, so it has to be picked out by what
        // it is, not by its position.
        return std::vector{send(engineAlert("Run") + "\r\n" + replyTo(r, "Success") + faultAlert(2001))};
    });
    printer.on("Sys.Status", [](const Request& r) {
        return std::vector{send(displayAlert("x", "y") + replyTo(r, "Sys.Status", "{\"FaultNum\": 2418}"))};
    });
    auto monitor = std::make_shared<PrinterMonitor>(p.comm);
    EXPECT_EQ(monitor->getFaultStatus(), (Lines{"2418", "Print Head Open"}));
    monitor->SetAlertStatusListening(true);
    EXPECT_TRUE(monitor->alertStatusListening());
}


TEST_F(PrinterMonitorTest, ReplyIsFoundAfterJunk) {
    // A lone reply behind junk (a data-port line, noise) is read as well as one among alerts.
    printer.on("Alert.Set", [](const Request& r) { return std::vector{send("HVM_END\n\x01" + replyTo(r, "Success"))}; });
    printer.on("Sys.Info", [](const Request& r) {
        // The junk starts with a closing brace that has no opening one before it, so a count of
        // braces must not begin there.
        return std::vector{send("}junk " + replyTo(r, "Sys.Info", "{\"Model\": \"T-200\"}"))};
    });
    auto monitor = std::make_shared<PrinterMonitor>(p.comm);
    EXPECT_EQ(monitor->getPrinterInfo()->model(), "T-200");
    monitor->SetDisplayStatusListening(true);
    EXPECT_TRUE(monitor->displayStatusListening());
}
TEST_F(PrinterMonitorTest, RefusedSubscriptionChangesNothing) {
    subscriptionReply = "Failure";
    auto monitor = std::make_shared<PrinterMonitor>(p.comm);
    monitor->SetDisplayStatusListening(true);
    EXPECT_FALSE(monitor->displayStatusListening());
    EXPECT_FALSE(monitor->mgmtMsgListening());
    EXPECT_EQ(monitor->listenerThread(), std::thread::id());
    // The transceiver is not started before the printer has agreed, so a refusal leaves no thread
    // behind.
    EXPECT_FALSE(p.comm->m_ThIsRunning());
}

TEST_F(PrinterMonitorTest, AlertsReachTheirCallbacks) {
    auto monitor = std::make_shared<PrinterMonitor>(p.comm);
    Collected display, faults, engine;
    monitor->SetDisplayStatusCallback([&](const Lines& l) { display.add(l.at(0) + "|" + l.at(1)); });
    monitor->SetAlertStatusCallback([&](const Lines& l) { faults.add(l.at(0)); });
    monitor->SetEngineStatusCallback([&](const std::string& c) { engine.add(c); });
    monitor->SetEngineStatusListening(true);  // only engine: the other kinds still arrive

    // Four frames in one push with nothing between them. No callback exists for Alert.Other, but
    // it is still handled and kept among the filtered messages.
    printer.push(displayAlert("L1", std::nullopt) + faultAlert(2001) + engineAlert("Run") +
                 alertFrame("Alert.Other", "{}"));
    // The engine alert is third and frames are handled in order, so once it has arrived the
    // display and fault callbacks have already run.
    ASSERT_TRUE(eventually([&] { return engine.size() == 1; }));
    EXPECT_EQ(display.items(), Lines{"L1| "});
    EXPECT_EQ(faults.items(), Lines{"{\n\"FaultNum\":2001\n}"});
    EXPECT_EQ(engine.items(), Lines{"{\n\"Engine\":\"Run\"\n}"});
    EXPECT_EQ(monitor->displayText(), (std::vector<std::optional<std::string>>{"L1", " "}));
    EXPECT_EQ(monitor->alertText(), (std::vector<std::optional<std::string>>{"{\n\"FaultNum\":2001\n}"}));
    // The last two frames handled, oldest first, whatever their command.
    ASSERT_TRUE(eventually([&] { return monitor->mgmtFilteredMsgs().size() == 2 &&
                                        monitor->mgmtFilteredMsgs()[1].find("Alert.Other") != std::string::npos; }));
    EXPECT_NE(monitor->mgmtFilteredMsgs()[0].find("Alert.Engine"), std::string::npos);
    EXPECT_TRUE(log.contains("==> Printer Monitor Listener Entry"));
}

TEST_F(PrinterMonitorTest, SwitchingOffWakesTheListenerAndDisconnectsItsChannel) {
    const std::size_t before = threadCount();
    auto monitor = std::make_shared<PrinterMonitor>(p.comm);
    monitor->SetDisplayStatusListening(true);
    printer.push(displayAlert("a", "b"));
    // Makes sure the listener is up and has handled an alert before it is switched off.
    ASSERT_TRUE(eventually([&] { return monitor->mgmtFilteredMsgs().size() == 1; }));
    EXPECT_EQ(p.comm->msgListeners_Unsolicited().size(), 1u);

    monitor->SetDisplayStatusListening(false);  // no alert follows: the listener still ends
    EXPECT_TRUE(log.contains("Printer Monitor Listener Disabled"));
    EXPECT_TRUE(monitor->mgmtFilteredMsgs().empty());
    EXPECT_EQ(waitForThreadCount(before + 1, 5000ms), before + 1);  // the transceiver stays
    EXPECT_TRUE(log.contains("==> Printer Monitor Listener Exit"));
    // Needs no wait of its own: the thread count has shown that the listener ended, and it
    // disconnects its channel before it does.
    EXPECT_TRUE(p.comm->msgListeners_Unsolicited().empty());

    // On and off repeatedly: one channel at a time, so routing never slows down.
    for (int i = 0; i < 3; ++i) {
        monitor->SetDisplayStatusListening(true);
        EXPECT_LE(p.comm->msgListeners_Unsolicited().size(), 1u);
        monitor->SetDisplayStatusListening(false);
    }
    EXPECT_TRUE(eventually([&] { return p.comm->msgListeners_Unsolicited().empty(); }));
    EXPECT_EQ(waitForThreadCount(before + 1, 5000ms), before + 1);
}

TEST_F(PrinterMonitorTest, SwitchingBackOnWhileTheListenerRunsReusesIt) {
    auto monitor = std::make_shared<PrinterMonitor>(p.comm);
    Collected display;
    // The monitor stores the callback, so a shared pointer captured in it would keep the monitor
    // alive for good.
    std::weak_ptr<PrinterMonitor> weak = monitor;
    std::atomic<bool> toggled{false};
    monitor->SetDisplayStatusCallback([&](const Lines& l) {
        display.add(l.at(0));
        // The exchange lets only the first alert toggle; the second just gets recorded.
        if (!toggled.exchange(true)) {
            // From the listener thread itself: off and on again before it could end.
            auto self = weak.lock();
            self->SetDisplayStatusListening(false);
            self->SetDisplayStatusListening(true);
        }
    });
    monitor->SetDisplayStatusListening(true);
    const auto listener = monitor->listenerThread();
    printer.push(displayAlert("first", std::nullopt));
    ASSERT_TRUE(eventually([&] { return display.size() == 1; }));
    ASSERT_TRUE(eventually([&] { return p.comm->msgListeners_Unsolicited().size() == 1; }));
    printer.push(displayAlert("second", std::nullopt));
    ASSERT_TRUE(eventually([&] { return display.size() == 2; }));
    EXPECT_EQ(display.items(), (Lines{"first", "second"}));
    EXPECT_EQ(monitor->listenerThread(), listener);
    // The firmer proof of reuse: the id of a finished thread may be given to a new one, but a
    // second listener would have logged a second entry.
    EXPECT_EQ(log.count("==> Printer Monitor Listener Entry"), 1u);
}

TEST_F(PrinterMonitorTest, AppliedStopSignalEndsTheListenerAfterItsMessage) {
    auto monitor = std::make_shared<PrinterMonitor>(p.comm);
    auto stop = std::make_shared<StopSignal>();
    monitor->setListenerCTS(stop);
    Collected display;
    monitor->SetDisplayStatusCallback([&](const Lines& l) { display.add(l.at(0)); });
    monitor->SetDisplayStatusListening(true);
    printer.push(displayAlert("first", std::nullopt));
    ASSERT_TRUE(eventually([&] { return display.size() == 1; }));
    std::this_thread::sleep_for(200ms);  // well past the pause: the listener waits for the next alert
    // Cancelling does not wake the listener, which is waiting for an alert. The next one is
    // therefore still handled, and only after it does the signal end the loop.
    stop->cancel();
    printer.push(displayAlert("handled", std::nullopt));
    ASSERT_TRUE(eventually([&] { return log.contains("==> Printer Monitor Listener Exit"); }));
    EXPECT_EQ(display.items(), (Lines{"first", "handled"}));
}

TEST_F(PrinterMonitorTest, ForgottenListenerStillEnds) {
    const std::size_t before = threadCount();
    auto monitor = std::make_shared<PrinterMonitor>(p.comm);
    monitor->SetDisplayStatusListening(true);
    // Drops the monitor's hold on the thread without ending it: the id is empty afterwards, but
    // the thread count still includes the listener.
    monitor->stopListeningThread();
    EXPECT_EQ(monitor->listenerThread(), std::thread::id());
    EXPECT_EQ(threadCount(), before + 2);
    // The forgotten thread still obeys the switch, and only the transceiver is left.
    monitor->SetDisplayStatusListening(false);
    EXPECT_EQ(waitForThreadCount(before + 1, 5000ms), before + 1);
}

TEST_F(PrinterMonitorTest, NoCallbackAfterTheMonitorIsGone) {
    const std::size_t before = threadCount();
    // Both counters stand outside the block because callbacks refer to them for as long as the
    // monitor exists.
    std::atomic<int> calls{0};
    std::atomic<int> inside{0};
    {
        // Over the link: the monitor makes its own transport and stops it when it goes.
        auto monitor = std::make_shared<PrinterMonitor>(p.link);
        monitor->SetDisplayStatusCallback([&](const Lines&) {
            ++inside;
            ++calls;
            std::this_thread::sleep_for(1ms);
            --inside;
        });
        monitor->SetDisplayStatusListening(true);
        EXPECT_EQ(threadCount(), before + 2);
        // Thirty alerts a millisecond apart meet a callback that takes a millisecond, so
        // deliveries are still going on when the monitor is dropped.
        std::vector<std::string> frames(30, displayAlert("busy", std::nullopt));
        AlertSchedule schedule(printer, frames, 1ms);
        ASSERT_TRUE(eventually([&] { return calls >= 2; }));
        // A callback running now keeps the monitor until it returns; then the monitor goes.
        monitor.reset();
        EXPECT_LE(waitForThreadCount(before + 1, 5000ms), before + 1);  // the schedule may be left
        // Read only after the monitor's threads have ended. The rest of the schedule then plays
        // out, and any call it still caused would raise the count.
        const int seen = calls;
        EXPECT_EQ(inside, 0);
        schedule.wait();
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(calls, seen);
    }
    // A monitor that went on its listener thread leaves that thread to end by itself.
    EXPECT_EQ(waitForThreadCount(before, 5000ms), before);
}

TEST_F(PrinterMonitorTest, MonitorNotHeldBySharedPointerWaitsForARunningCallback) {
    const std::size_t before = threadCount();
    // With a unique pointer the listener cannot share ownership and prolong the monitor's life, so
    // the destructor itself has to wait for the callback.
    auto monitor = std::make_unique<PrinterMonitor>(p.link);
    std::atomic<bool> inside{false};
    std::atomic<bool> finished{false};
    // The callback cannot go through the unique pointer, because reset empties it before the
    // destructor runs.
    PrinterMonitor* raw = monitor.get();
    monitor->SetDisplayStatusCallback([&](const Lines&) {
        inside = true;
        std::this_thread::sleep_for(30ms);
        // Calls into the monitor while its destructor waits for this callback.
        (void)raw->listenerThread();
        (void)raw->mgmtFilteredMsgs();
        finished = true;
    });
    monitor->SetDisplayStatusListening(true);
    printer.push(displayAlert("slow", std::nullopt));
    ASSERT_TRUE(eventually([&] { return inside.load(); }));
    // The callback is known to be running here. If the destructor held a lock that the callback's
    // two calls need, the two would wait for each other forever.
    monitor.reset();
    // Checked without waiting, since reset must not return before the callback has.
    EXPECT_TRUE(finished);
    EXPECT_EQ(waitForThreadCount(before, 5000ms), before);
}

TEST_F(PrinterMonitorTest, LastReferenceDroppedInsideACallback) {
    const std::size_t before = threadCount();
    // The extra level lets the callback drop the only lasting reference to its own monitor. It
    // captures the outer pointer weakly, as a strong capture would form a ring from holder to
    // monitor to callback and back.
    auto holder = std::make_shared<std::shared_ptr<PrinterMonitor>>(std::make_shared<PrinterMonitor>(p.link));
    std::atomic<int> calls{0};
    std::atomic<bool> released{false};
    (*holder)->SetDisplayStatusCallback([holder_weak = std::weak_ptr(holder), &calls, &released](const Lines&) {
        ++calls;
        if (auto h = holder_weak.lock()) h->reset();  // the monitor goes on its own listener thread
        released = true;
    });
    (*holder)->SetDisplayStatusListening(true);
    // Both alerts go out in one push, so the second is already on its way when the first callback
    // lets the monitor go.
    printer.push(displayAlert("x", std::nullopt) + displayAlert("y", std::nullopt));
    ASSERT_TRUE(eventually([&] { return released.load(); }));
    // A thread cannot join itself, so the listener has to finish on its own; the count shows that
    // it does.
    EXPECT_EQ(waitForThreadCount(before, 5000ms), before);
    // The second alert is not delivered once the monitor has been given up.
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace tarnkit
