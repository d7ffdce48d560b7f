// A log sink runs under no lock of the library: at a line that an object writes, the sink may call
// back into that object (or drop it, where the line is written on a thread the object's owner
// does not need afterwards). One row per line that was once written under a lock (the call back
// then waited for that lock, or for a thread that waited for it) or on a thread that the call
// back needs (a connection's receiving thread). The wait for a row is bounded,
// so a row that hangs fails instead of holding up the suite; its threads are left behind.
//
// A row names the line and what the sink does there. To add one, give its scenario: the line (and
// the thread that writes it, where others write it too), what makes the object write it, and the
// call back. The libusb backend's rows run in usb_umockdev_tests, where libusb has a bus.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tarnkit/connections/bluetooth/BtComm.h"
#include "tarnkit/connections/link/TcpComm.h"
#include "tarnkit/connections/ping/PrinterUtil.h"
#include "tarnkit/connections/usb/UsbComm.h"
#include "tarnkit/connections/usb/UsbSettings.h"
#include "tarnkit/messaging/alerts/PrinterMonitor.h"
#include "tarnkit/messaging/management/JsonMessenger.h"
#include "tarnkit/messaging/transport/JsonCommController.h"
#include "tarnkit/messaging/transport/JsonConnection.h"
#include "tarnkit/messaging/transport/SettingsReadWrite.h"
#include "tarnkit/support/Log.h"
#include "tests/cpp/lifetime/SinkCallBack.h"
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

// Generous: a row that works takes a fraction of a second; one that deadlocks never ends.
constexpr auto kRowBound = 20s;
constexpr std::uint16_t kUsbVendor = 4660;

bool libraryThreadRunning(const std::string& name) {
    for (const auto& n : test::liveLibraryThreads()) {
        if (n == name) return true;
    }
    return false;
}

// What one row needs besides its object: a printer on loopback that answers subscriptions, a USB
// bus and a Bluetooth adapter in memory.
struct Bench {
    Bench() {
        test::answerAlertSubscriptions(printer);
        setAcceptedVendorIds({kUsbVendor});
    }
    ~Bench() { setAcceptedVendorIds(previousVendors); }

    std::shared_ptr<TcpComm> openLink() {
        auto link = TcpComm::withIPAddress(printer.address(), printer.managementPort());
        link->open();
        EXPECT_TRUE(printer.waitForOpenConnections(printer.managementPort(), 1, 5s));
        return link;
    }

    // A USB link opened on the bus's one printer interface.
    std::shared_ptr<UsbComm> openUsbLink() {
        auto device = test::FakeUsbBackend::printer("1-2", kUsbVendor, 5);
        device.interfaces[0]->completionDelay = 5ms;  // from the fake's own thread, as a bus does
        usbBus->plug(device);
        auto link = std::make_shared<UsbComm>("4660", "5", usbBus);
        link->open();
        EXPECT_TRUE(link->isConnected());
        return link;
    }

    std::vector<std::uint16_t> previousVendors = acceptedVendorIds();
    test::FastClock fast{test::kSimulatorClockSpeed};
    test::PrinterSimulator printer;
    std::shared_ptr<test::FakeUsbBackend> usbBus = std::make_shared<test::FakeUsbBackend>();
    std::shared_ptr<test::FakeBtBackend> btAdapter = std::make_shared<test::FakeBtBackend>();
};

using Scenario = test::SinkCallBack;

