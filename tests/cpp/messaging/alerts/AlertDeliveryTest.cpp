// Alerts end to end: every alert sent arrives exactly once at every monitor, through faults on
// the wire, while requests run in parallel on the same transport; no thread outlives its owner.

#include <gtest/gtest.h>

#include <atomic>

#include "tarnkit/messaging/transport/JsonCommController.h"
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

// Feeds alerts from a simulated printer to real monitors and compares what their callbacks
// collected with the texts expected from each frame. The reply handlers are in place before a
// monitor is made, so its subscriptions and requests find their answers. Recorder keeps the
// callbacks' texts in locked lists, which the test thread polls until enough have come. Both tests
// count threads before the block that owns the monitors and again after it, so a thread left
// running shows as a difference.
void answerLikeAPrinter(PrinterSimulator& printer) {
    printer.on("Alert.Set", [](const Request& r) { return std::vector{send(replyTo(r, "Success"))}; });
    printer.on("Sys.Status", [](const Request& r) {
        // One handler serves two getters: a request whose content mentions Engine gets "Idle", any
        // other gets fault 2002, which the monitor looks up as "Paper Jam".
        const bool engine = r.content.find("Engine") != std::string::npos;
        return std::vector{send(replyTo(r, "Sys.Status",
                                        engine ? "{\"Engine\": \"Idle\"}" : "{\"FaultNum\": 2002}"))};
    });
    printer.on("Sys.Info", [](const Request& r) {
        return std::vector{send(replyTo(r, "Sys.Info", "{\"Model\": \"T-200\"}"))};
    });
}

struct Recorder {
    Collected display, faults, engine;

    void attach(PrinterMonitor& monitor) {
        // Both display lines go into one text with a bar between, as in "from the registry|ok", so
        // a single comparison covers the lines and their order.
        monitor.SetDisplayStatusCallback([this](const Lines& l) { display.add(l.at(0) + "|" + l.at(1)); });
        monitor.SetAlertStatusCallback([this](const Lines& l) { faults.add(l.at(0)); });
        monitor.SetEngineStatusCallback([this](const std::string& c) { engine.add(c); });
    }
    std::size_t total() const { return display.size() + faults.size() + engine.size(); }
};

