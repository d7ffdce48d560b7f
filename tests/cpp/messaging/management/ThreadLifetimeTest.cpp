// The library's threads end with the objects that own them: when the last reference to a
// connection, transport or monitor goes, its threads have ended by the time the release returns.
// The log lines of the thread under test are slowed down while the owner goes (SlowLibraryLines),
// so a thread that nobody waits for is still running when the release returns, on any machine.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tarnkit/connections/bluetooth/BtComm.h"
#include "tarnkit/connections/link/TcpComm.h"
#include "tarnkit/connections/usb/UsbComm.h"
#include "tarnkit/messaging/alerts/PrinterMonitor.h"
#include "tarnkit/messaging/management/JsonMessenger.h"
#include "tarnkit/messaging/management/RfidMonitor.h"
#include "tarnkit/messaging/management/SnyMonitor.h"
#include "tarnkit/messaging/transport/JsonCommController.h"
#include "tests/support/Eventually.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ThreadCount.h"
#include "tests/support/btusb/FakeBtBackend.h"
#include "tests/support/btusb/FakeUsbBackend.h"
#include "tests/support/simulator/AlertSchedule.h"
#include "tests/support/simulator/PrinterSimulator.h"
#include "tests/support/simulator/ReportAlerts.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::liveLibraryThreads;
using test::PrinterSimulator;
using Names = std::vector<std::string>;

bool running(const std::string& name) {
    for (const auto& n : liveLibraryThreads()) {
        if (n == name) return true;
    }
    return false;
}

class ThreadLifetime : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(liveLibraryThreads(), Names{});
        test::answerAlertSubscriptions(printer);
    }

    std::shared_ptr<TcpComm> openLink() {
        auto link = TcpComm::withIPAddress(printer.address(), printer.managementPort());
        link->open();
        EXPECT_TRUE(printer.waitForOpenConnections(printer.managementPort(), 1, 5s));
        return link;
    }

    test::FastClock fast{test::kSimulatorClockSpeed};
    test::SlowLibraryLines slow;
    PrinterSimulator printer;
};

TEST_F(ThreadLifetime, TheLastReleaseOfAConnectionEndsItsTransceiver) {
    JsonCommController registry;
    auto comm = registry.createMgmtCommWithCommDescriptor(printer.address());
    comm->start();
    ASSERT_TRUE(eventually([] { return running("tarnkit-rx"); }));
    registry.createMgmtCommWithCommDescriptor(printer.address());

    slow.arm("tarnkit-rx");
    registry.releaseMgmtCommWithCommDescriptor(printer.address());
    EXPECT_TRUE(running("tarnkit-rx"));  // one user is left
    registry.releaseMgmtCommWithCommDescriptor(printer.address());
    // Gone, although this test still holds the (disposed) transport.
    EXPECT_EQ(liveLibraryThreads(), Names{});
    EXPECT_TRUE(comm->disposed());
}

// The last release waits for the transceiver outside the registry's lock: a log sink on the
// transceiver that reads the registry meanwhile does not hold up either of them.
TEST_F(ThreadLifetime, TheLastReleaseWaitsForTheTransceiverOutsideTheRegistryLock) {
    // Left alive when the release hangs: the threads stuck in it still use it.
    auto* registry = new JsonCommController;
    auto comm = registry->createMgmtCommWithCommDescriptor(printer.address());
    comm->start();
    ASSERT_TRUE(eventually([] { return running("tarnkit-rx"); }));
    log::Sink previous = log::setSink([registry](std::string_view) {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        if (std::string_view(name) == "tarnkit-rx") registry->connectionCount();
    });
    auto done = std::make_shared<std::promise<void>>();
    auto released = done->get_future();
    std::thread releaser([registry, done, descriptor = printer.address()] {
        registry->releaseMgmtCommWithCommDescriptor(descriptor);
        done->set_value();
    });
    if (released.wait_for(10s) != std::future_status::ready) {
        releaser.detach();
        new std::shared_ptr<JsonComm>(std::move(comm));  // its destructor would wait too
        FAIL() << "the release and the transceiver wait for each other";
    }
    releaser.join();
    log::setSink(std::move(previous));
    EXPECT_EQ(liveLibraryThreads(), Names{});
    delete registry;
}