struct Row {
    const char* name;
    std::function<Scenario(Bench&)> make;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// A monitor of the bench's printer, listening to display alerts. Not made by make_shared: its
// memory goes with it, so that AddressSanitizer sees a use after a sink dropped it.
std::shared_ptr<PrinterMonitor> listeningMonitor(Bench& bench) {
    std::shared_ptr<PrinterMonitor> monitor(new PrinterMonitor(bench.printer.address()));
    monitor->SetDisplayStatusListening(true);
    EXPECT_TRUE(monitor->mgmtMsgListening());
    return monitor;
}

const Bytes kPayload = {'{', '}'};
const std::string kSettingsRead =
    "{\"Command\": \"Cfg.Item\", \"From\": \"77\", \"TrackNo\": \"init\", \"Content\": {\"Speed\": \"\"}}";

// A request on a connection of its own, and a sink that waits at one of its lines for another
// request on that connection, made on another thread.
Scenario requestWaitingForAnother(Bench& bench, const std::string& line) {
    auto comm = std::make_shared<JsonComm>(bench.openLink(), CommType::TCP_COMM);
    auto request = [comm] { comm->sendAndWaitForResponse(kSettingsRead, 3000); };
    return Scenario{line, "", request, [request] { std::async(std::launch::async, request).wait(); }};
}

std::vector<Row> rows() {
    return {
        {"MonitorSwitchedOnAsksWhetherItListens",
         [](Bench& bench) {
             auto monitor = std::make_shared<PrinterMonitor>(bench.printer.address());
             return Scenario{"Printer Monitor Listener Enabled", "",
                             [monitor] { monitor->SetDisplayStatusListening(true); },
                             [monitor] { monitor->mgmtMsgListening(); }};
         }},
        {"MonitorSwitchedOffAsksWhetherItListens",
         [](Bench& bench) {
             auto monitor = listeningMonitor(bench);
             return Scenario{"Printer Monitor Listener Disabled", "",
                             [monitor] { monitor->SetDisplayStatusListening(false); },
                             [monitor] { monitor->mgmtMsgListening(); }};
         }},
        // The switch's caller holds the monitor only through the reference the sink drops.
        {"MonitorSwitchedOnIsDropped",
         [](Bench& bench) {
             auto holder = std::make_shared<std::shared_ptr<PrinterMonitor>>(
                 new PrinterMonitor(bench.printer.address()));
             auto* monitor = holder->get();
             return Scenario{"Printer Monitor Listener Enabled", "",
                             [monitor] { monitor->SetDisplayStatusListening(true); },
                             [holder] { holder->reset(); }};
         }},
        {"MonitorSwitchedOffIsDropped",
         [](Bench& bench) {
             auto holder = std::make_shared<std::shared_ptr<PrinterMonitor>>(listeningMonitor(bench));
             auto* monitor = holder->get();
             return Scenario{"Printer Monitor Listener Disabled", "",
                             [monitor] { monitor->SetDisplayStatusListening(false); },
                             [holder] { holder->reset(); }};
         }},
        // The transport replaced goes with its thread, whose last line asks the monitor.
        {"MonitorsReplacedTransportAsksTheMonitor",
         [](Bench& bench) {
             auto link = bench.openLink();
             auto first = std::make_shared<JsonComm>(link, CommType::TCP_COMM);
             auto monitor = std::make_shared<PrinterMonitor>(first);
             first->start();
             EXPECT_TRUE(eventually([] { return libraryThreadRunning("tarnkit-rx"); }));
             first.reset();  // the monitor holds the last reference
             auto second = std::make_shared<JsonComm>(link, CommType::TCP_COMM);
             return Scenario{"JsonMsgTransceiverTask: Stopped", "tarnkit-rx",
                             [monitor, second] { monitor->setMgmtComm(second); },
                             [monitor] { monitor->mgmtMsgListening(); }};
         }},
        {"RegistryRefusesADescriptorAndIsAskedForItsConnections",
         [](Bench&) {
             auto registry = std::make_shared<JsonCommController>();
             return Scenario{"Invalid descriptor format: printer:99999", "",
                             [registry] {
                                 registry->createMgmtCommWithCommDescriptor("printer:99999");
                                 registry->releaseMgmtCommWithCommDescriptor("printer:99999");
                             },
                             [registry] { registry->connectionCount(); }};
         }},
        // The connections replaced go with their transports' threads.
        {"RegistrysReplacedConnectionAsksTheRegistry",
         [](Bench& bench) {
             auto registry = std::make_shared<JsonCommController>();
             registry->createMgmtCommWithCommDescriptor(bench.printer.address())->start();
             EXPECT_TRUE(eventually([] { return libraryThreadRunning("tarnkit-rx"); }));
             return Scenario{"JsonMsgTransceiverTask: Stopped", "tarnkit-rx",
                             [registry] { registry->setActiveComms({}); },
                             [registry] { registry->connectionCount(); }};
         }},
        // A broadcast address: the kernel refuses the connect at once, so the opening reports
        // its failure itself. The sink joins the same connection, which opens it again.
        {"ConnectionThatCannotOpenIsJoined",
         [](Bench&) {
             auto registry = std::make_shared<JsonCommController>();
             const std::string descriptor = "255.255.255.255:3007";
             return Scenario{"Stream error occurred", "",
                             [registry, descriptor] {
                                 registry->createMgmtCommWithCommDescriptor(descriptor);
                                 registry->releaseMgmtCommWithCommDescriptor(descriptor);
                             },
                             [registry, descriptor] {
                                 registry->createMgmtCommWithCommDescriptor(descriptor);
                                 registry->releaseMgmtCommWithCommDescriptor(descriptor);
                             }};
         }},
        {"DisposedConnectionsTransportOpensIt",
         [](Bench& bench) {
             auto connection = std::make_shared<JsonConnection>(bench.printer.address());
             connection->open();
             connection->getJsonComm()->start();
             EXPECT_TRUE(eventually([] { return libraryThreadRunning("tarnkit-rx"); }));
             return Scenario{"JsonMsgTransceiverTask: Stopped", "tarnkit-rx",
                             [connection] { connection->dispose(); },
                             [connection] { connection->open(); }};
         }},
        // A request's lines, the link's included, reach the sink once the request has ended: the
        // sink may wait for another request on the same connection.
        {"RequestsLineWaitsForAnotherRequest",
         [](Bench& bench) { return requestWaitingForAnother(bench, "Received data:"); }},
        {"LinksLineInARequestWaitsForAnotherRequest",
         [](Bench& bench) { return requestWaitingForAnother(bench, "write complete."); }},
        // The printer has gone: the sink asks the same settings object again, on the same thread.
        {"LostConnectionsSettingsAskAgain",
         [](Bench& bench) {
             auto settings = std::make_shared<SettingsReadWrite>(bench.printer.address());
             EXPECT_TRUE(bench.printer.waitForOpenConnections(bench.printer.managementPort(), 1, 5s));
             bench.printer.dropConnections();
             return Scenario{"Printer connection lost.", "",
                             [settings] { settings->getValueForKey("Speed"); },
                             [settings] { EXPECT_EQ(settings->getValueForKey("Speed"), ""); }};
         }},
        // A frame for no one, cut by the receiving thread: the sink asks the printer on that thread,
        // and the reply is read there.
        {"ReceivingThreadsLineMakesARequest",
         [](Bench& bench) {
             auto comm = std::make_shared<JsonComm>(bench.openLink(), CommType::TCP_COMM);
             bench.printer.on("Cfg.Item", [](const test::Request& r) {
                 return std::vector{test::send(test::replyTo(r, "Success", "{\"Speed\": \"4\"}"))};
             });
             comm->start();
             auto& printer = bench.printer;
             return Scenario{"Discarding msg", "tarnkit-rx",
                             [&printer] { printer.push("{\"Command\": \"Success\", \"To\": \"nobody\"}"); },
                             [comm] {
                                 auto reply = comm->sendAndWaitForResponse(kSettingsRead, 30000);
                                 EXPECT_NE(reply.value_or("").find("\"Speed\": \"4\""), std::string::npos);
                             }};
         }},
        {"MessengerReadingAMessageReadsAgain",
         [](Bench& bench) {
             auto link = bench.openLink();
             auto messenger = std::make_shared<JsonMessenger>(link, CommType::TCP_COMM, 10, false);
             bench.printer.push(test::alertFrame("Alert.Display", "{\"Line1\": \"READY\"}"));
             return Scenario{"Read ", "",
                             [messenger, link] {
                                 EXPECT_TRUE(eventually([&] { return messenger->readNextMsg().has_value(); }, 10s));
                                 link->close();
                             },
                             [messenger] { messenger->readNextMsg(); }};
         }},
        {"UsbLinkWritingWritesAgain",
         [](Bench& bench) {
             auto usb = bench.openUsbLink();
             return Scenario{"write success", "", [usb] { usb->write(kPayload); },
                             [usb] { usb->write(kPayload); }};
         }},
        {"UsbLinkWritingByItsSecondPathWritesAgain",
         [](Bench& bench) {
             auto usb = bench.openUsbLink();
             return Scenario{"write success.", "", [usb] { usb->writeInternal(kPayload); },
                             [usb] { usb->writeInternal(kPayload); }};
         }},
        {"UsbWriteCompletionWritesAgain",
         [](Bench& bench) {
             auto usb = bench.openUsbLink();
             return Scenario{"write call back complete.", "", [usb] { usb->write(kPayload); },
                             [usb] { usb->write(kPayload); }};
         }},
        {"BluetoothLinkReceivingPumpsAgain",
         [](Bench& bench) {
             auto bt = std::make_shared<BtComm>("00:11:22:AA:BB:CC", bench.btAdapter);
             bt->open();
             EXPECT_TRUE(bt->isConnected());
             auto adapter = bench.btAdapter;
             return Scenario{"Data Received successfully.", "",
                             [bt, adapter] {
                                 adapter->printerSend(kPayload);
                                 bt->waitForDataWithTimeout(test::kGenerousMs);
                             },
                             [bt] { bt->runEventLoop(0.01); }};
         }},
    };
}

class CallsBack : public ::testing::TestWithParam<Row> {};

TEST_P(CallsBack, IntoTheObjectThatWroteTheLine) {
    auto bench = std::make_unique<Bench>();
    auto scenario = std::make_shared<Scenario>(GetParam().make(*bench));
    ASSERT_FALSE(::testing::Test::HasFailure()) << "the row's object could not be set up";
    const std::string stuck = test::runSinkCallBack(scenario, kRowBound);
    if (!stuck.empty()) {
        bench.release();  // the threads stuck in the row still use it
        FAIL() << stuck;
    }
}

INSTANTIATE_TEST_SUITE_P(LogSink, CallsBack, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return std::string(info.param.name); });