TEST(AlertDelivery, EveryAlertArrivesExactlyOnceWhileRequestsRun) {
    LogCapture log;
    FastClock fast{kSimulatorClockSpeed};
    PrinterSimulator printer;
    answerLikeAPrinter(printer);
    // Taken once the simulator and the clock exist, so whatever threads they run are already in
    // the baseline.
    const std::size_t before = threadCount();
    {
        PrinterLink p(printer);
        auto first = std::make_shared<PrinterMonitor>(p.comm);
        auto second = std::make_shared<PrinterMonitor>(p.comm);
        Recorder one, two;
        one.attach(*first);
        two.attach(*second);
        first->SetDisplayStatusListening(true);
        first->SetAlertStatusListening(true);
        // The subscriptions are divided between the monitors, yet both are expected to record all
        // three kinds: alerts on the shared transport reach each monitor whichever one asked for
        // them.
        second->SetEngineStatusListening(true);

        Lines frames, displays, faults, engines;
        for (int i = 0; i < 30; ++i) {
            // Thirty frames make ten of each kind. For example, i = 4 leaves remainder 1 and
            // becomes fault 2004.
            switch (i % 3) {
            case 0:
                // Braces inside a text, and a second line that is nothing but "}{", must not be
                // taken for the end of one frame and the start of the next. The escaped bytes are
                // a three-byte UTF-8 character, which must come through whole.
                frames.push_back(displayAlert("Line {" + std::to_string(i) + "} \xE2\x82\xAC", "}{"));
                displays.push_back("Line {" + std::to_string(i) + "} \xE2\x82\xAC|}{");
                break;
            case 1:
                frames.push_back(faultAlert(2000 + i));
                faults.push_back("{\n\"FaultNum\":" + std::to_string(2000 + i) + "\n}");
                break;
            default:
                frames.push_back(engineAlert("State " + std::to_string(i)));
                engines.push_back("{\n\"Engine\":\"State " + std::to_string(i) + "\"\n}");
                break;
            }
        }

        std::atomic<bool> done{false};
        std::atomic<int> answered{0}, wrong{0};
        // Runs on the same transport as the alerts. Results are only counted here and judged after
        // the join; a reply mixed up with an alert or with another request's reply would raise
        // wrong.
        std::thread requester([&] {
            while (!done) {
                if (first->getFaultStatus() == Lines{"2002", "Paper Jam"}) ++answered; else ++wrong;
                if (second->getEngineStatus() == "Idle") ++answered; else ++wrong;
                if (first->getPrinterInfo()->model() == "T-200") ++answered; else ++wrong;
            }
        });
        {
            // No split frames here: the pause between the pieces would let replies come between.
            WireFaults faultsOnWire;
            faultsOnWire.junkEvery = 3;
            faultsOnWire.brokenEvery = 7;
            faultsOnWire.framesPerWrite = 2;
            AlertSchedule schedule(printer, frames, 3ms, faultsOnWire);
        }
        // EXPECT rather than ASSERT: an early return would destroy the requester while it is still
        // joinable, which terminates the program. A surplus alert does not fail this wait but
        // shows in the exact comparisons below.
        EXPECT_TRUE(eventually([&] { return one.total() >= 20 && two.total() >= 30; }, 20000ms));
        std::this_thread::sleep_for(100ms);  // nothing more may come
        done = true;
        requester.join();

        EXPECT_EQ(one.display.items(), displays);
        EXPECT_EQ(one.faults.items(), faults);
        EXPECT_EQ(one.engine.items(), engines);
        EXPECT_EQ(two.display.items(), displays);
        EXPECT_EQ(two.faults.items(), faults);
        EXPECT_EQ(two.engine.items(), engines);
        // Without this, a requester that got no correct reply because it made no request would
        // pass the next check.
        EXPECT_GT(answered, 0);
        EXPECT_EQ(wrong, 0);
        EXPECT_FALSE(log.mentions("Discarding msg"));
    }
    // The monitors, their listeners and the transport's transceiver are gone with their owners.
    EXPECT_EQ(waitForThreadCount(before, 5000ms), before);
}

TEST(AlertDelivery, RegistryConnectionIsGivenBackAndItsThreadsEnd) {
    LogCapture log;
    FastClock fast{kSimulatorClockSpeed};
    PrinterSimulator printer;  // listens on the management port 3007 of its own address
    answerLikeAPrinter(printer);
    const std::size_t before = threadCount();
    // Held outside the block, so the user count can still be read after the monitor has gone.
    auto registry = JsonCommController::sharedInstance();
    {
        auto monitor = std::make_shared<PrinterMonitor>(printer.address());
        EXPECT_TRUE(monitor->sdkManagedComm());
        EXPECT_EQ(monitor->managedDescriptor(), printer.address());
        EXPECT_EQ(registry->userCountForCommDescriptor(printer.address()), 1);
        Recorder seen;
        seen.attach(*monitor);
        monitor->SetDisplayStatusListening(true);
        ASSERT_TRUE(printer.waitForOpenConnections(printer.managementPort(), 1, 5000ms));
        printer.push(displayAlert("from the registry", "ok"));
        EXPECT_TRUE(eventually([&] { return seen.display.size() == 1; }));
        EXPECT_EQ(seen.display.items(), Lines{"from the registry|ok"});
    }
    // The delivering thread may hold the monitor until its callback returns; the last reference
    // gives the connection back, on whichever thread drops it.
    EXPECT_TRUE(eventually([&] { return registry->userCountForCommDescriptor(printer.address()) == 0; }));
    EXPECT_EQ(waitForThreadCount(before, 5000ms), before);
}

}  // namespace
}  // namespace tarnkit
