/*
 * Drives the alert monitors end to end against a simulated printer: a monitor subscribes, the
 * printer pushes alert frames, and a listener thread hands the resulting records to a callback.
 * Because delivery runs on that other thread, the tests collect records behind a mutex and poll
 * with eventually before they check a result. Most tests use a TCP link opened by the fixture. The
 * later ones look at who ends the transceiver thread: the last user of a registry connection, the
 * monitor that made its own transport, or the caller who owns one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "tarnkit/messaging/transport/JsonCommController.h"
#include "tarnkit/messaging/management/RfidMonitor.h"
#include "tarnkit/messaging/management/SnyMonitor.h"
#include "tarnkit/messaging/alerts/PrinterMonitor.h"
#include "tests/support/Eventually.h"
#include "tests/support/LogCapture.h"
#include "tests/support/simulator/AlertSchedule.h"
#include "tests/support/simulator/PrinterSimulator.h"
#include "tests/support/simulator/ReportAlerts.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::FastClock;
using test::LogCapture;
using test::PrinterSimulator;
using test::Request;

// Records handed to a callback on the listener thread.
template <typename Record>
class Received {
public:
    // The returned function holds a bare pointer to this object, which must therefore outlive the
    // deliveries. The tests declare it before the monitor, so that the monitor's local reference
    // is dropped first.
    std::function<void(const Record&)> callback() {
        return [this](const Record& r) {
            std::lock_guard lock(mutex_);
            records_.push_back(r);
        };
    }
    // Returns a copy made under the lock, so a test can index into it while the listener thread
    // goes on appending.
    std::vector<Record> records() const {
        std::lock_guard lock(mutex_);
        return records_;
    }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return records_.size();
    }

private:
    // Mutable because the const readers have to lock it too.
    mutable std::mutex mutex_;
    std::vector<Record> records_;
};

// Members are destroyed in reverse order: the link goes before the printer it talks to, and the
// log capture, declared first, outlives them all and can still take their last lines.
class MonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Scripted before anything connects, because switching listening on depends on the
        // printer's answer: with a "Failure" reply the flags stay off, as the refusal test shows.
        test::answerAlertSubscriptions(printer);
        link = TcpComm::withIPAddress(printer.address(), printer.managementPort());
        link->open();
        // A TCP connect can succeed before the peer has accepted the connection, so this waits for
        // the printer's side as well before a test pushes anything.
        ASSERT_TRUE(printer.waitForOpenConnections(printer.managementPort(), 1, 5s));
    }
    // The test body has returned by now, so its own references to monitors are gone before the
    // link closes.
    void TearDown() override { link->close(); }

    LogCapture log;
    FastClock fast{test::kSimulatorClockSpeed};
    PrinterSimulator printer;
    std::shared_ptr<TcpComm> link;
};

// --- RfidMonitor ---

TEST_F(MonitorTest, RfidSubscribesAndDeliversAWriteReport) {
    Received<RfidReport> got;
    auto monitor = std::make_shared<RfidMonitor>(link);
    monitor->setCallbackForRfidReport(got.callback());
    monitor->SetRfidReportListening(true);
    ASSERT_TRUE(monitor->rfidReportListening());
    EXPECT_TRUE(monitor->mgmtMsgListening());
    EXPECT_TRUE(log.contains("Rfid Monitor Listener Enabled"));

    auto requests = printer.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].command, "Alert.Set");
    EXPECT_EQ(requests[0].trackNo, "init");
    EXPECT_EQ(requests[0].from, monitor->myMgmtId());
    // This searches the raw text of the request, so spaces and member order count. Later tests
    // compare the same content in its compact form through subscriptionContents.
    EXPECT_NE(requests[0].text.find("\"Content\": {\"RFID\": true, \"Job\": true}"), std::string::npos);

    printer.push(test::rfidReportAlert("Single", "E200", "EPC", "Write"));
    ASSERT_TRUE(eventually([&] { return got.size() == 1; }));
    auto report = got.records()[0];
    EXPECT_EQ(report.data(), "E200");
    EXPECT_EQ(report.dataType(), RfidReport::EPC);
    EXPECT_TRUE(report.isWriteOperation());
    EXPECT_FALSE(report.failed());

    // A nested write result that says it did not complete is seen as a failure.
    printer.push(test::rfidResultAlert("Single", "E201", false));
    // Marked "Last" with no "First" before it, and still delivered, as the third record.
    printer.push(test::rfidResultAlert("Last", "E202", true));
    ASSERT_TRUE(eventually([&] { return got.size() == 3; }));
    EXPECT_TRUE(got.records()[1].failed());
    EXPECT_FALSE(got.records()[2].failed());
}

TEST_F(MonitorTest, RfidDeliversAChainOnceItsLastPartArrives) {
    Received<RfidReport> got;
    auto monitor = std::make_shared<RfidMonitor>(link);
    monitor->setCallbackForRfidReport(got.callback());
    monitor->SetRfidReportListening(true);

    // A report without "Chain" counts neither as complete nor as part of a chain, so it must not
    // reach the callback.
    printer.push(test::alertFrame("Alert.Rfid_Report", R"({"Data": "00", "Field": "EPC"})"));  // no "Chain"
    printer.push(test::rfidReportAlert("First", "AB", "USR", "Write"));
    printer.push(test::rfidReportAlert("Middle", "CD", "USR", "Write"));
    // Frames are handled in the order they were pushed, so once "Middle" shows up the two before
    // it have been dealt with. Only then does a count of zero deliveries prove anything.
    ASSERT_TRUE(eventually([&] {
        auto partial = monitor->partialReport();
        return partial.count("Chain") && partial["Chain"] == "Middle";
    }));
    // Each part replaces the one before it: after "AB" and "CD" the partial report holds "CD", not
    // "ABCD".
    EXPECT_EQ(monitor->partialReport()["Data"], "CD");
    EXPECT_EQ(got.size(), 0u);

    printer.push(test::rfidReportAlert("Last", "EF", "USR", "Write"));
    ASSERT_TRUE(eventually([&] { return got.size() == 1; }));
    EXPECT_EQ(got.records()[0].data(), "EF");  // the last part's members only
    EXPECT_EQ(got.records()[0].dataType(), RfidReport::USR);
    // Completion empties the partial report, so nothing of this chain is left over for the next
    // one.
    EXPECT_TRUE(monitor->partialReport().empty());
    EXPECT_EQ(monitor->mgmtFilteredMsgs().size(), 2u);  // the history keeps the last two
}

TEST_F(MonitorTest, RfidSwitchOffAndARefusedSubscription) {
    auto monitor = std::make_shared<RfidMonitor>(link);
    monitor->SetRfidReportListening(true);
    monitor->SetRfidReportListening(false);
    EXPECT_FALSE(monitor->rfidReportListening());
    EXPECT_FALSE(monitor->mgmtMsgListening());
    EXPECT_TRUE(log.contains("RFID Report Listener Disabled"));
    EXPECT_TRUE(monitor->mgmtFilteredMsgs().empty());
    // The flags are down as soon as the switch returns, but the listener thread leaves in its own
    // time, so its exit line is polled for.
    EXPECT_TRUE(eventually([&] { return log.contains("==> RFID Report Listener Exit"); }));
    // One switch on and one switch off make two requests with equal content: switching off
    // subscribes again rather than asking the printer for less.
    EXPECT_EQ(test::subscriptionContents(printer),
              (std::vector<std::string>{R"({"RFID":true,"Job":true})", R"({"RFID":true,"Job":true})"}));

    // A printer that refuses the subscription changes nothing.
    printer.on("Alert.Set", [](const Request& r) { return std::vector{test::send(test::replyTo(r, "Failure"))}; });
    // The first switch on has already logged the line that must be absent below, so the log has to
    // start empty here.
    log.clear();
    monitor->SetRfidReportListening(true);
    EXPECT_FALSE(monitor->rfidReportListening());
    EXPECT_FALSE(monitor->mgmtMsgListening());
    EXPECT_FALSE(log.contains("Rfid Monitor Listener Enabled"));
}

// Tries the static helpers on bare maps, with no printer or link. The two questions are not
// opposites: a map without "Chain" is neither complete nor part of a chain.
TEST(RfidMonitorReports, ChainHelpers) {
    using Report = RfidMonitor::Report;
    EXPECT_TRUE(RfidMonitor::isReportComplete({{"Chain", "Single"}}));
    EXPECT_TRUE(RfidMonitor::printRptToCheck({{"Chain", "Last"}}));
    EXPECT_FALSE(RfidMonitor::isReportComplete({{"Chain", "First"}}));
    EXPECT_FALSE(RfidMonitor::isReportComplete({}));
    EXPECT_TRUE(RfidMonitor::isReportPartOfChain({{"Chain", "First"}}));
    EXPECT_FALSE(RfidMonitor::isReportPartOfChain({{"Chain", "Single"}}));
    EXPECT_FALSE(RfidMonitor::isReportPartOfChain({}));

    Report first{{"Chain", "First"}, {"Data", "AB"}};
    // "Data" is appended and "Chain" is overwritten: "AB" and "CD" become "ABCD", and "First"
    // becomes "Last".
    RfidMonitor::concatenateReports(first, {{"Chain", "Last"}, {"Data", "CD"}});
    EXPECT_EQ(first, (Report{{"Chain", "Last"}, {"Data", "ABCD"}}));
    // A "Single" report belongs to no chain, so this variant leaves the target as it was.
    RfidMonitor::concatenateReportsInPartialReport(first, {{"Chain", "Single"}, {"Data", "XX"}});
    EXPECT_EQ(first, (Report{{"Chain", "Last"}, {"Data", "ABCD"}}));
    // With no "Data" in the target there is nothing to append to: the "CD" of the new part is
    // dropped and only "Chain" moves on.
    Report noData{{"Chain", "First"}};
    RfidMonitor::concatenateReports(noData, {{"Chain", "Next"}, {"Data", "CD"}});
    EXPECT_EQ(noData, (Report{{"Chain", "Next"}}));
}

// --- SnyMonitor ---

TEST_F(MonitorTest, SnyDeliversVerificationReports) {
    Received<SnyReport> got;
    auto monitor = std::make_shared<SnyMonitor>(link);
    monitor->setCallbackForSnyReport(got.callback());
    monitor->SetSnyReportListening(true);
    ASSERT_TRUE(monitor->snyReportListening());
    EXPECT_TRUE(log.contains("SNY Report Listener Enabled"));
    EXPECT_TRUE(eventually([&] { return log.contains("==> SNY Report Listener Entry"); }));
    EXPECT_EQ(test::subscriptionContents(printer), std::vector<std::string>{R"({"SNY":true,"Job":true})"});

    printer.push(test::snyReportAlert("None", "12345", "A (3.5)", "Code 128"));
    printer.push(test::snyBase64Alert("Low Contrast", "SGVsbG8gV8O2cmxk", "C (2.0)", "QR"));
    // A payload that cannot be decoded does not hold the report back: it arrives as the third
    // record, with its data absent.
    printer.push(test::snyBase64Alert("None", "not base64", "B", "QR"));
    ASSERT_TRUE(eventually([&] { return got.size() == 3; }));
    auto reports = got.records();
    EXPECT_FALSE(reports[0].failed());
    EXPECT_EQ(reports[0].data(), "12345");
    // The grade text "A (3.5)" is read in two ways, as the letter A and as the number 3.5.
    EXPECT_EQ(reports[0].overallGradeLetter(), "A");
    EXPECT_FLOAT_EQ(reports[0].overallGradeAsFloat(), 3.5f);
    EXPECT_EQ(reports[0].symbology(), "Code 128");
    EXPECT_TRUE(reports[1].failed());
    EXPECT_EQ(reports[1].data(), "Hello W\xC3\xB6rld");
    EXPECT_FLOAT_EQ(reports[1].overallGradeAsFloat(), 2.0f);
    EXPECT_EQ(reports[2].data(), std::nullopt);
}

TEST_F(MonitorTest, SnyReportsAreDeliveredOnlyWhileItsFlagIsOn) {
    Received<SnyReport> got;
    auto monitor = std::make_shared<SnyMonitor>(link);
    monitor->setCallbackForSnyReport(got.callback());
    // Listening wanted through the job flag alone: reports arrive but are not delivered.
    monitor->setPrinterJobReporting(true);
    monitor->msgListenerCtrlRefresh(nullptr);
    ASSERT_TRUE(monitor->mgmtMsgListening());
    ASSERT_TRUE(eventually([&] { return monitor->msgsFromPtr() != nullptr; }));
    printer.push(test::snyReportAlert("None", "1", "A (4.0)", "Code 39"));
    // The history entry proves that the report reached the monitor. Without this wait, zero
    // deliveries could just mean that it was still on its way.
    ASSERT_TRUE(eventually([&] { return monitor->mgmtFilteredMsgs().size() == 1; }));
    EXPECT_EQ(got.size(), 0u);
}

TEST_F(MonitorTest, SnyCleanupWaitsForTheListenerAndNoCallbackRunsAfterwards) {
    std::atomic<int> calls{0};
    std::atomic<bool> inCallback{false};
    auto monitor = std::make_shared<SnyMonitor>(link);
    // The test keeps its own share of the signal, so it can see afterwards that the cleanup
    // requested cancellation.
    auto stop = std::make_shared<StopSignal>();
    monitor->setListenerCTS(stop);
    monitor->setCallbackForSnyReport([&](const SnyReport&) {
        // Raised for about 100 ms, which gives the test time to start the cleanup in the middle of
        // a delivery. The call is counted before the flag drops, so a lowered flag means a counted
        // call.
        inCallback = true;
        std::this_thread::sleep_for(100ms);
        ++calls;
        inCallback = false;
    });
    monitor->SetSnyReportListening(true);
    ASSERT_TRUE(eventually([&] { return monitor->msgsFromPtr() != nullptr; }));
    printer.push(test::snyReportAlert("None", "1", "A (4.0)", "Code 39"));
    printer.push(test::snyReportAlert("None", "2", "A (4.0)", "Code 39"));
    ASSERT_TRUE(eventually([&] { return inCallback.load(); }));

    monitor->cleanupResources();  // while a callback runs
    EXPECT_FALSE(inCallback.load());
    EXPECT_TRUE(log.contains("==> SNY Report Listener Exit"));
    EXPECT_TRUE(stop->isCancellationRequested());
    // May be 1 or 2, depending on whether the second report was still delivered before the
    // listener ended. What matters is that the number no longer changes.
    const int after = calls.load();
    EXPECT_GE(after, 1);
    printer.push(test::snyReportAlert("None", "3", "A (4.0)", "Code 39"));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(calls.load(), after);
    monitor.reset();  // destruction runs the cleanup again: nothing left to do
    EXPECT_EQ(calls.load(), after);
}

// The application lets go of the monitor from its own callback: the monitor goes on the listener
// thread, which must not wait for itself, and nothing is delivered afterwards.
TEST_F(MonitorTest, MonitorReleasedFromItsOwnCallback) {
    std::atomic<int> calls{0};
    auto holder = std::make_shared<SnyMonitor>(link);
    // Lets the test see the monitor's destruction without keeping it alive.
    std::weak_ptr<SnyMonitor> watch = holder;
    std::mutex holderMutex;
    holder->setCallbackForSnyReport([&](const SnyReport&) {
        ++calls;
        std::lock_guard lock(holderMutex);
        holder.reset();
    });
    holder->SetSnyReportListening(true);
    ASSERT_TRUE(eventually([&] { return holder->msgsFromPtr() != nullptr; }));
    // From this push on the callback may reset holder at any moment, so the test no longer touches
    // it and follows the monitor through watch.
    printer.push(test::snyReportAlert("None", "1", "A (4.0)", "Code 39"));
    // A second report has to be under way, or the final count of 1 would not show that delivery
    // stopped.
    printer.push(test::snyReportAlert("None", "2", "A (4.0)", "Code 39"));
    ASSERT_TRUE(eventually([&] { return watch.expired(); }));
    EXPECT_TRUE(eventually([&] { return log.contains("==> SNY Report Listener Exit"); }));
    EXPECT_TRUE(log.contains("JsonMsgTransceiverTask: Stopped"));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(calls.load(), 1);
}

// --- Teardown on a shared transport ---

// Two monitors share one registry connection; one of them is torn down while alerts keep
// coming. The other keeps receiving its alerts; the transceiver stops with the last user.
TEST(SharedTransport, TwoMonitorsKeepReceivingWhileOneIsTornDown) {
    // Runs the scenario twice with the roles swapped, so each kind of monitor is once the one torn
    // down and once the survivor.
    for (const bool tearDownRfid : {true, false}) {
        SCOPED_TRACE(tearDownRfid ? "RFID monitor torn down" : "verification monitor torn down");
        LogCapture log;
        FastClock fast{test::kSimulatorClockSpeed};
        PrinterSimulator printer;
        test::answerAlertSubscriptions(printer);
        auto registry = JsonCommController::sharedInstance();
        Received<RfidReport> rfidGot;
        Received<SnyReport> snyGot;
        auto rfid = std::make_shared<RfidMonitor>(printer.address());
        auto sny = std::make_shared<SnyMonitor>(printer.address());
        // Keeps the transport object alive for the stop() at the end. This reference is not a
        // registry user: the count below is 2, one for each monitor.
        auto comm = rfid->mgmtComm();
        EXPECT_EQ(sny->mgmtComm(), comm);
        EXPECT_EQ(registry->userCountForCommDescriptor(printer.address()), 2);
        rfid->setCallbackForRfidReport(rfidGot.callback());
        sny->setCallbackForSnyReport(snyGot.callback());
        rfid->SetRfidReportListening(true);
        sny->SetSnyReportListening(true);
        // Both listeners must be in place before the stream starts, because an alert missed early
        // on would make the exact count of 40 unreachable.
        ASSERT_TRUE(eventually([&] { return rfid->msgsFromPtr() && sny->msgsFromPtr(); }));

        std::vector<std::string> frames;
        // Alternates the kinds, R0, S0, R1, S1 and so on: 80 frames, 40 for each monitor, so both
        // are being served when one of them goes.
        for (int i = 0; i < 40; ++i) {
            frames.push_back(test::rfidReportAlert("Single", "R" + std::to_string(i), "EPC", "Write"));
            frames.push_back(test::snyReportAlert("None", "S" + std::to_string(i), "A (4.0)", "QR"));
        }
        test::AlertSchedule schedule(printer, frames, 5ms);
        ASSERT_TRUE(eventually([&] { return rfidGot.size() >= 3 && snyGot.size() >= 3; }));

        std::size_t survivorBefore = 0;
        if (tearDownRfid) {
            // This monitor goes by dropping its reference alone, while the other branch cleans up
            // explicitly first, so both ways of teardown are covered.
            rfid.reset();
            survivorBefore = snyGot.size();
        } else {
            sny->cleanupResources();
            sny.reset();
            survivorBefore = rfidGot.size();
        }
        // A delivering thread may hold the torn-down monitor until its callback returns.
        EXPECT_TRUE(eventually([&] { return registry->userCountForCommDescriptor(printer.address()) == 1; }));
        // Read only after the user count has fallen to 1, so a callback still running during the
        // teardown is included. Read earlier, one last delivery would break the equality checked
        // below.
        const std::size_t goneCount = tearDownRfid ? rfidGot.size() : snyGot.size();

        schedule.wait();
        // The survivor gets every one of its 40 alerts, including those after the teardown.
        if (tearDownRfid) {
            EXPECT_TRUE(eventually([&] { return snyGot.size() == 40; }, 10000ms)) << snyGot.size();
            // Had delivery stopped at the teardown, the total would have stayed at survivorBefore.
            EXPECT_GT(snyGot.size(), survivorBefore);
            EXPECT_EQ(rfidGot.size(), goneCount);
        } else {
            EXPECT_TRUE(eventually([&] { return rfidGot.size() == 40; }, 10000ms)) << rfidGot.size();
            EXPECT_GT(rfidGot.size(), survivorBefore);
            EXPECT_EQ(snyGot.size(), goneCount);
        }

        rfid.reset();
        sny.reset();
        EXPECT_TRUE(eventually([&] { return registry->userCountForCommDescriptor(printer.address()) == 0; }));
        EXPECT_TRUE(printer.waitForOpenConnections(printer.managementPort(), 0, 5s));
        comm->stop();  // waits for the transceiver, told to stop by the release
    }
}

// On a caller's transport a monitor's teardown leaves the transceiver running, for another
// listener there and for the monitors that come later: each kind in turn hears its alert. The
// transport's owner ends the thread by dropping the transport.
TEST_F(MonitorTest, ACallersTransportKeepsItsTransceiverForTheMonitorsThatComeLater) {
    auto comm = std::make_shared<JsonComm>(link, CommType::TCP_COMM);
    // A second listener on the same transport, present for the whole life of the first monitor.
    auto other = comm->listenerChannelGetNewWithCapacity(10, JsonComm::UNSOLICITED, std::nullopt);
    {
        auto first = std::make_shared<RfidMonitor>(comm);
        first->SetRfidReportListening(true);
        ASSERT_TRUE(first->rfidReportListening());
    }
    // With this channel gone, the next monitor is the transport's only listener, so its cleanup
    // leaves none behind and the transceiver must still run on.
    comm->listenerChannelDisconnect(other);
    {
        auto second = std::make_shared<SnyMonitor>(comm);
        second->SetSnyReportListening(true);
        ASSERT_TRUE(second->snyReportListening());
        second->cleanupResources();
    }
    struct Kind {
        const char* name;
        std::function<bool(PrinterSimulator&)> listenAndHear;  // subscribes, pushes, waits
    };
    const std::vector<Kind> kinds = {
        {"RfidMonitor",
         [&](PrinterSimulator& p) {
             Received<RfidReport> got;
             auto monitor = std::make_shared<RfidMonitor>(comm);
             monitor->setCallbackForRfidReport(got.callback());
             monitor->SetRfidReportListening(true);
             p.push(test::rfidReportAlert("Single", "E200", "EPC", "Write"));
             // A refused subscription ends the expression at once, without waiting for an alert
             // that will not come.
             return monitor->rfidReportListening() && eventually([&] { return got.size() == 1; });
         }},
        {"SnyMonitor",
         [&](PrinterSimulator& p) {
             Received<SnyReport> got;
             auto monitor = std::make_shared<SnyMonitor>(comm);
             monitor->setCallbackForSnyReport(got.callback());
             monitor->SetSnyReportListening(true);
             p.push(test::snyReportAlert("None", "S1", "A (4.0)", "QR"));
             return monitor->snyReportListening() && eventually([&] { return got.size() == 1; });
         }},
        {"PrinterMonitor",
         [&](PrinterSimulator& p) {
             Received<std::vector<std::string>> got;
             auto monitor = std::make_shared<PrinterMonitor>(comm);
             monitor->SetAlertStatusCallback(got.callback());
             monitor->SetAlertStatusListening(true);
             p.push(test::faultAlert(2001));
             // Stored before the switch off below, after which alertStatusListening() would no
             // longer tell how the subscription went.
             const bool heard = monitor->alertStatusListening() && eventually([&] { return got.size() == 1; });
             monitor->SetAlertStatusListening(false);
             return heard;
         }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        EXPECT_TRUE(kind.listenAndHear(printer));
    }
    // Five monitors have come and gone by now, the two above and one of each kind, all served by a
    // single thread start.
    EXPECT_EQ(log.count("JsonMsgTransceiverTask: Started"), 1u);
    EXPECT_FALSE(log.mentions("MsgFrameSplitterAsync stopped"));
    EXPECT_FALSE(comm->disposed());  // a caller's transport is not disposed
    // Once the monitors are gone (a listener may hold its monitor until its callback returns),
    // dropping the transport ends its thread.
    ASSERT_TRUE(eventually([&] { return comm.use_count() == 1; }));
    // This is the last reference, since the lambdas in kinds capture comm by reference and add
    // nothing to the count. The transport is therefore destroyed within this call, and the next
    // check needs no polling.
    comm.reset();
    EXPECT_EQ(log.count("MsgFrameSplitterAsync stopped"), 1u);  // waited for
}

// A monitor over its own link stops the transceiver of the transport it made, and waits for it.
TEST_F(MonitorTest, OwnTransportStopsWithTheMonitor) {
    {
        // The inner block ends the monitor's life before the checks below, which read the log
        // without polling and so need the teardown to have finished.
        auto monitor = std::make_shared<RfidMonitor>(link);
        EXPECT_EQ(monitor->ptrComm(), link);
        monitor->SetRfidReportListening(true);
        EXPECT_TRUE(log.mentions("JsonMsgTransceiverTask: Started"));
    }
    EXPECT_TRUE(log.contains("Deallocating RfidMonitor"));
    EXPECT_TRUE(log.contains("JsonMsgTransceiverTask: Stopped"));  // waited for
}

}  // namespace
}  // namespace tarnkit