// A sink that throws at every line loses those lines and nothing else: the threads that wrote them
// carry on. A monitor switches on, its transport and listener hand it an alert, and a ping that
// fails completes, while every line of the caller's and the library's threads throws.
TEST(LogSinkThatThrows, LosesItsLinesAndNothingElse) {
    struct Thrown {
        std::mutex mutex;
        std::set<std::string> threads;
    };
    auto thrown = std::make_shared<Thrown>();
    test::FastClock fast{test::kSimulatorClockSpeed};
    test::PrinterSimulator printer;
    test::answerAlertSubscriptions(printer);
    auto throwing = [thrown](std::string_view) {
        {
            std::lock_guard lock(thrown->mutex);
            thrown->threads.insert(test::currentThreadName());
        }
        throw std::runtime_error("the sink failed");
    };
    log::Sink previous = log::setSink(throwing);

    auto shown = std::make_shared<std::promise<std::string>>();
    auto monitor = std::make_shared<PrinterMonitor>(printer.address());
    monitor->SetDisplayStatusCallback([shown, once = std::make_shared<std::once_flag>()](const std::vector<std::string>& lines) {
        std::call_once(*once, [&] { shown->set_value(lines[0]); });
    });
    monitor->SetDisplayStatusListening(true);
    EXPECT_TRUE(monitor->displayStatusListening());
    printer.push(test::displayAlert("READY", std::nullopt));
    auto display = shown->get_future();
    const bool alerted = display.wait_for(10s) == std::future_status::ready;

    auto pinged = std::make_shared<std::promise<bool>>();
    PrinterUtil util;
    util.pingWithIp("", [pinged](bool ok) { pinged->set_value(ok); });
    auto ping = pinged->get_future();
    const bool completed = ping.wait_for(10s) == std::future_status::ready;

    monitor->SetDisplayStatusListening(false);
    monitor.reset();
    log::setSink(std::move(previous));
    ASSERT_TRUE(alerted);
    EXPECT_EQ(display.get(), "READY");
    ASSERT_TRUE(completed);
    EXPECT_FALSE(ping.get());
    std::lock_guard lock(thrown->mutex);
    for (const char* name : {"tarnkit-rx", "tarnkit-listen", "tarnkit-ping"}) {
        EXPECT_TRUE(thrown->threads.count(name)) << name << " wrote no line";
    }
}

}  // namespace
}  // namespace tarnkit