TEST_F(ThreadLifetime, DroppingATransportEndsItsTransceiver) {
    auto link = openLink();
    // Started either way; no stop, no dispose: the last reference is all that goes.
    for (bool viaStart : {true, false}) {
        // A thread left over from the round before must not pass for this round's.
        ASSERT_TRUE(eventually([] { return liveLibraryThreads().empty(); }));
        auto comm = std::make_shared<JsonComm>(link, CommType::TCP_COMM);
        if (viaStart) {
            comm->start();
        } else {
            comm->jsonMsgTransceiverTask();
            comm->jsonMsgTransceiverTask();  // a transport's thread runs once
        }
        ASSERT_TRUE(eventually([] { return running("tarnkit-rx"); }));
        slow.arm("tarnkit-rx");
        comm.reset();
        EXPECT_EQ(liveLibraryThreads(), Names{}) << (viaStart ? "start" : "jsonMsgTransceiverTask");
        slow.disarm();
    }
    link->close();
}

// Builds a monitor of one kind, switches it on and waits until an alert has reached its callback.
struct MonitorKind {
    const char* name;
    std::function<std::shared_ptr<AlertMonitor>(PrinterSimulator&, std::shared_ptr<TcpComm>,
                                                std::shared_ptr<std::atomic<int>>)>
        make;
};

std::vector<MonitorKind> monitorKinds() {
    return {
        {"PrinterMonitor",
         [](PrinterSimulator& printer, std::shared_ptr<TcpComm> link, std::shared_ptr<std::atomic<int>> seen) {
             auto m = link ? std::make_shared<PrinterMonitor>(link) : std::make_shared<PrinterMonitor>(printer.address());
             m->SetDisplayStatusCallback([seen](const std::vector<std::string>&) { ++*seen; });
             m->SetDisplayStatusListening(true);
             printer.push(test::displayAlert("READY", std::nullopt));
             return std::static_pointer_cast<AlertMonitor>(m);
         }},
        {"RfidMonitor",
         [](PrinterSimulator& printer, std::shared_ptr<TcpComm> link, std::shared_ptr<std::atomic<int>> seen) {
             auto m = link ? std::make_shared<RfidMonitor>(link) : std::make_shared<RfidMonitor>(printer.address());
             m->setCallbackForRfidReport([seen](const RfidReport&) { ++*seen; });
             m->SetRfidReportListening(true);
             printer.push(test::rfidReportAlert("Single", "E200", "EPC", "Write"));
             return std::static_pointer_cast<AlertMonitor>(m);
         }},
        {"SnyMonitor",
         [](PrinterSimulator& printer, std::shared_ptr<TcpComm> link, std::shared_ptr<std::atomic<int>> seen) {
             auto m = link ? std::make_shared<SnyMonitor>(link) : std::make_shared<SnyMonitor>(printer.address());
             m->setCallbackForSnyReport([seen](const SnyReport&) { ++*seen; });
             m->SetSnyReportListening(true);
             printer.push(test::snyReportAlert("0", "12345", "A", "QR"));
             return std::static_pointer_cast<AlertMonitor>(m);
         }},
    };
}

TEST_F(ThreadLifetime, DroppingAListeningMonitorEndsItsThreads) {
    for (const auto& kind : monitorKinds()) {
        // Over the registry's connection for the printer, and over the caller's link; the
        // monitor's listener slowed, or the transport's transceiver.
        for (bool overLink : {false, true}) {
            for (const char* slowed : {"tarnkit-listen", "tarnkit-rx"}) {
                SCOPED_TRACE(std::string(kind.name) + (overLink ? " over a link, " : " over a descriptor, ") +
                             slowed + " slowed");
                auto link = overLink ? openLink() : nullptr;
                auto seen = std::make_shared<std::atomic<int>>(0);
                auto monitor = kind.make(printer, link, seen);
                // Its listener has handed the alert over and let go of the monitor again: the drop
                // below is the last reference.
                ASSERT_TRUE(eventually([&] { return *seen >= 1 && monitor.use_count() == 1; }));
                EXPECT_TRUE(running("tarnkit-listen"));
                EXPECT_TRUE(running("tarnkit-rx"));

                slow.arm(slowed);
                monitor.reset();
                EXPECT_EQ(liveLibraryThreads(), Names{});
                slow.disarm();
                EXPECT_EQ(JsonCommController::sharedInstance()->connectionCount(), 0);
                if (link) link->close();
            }
        }
    }
}

// The last reference goes inside the monitor's own callback, on its listener: that thread must
// not wait for itself. It gives the registry's connection back (whose transceiver it waits for)
// and ends at once.
TEST_F(ThreadLifetime, AMonitorDroppedByItsOwnCallback) {
    auto holder = std::make_shared<std::shared_ptr<PrinterMonitor>>(std::make_shared<PrinterMonitor>(printer.address()));
    std::weak_ptr<PrinterMonitor> watched = *holder;
    (*holder)->SetDisplayStatusCallback([holder](const std::vector<std::string>&) { holder->reset(); });
    (*holder)->SetDisplayStatusListening(true);
    printer.push(test::displayAlert("READY", std::nullopt));
    ASSERT_TRUE(eventually([&] { return watched.expired(); }));
    EXPECT_TRUE(eventually([] { return liveLibraryThreads().empty(); }));
    EXPECT_EQ(JsonCommController::sharedInstance()->connectionCount(), 0);
}

// The printer drops the link just as the last user goes: the transceiver retires the lost link
// while the release waits for it; neither waits on a lock the other holds.
TEST_F(ThreadLifetime, ThePrinterDropsTheLinkWhileTheLastUserGoes) {
    for (int round = 0; round < 5; ++round) {
        auto seen = std::make_shared<std::atomic<int>>(0);
        auto monitor = monitorKinds()[0].make(printer, nullptr, seen);
        ASSERT_TRUE(eventually([&] { return *seen >= 1 && monitor.use_count() == 1; }));
        std::thread dropper([&] { printer.dropConnections(); });
        monitor.reset();
        dropper.join();
        EXPECT_EQ(liveLibraryThreads(), Names{});
        EXPECT_EQ(JsonCommController::sharedInstance()->connectionCount(), 0);
    }
}

// A log sink that drops the last reference to an object on the object's own thread: at the
// first line the named thread writes, it waits until the test hands the reference over, then
// drops it there.
class DroppedOnItsOwnThread {
public:
    explicit DroppedOnItsOwnThread(std::string threadName) : state_(std::make_shared<State>()) {
        state_->threadName = std::move(threadName);
        previous_ = log::setSink([state = state_](std::string_view) {
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            if (state->threadName != name) return;
            std::shared_ptr<void> owner;
            {
                std::unique_lock lock(state->mutex);
                state->handed.wait(lock, [&] { return state->owner || state->done; });
                owner = std::move(state->owner);
                state->done = true;
            }
            owner.reset();  // the destructor runs here
        });
    }
    ~DroppedOnItsOwnThread() {
        {
            std::lock_guard lock(state_->mutex);
            state_->done = true;
        }
        state_->handed.notify_all();
        log::setSink(std::move(previous_));
    }
    DroppedOnItsOwnThread(const DroppedOnItsOwnThread&) = delete;
    DroppedOnItsOwnThread& operator=(const DroppedOnItsOwnThread&) = delete;

    void handOver(std::shared_ptr<void> owner) {
        {
            std::lock_guard lock(state_->mutex);
            state_->owner = std::move(owner);
        }
        state_->handed.notify_all();
    }

private:
    struct State {
        std::string threadName;
        std::mutex mutex;
        std::condition_variable handed;
        std::shared_ptr<void> owner;
        bool done = false;
    };
    std::shared_ptr<State> state_;
    log::Sink previous_;
};

// A link reports its stream events to the log under no lock of its own: a sink that waits for
// another thread closing the same link does not wait for ever.
TEST_F(ThreadLifetime, ASinkMayWaitForAThreadThatClosesItsLink) {
    auto link = TcpComm::withIPAddress(printer.address(), printer.managementPort());
    std::atomic<int> reports{0};
    std::atomic<bool> closedInTime{false};
    log::Sink previous = log::setSink([&](std::string_view line) {
        if (line != "Stream opened successfully." || reports++ > 0) return;
        auto done = std::make_shared<std::promise<void>>();
        auto closed = done->get_future();
        // Detached: held up by this sink, it could only end after the sink returns.
        std::thread([link, done] {
            link->close();
            done->set_value();
        }).detach();
        closedInTime = closed.wait_for(10s) == std::future_status::ready;
    });
    auto in = link->inputStream();
    link->open();
    // The opening is reported by the first stream operation that sees it.
    eventually([&] {
        in->hasBytesAvailable();
        return reports.load() > 0;
    });
    log::setSink(std::move(previous));
    ASSERT_GE(reports.load(), 1);
    EXPECT_TRUE(closedInTime.load());
}

// A Bluetooth backend that writes a line while its service query runs.
struct BackendLoggingItsQuery : test::FakeBtBackend {
    int serviceQuery(const BtPairedDevice& device, std::vector<BtServiceRecord>& found) override {
        log::line("querying");
        return FakeBtBackend::serviceQuery(device, found);
    }
};

// The thread cannot wait for itself: it ends without being waited for, running on over what it
// holds (under AddressSanitizer, nothing it touches afterwards has gone).
TEST_F(ThreadLifetime, AnObjectDroppedOnItsOwnThreadEndsThatThread) {
    auto link = openLink();
    const std::vector<std::tuple<const char*, const char*, std::function<std::shared_ptr<void>()>>> cases = {
        {"transport", "tarnkit-rx",
         [&] {
             auto comm = std::make_shared<JsonComm>(link, CommType::TCP_COMM);
             comm->start();
             return comm;
         }},
        {"Bluetooth link, reporting its query", "tarnkit-sdp",
         [] {
             auto bt = std::make_shared<test::FakeBtBackend>();
             bt->records = {{1, "Serial Port"}, {3, "OBEX"}};
             return std::make_shared<BtComm>("00:11:22:AA:BB:CC", bt);
         }},
        // Only the link holds the backend, which is still inside its query.
        {"Bluetooth link, in the backend's query", "tarnkit-sdp",
         [] {
             auto bt = std::make_shared<BackendLoggingItsQuery>();
             bt->records = {{1, "Serial Port"}};
             return std::make_shared<BtComm>("00:11:22:AA:BB:CC", bt);
         }},
        // Not opened: every pass of the read loop reports a failed read. A block of its own (the
        // weak reference below would keep make_shared's), so a touch after the destructor shows.
        {"USB link, in its read loop", "tarnkit-usb",
         [] {
             std::shared_ptr<UsbComm> usb(new UsbComm("4660", "5", std::make_shared<test::FakeUsbBackend>()));
             usb->asyncListenRead();
             return usb;
         }},
    };
    for (const auto& [label, thread, make] : cases) {
        SCOPED_TRACE(label);
        DroppedOnItsOwnThread drop(thread);
        std::weak_ptr<void> watched;
        {
            auto owner = make();
            watched = owner;
            drop.handOver(std::move(owner));
        }
        EXPECT_TRUE(eventually([&] { return watched.expired(); }));
        EXPECT_TRUE(eventually([] { return liveLibraryThreads().empty(); }));
    }
    link->close();
}

// Holds one thread at the n-th line it writes to the log, until resumed.
class PauseAtLine {
public:
    explicit PauseAtLine(int n) : state_(std::make_shared<State>()) {
        state_->pauseAt = n;
        previous_ = log::setSink([state = state_](std::string_view) {
            std::unique_lock lock(state->mutex);
            if (state->thread != std::this_thread::get_id() || state->written++ != state->pauseAt) return;
            state->paused = true;
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->resumed; });
        });
    }
    ~PauseAtLine() {
        resume();
        log::setSink(std::move(previous_));
    }
    PauseAtLine(const PauseAtLine&) = delete;
    PauseAtLine& operator=(const PauseAtLine&) = delete;

    // Called on the thread to hold.
    void watchThisThread() {
        std::lock_guard lock(state_->mutex);
        state_->thread = std::this_thread::get_id();
    }
    // True once the thread is held; false when it ended (`done` set) without reaching the line.
    bool waitUntilPaused(const std::atomic<bool>& done) {
        std::unique_lock lock(state_->mutex);
        while (!state_->paused && !done.load()) state_->changed.wait_for(lock, 5ms);
        return state_->paused;
    }
    void resume() {
        std::lock_guard lock(state_->mutex);
        state_->resumed = true;
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::thread::id thread;
        int pauseAt = 0;
        int written = 0;
        bool paused = false;
        bool resumed = false;
    };
    std::shared_ptr<State> state_;
    log::Sink previous_;
};

// The last monitor of a printer goes while another one joins its connection: the new one keeps
// receiving alerts. The teardown is held at each line it writes in turn, and the new monitor
// joins there.
TEST_F(ThreadLifetime, AMonitorJoiningWhileTheLastOneGoesKeepsAConnectionThatReads) {
    const auto kinds = monitorKinds();
    const auto& rfid = kinds[1];
    for (int line = 0;; ++line) {
        SCOPED_TRACE("held at line " + std::to_string(line) + " of the teardown");
        auto seenByLast = std::make_shared<std::atomic<int>>(0);
        auto last = rfid.make(printer, nullptr, seenByLast);
        ASSERT_TRUE(eventually([&] { return *seenByLast >= 1; }));

        PauseAtLine pause(line);
        std::atomic<bool> gone{false};
        std::thread teardown([&] {
            pause.watchThisThread();
            last.reset();
            gone = true;
        });
        const bool held = pause.waitUntilPaused(gone);
        // Joins on a thread of its own: a teardown held under a lock the join needs must not
        // hold up the test; it is resumed then, and the join completes afterwards.
        auto seenByNew = std::make_shared<std::atomic<int>>(0);
        std::shared_ptr<AlertMonitor> joined;
        std::atomic<bool> joinedDone{false};
        std::thread joiner([&] {
            auto monitor = std::make_shared<RfidMonitor>(printer.address());
            monitor->setCallbackForRfidReport([seenByNew](const RfidReport&) { ++*seenByNew; });
            monitor->SetRfidReportListening(true);
            joined = monitor;
            joinedDone = true;
        });
        eventually([&] { return joinedDone.load(); }, 2s);
        pause.resume();
        teardown.join();
        joiner.join();

        printer.push(test::rfidReportAlert("Single", "E200", "EPC", "Write"));
        EXPECT_TRUE(eventually([&] { return *seenByNew >= 1 && joined.use_count() == 1; }));
        joined.reset();
        EXPECT_EQ(JsonCommController::sharedInstance()->connectionCount(), 0);
        if (!held) break;  // the teardown wrote fewer lines: every line has been tried
    }
}

TEST_F(ThreadLifetime, AMessengerWaitEndsWithTheCall) {
    printer.onAny([](const test::Request& r) { return std::vector{test::send(test::replyTo(r, "Success"))}; });
    auto link = openLink();
    {
        JsonMessenger messenger(link, CommType::TCP_COMM, 10, false);
        EXPECT_TRUE(messenger.sendMsgAndWaitForResponseWithCommand("Sys.Info", "{}", 5).has_value());
        EXPECT_EQ(liveLibraryThreads(), Names{});
    }
    link->close();
}

}  // namespace
}  // namespace tarnkit
