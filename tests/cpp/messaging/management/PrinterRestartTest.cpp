// A printer that restarts: it drops the shared management connection and listens again. The
// registry retires the lost connection, the objects still holding it fail at once, a monitor on
// it ends its listening, and new objects for the same descriptor work over a fresh connection.

#include <gtest/gtest.h>

#include "tarnkit/messaging/alerts/PrinterMonitor.h"
#include "tarnkit/messaging/management/ProfileStore.h"
#include "tarnkit/messaging/transport/JsonCommController.h"
#include "tarnkit/messaging/transport/SettingsReadWrite.h"
#include "tests/cpp/messaging/alerts/AlertTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/simulator/AlertSchedule.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;
using namespace tarnkit::test;

const std::string kConfiguration = R"({"Model": "M", "Program Part": "P", "Number": 1, "Name": "N", "Data": "D"})";

void scriptPrinter(PrinterSimulator& printer) {
    printer.enableSettingsPrinter({{"Speed", "4"}});
    printer.enableConfigurationStore({{1, kConfiguration}});
    printer.on("Alert.Set", [](const Request& r) { return std::vector{send(replyTo(r, "Success"))}; });
}

std::shared_ptr<PrinterMonitor> displayMonitor(const std::string& descriptor, Collected& seen) {
    auto monitor = std::make_shared<PrinterMonitor>(descriptor);
    monitor->SetDisplayStatusCallback([&seen](const std::vector<std::string>& l) { seen.add(l.at(0)); });
    monitor->SetDisplayStatusListening(true);
    return monitor;
}

double clockMillisecondsSince(Clock::TimePoint start) {
    return std::chrono::duration<double, std::milli>(clockNow() - start).count();
}

TEST(PrinterRestart, LostConnectionIsRetiredAndNewObjectsWorkAtOnce) {
    LogCapture log;
    FastClock fast{kSimulatorClockSpeed};
    PrinterSimulator printer;
    scriptPrinter(printer);
    const std::string descriptor = printer.address();
    const std::uint16_t port = printer.managementPort();
    auto registry = JsonCommController::sharedInstance();

    Collected before;
    auto oldMonitor = displayMonitor(descriptor, before);
    ASSERT_TRUE(oldMonitor->mgmtMsgListening());
    auto oldSettings = std::make_unique<SettingsReadWrite>(descriptor);
    ASSERT_EQ(oldSettings->getValueForKey("Speed"), "4");
    printer.push(displayAlert("before", std::nullopt));
    ASSERT_TRUE(eventually([&] { return before.size() == 1; }));

    printer.dropConnections();
    // The monitor ends its listening by itself; the transport says why, once.
    ASSERT_TRUE(eventually([&] { return !oldMonitor->mgmtMsgListening(); }));
    ASSERT_TRUE(eventually([&] { return log.contains("==> Printer Monitor Listener Exit"); }));
    EXPECT_EQ(log.count("Printer connection lost."), 1u);

    // Objects still holding the lost link fail at once, writing nothing, with one line each
    // besides their own lines for a request without reply.
    log.clear();
    const std::size_t receivedBefore = printer.receivedOn(port).size();
    const auto start = clockNow();
    EXPECT_EQ(oldSettings->getValueForKey("Speed"), "");
    EXPECT_FALSE(oldSettings->setValue("5", "Speed"));
    oldMonitor->SetAlertStatusListening(true);
    EXPECT_LT(clockMillisecondsSince(start), 1000.0) << "three requests of 3000 ms each";
    EXPECT_EQ(log.count("Printer connection lost."), 3u);
    EXPECT_FALSE(log.mentions("Broken pipe"));
    EXPECT_FALSE(log.mentions("Error writing"));
    EXPECT_FALSE(oldMonitor->alertStatusListening());
    EXPECT_EQ(printer.receivedOn(port).size(), receivedBefore);

    // New objects for the descriptor share one fresh connection and work at once.
    SettingsReadWrite settings(descriptor);
    EXPECT_EQ(settings.getValueForKey("Speed"), "4");
    ProfileStore store(descriptor);
    std::optional<Config> config;
    store.getConfigWithNumber(1, config);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->getName(), "N");
    Collected after;
    auto monitor = displayMonitor(descriptor, after);
    EXPECT_TRUE(monitor->mgmtMsgListening());
    EXPECT_EQ(printer.connectionsAccepted(port), 2);
    EXPECT_EQ(registry->connectionCount(), 1);
    EXPECT_EQ(registry->userCountForCommDescriptor(descriptor), 3);
    EXPECT_NE(settings.mgmtComm(), oldSettings->mgmtComm());

    printer.push(displayAlert("after", std::nullopt));
    ASSERT_TRUE(eventually([&] { return after.size() == 1; }));
    EXPECT_EQ(after.items(), std::vector<std::string>{"after"});
    EXPECT_EQ(before.items(), std::vector<std::string>{"before"}) << "no callback after listening ended";

    // The old objects give back the retired connection, not the fresh one.
    auto retired = oldSettings->mgmtComm();
    oldSettings.reset();
    oldMonitor.reset();
    EXPECT_TRUE(retired->disposed());
    EXPECT_EQ(registry->userCountForCommDescriptor(descriptor), 3);
    EXPECT_FALSE(settings.mgmtComm()->disposed());
    store.dispose();
    monitor.reset();
    // The listener may hold the monitor until the callback for "after" returns.
    EXPECT_TRUE(eventually([&] { return registry->userCountForCommDescriptor(descriptor) == 1; }));
}

// Releasing by descriptor alone gives up a share of a retired connection first: it is the one
// whose link is gone.
TEST(PrinterRestart, ReleaseByDescriptorTakesTheRetiredConnectionFirst) {
    LogCapture log;
    FastClock fast{kSimulatorClockSpeed};
    PrinterSimulator printer;
    JsonCommController registry;
    const std::string descriptor = printer.address();
    auto lost = registry.createMgmtCommWithCommDescriptor(descriptor);
    ASSERT_TRUE(printer.waitForOpenConnections(printer.managementPort(), 1, 5s));
    printer.dropConnections();
    ASSERT_TRUE(eventually([&] { return lost->linkLost(); }));

    auto fresh = registry.createMgmtCommWithCommDescriptor(descriptor);
    EXPECT_NE(fresh, lost);
    EXPECT_EQ(registry.connectionCount(), 1);
    registry.releaseMgmtCommWithCommDescriptor(descriptor);
    EXPECT_TRUE(lost->disposed());
    EXPECT_FALSE(fresh->disposed());
    EXPECT_EQ(registry.userCountForCommDescriptor(descriptor), 1);
    registry.releaseMgmtCommWithCommDescriptor(descriptor, lost);  // already given back: nothing
    EXPECT_EQ(registry.userCountForCommDescriptor(descriptor), 1);
    registry.releaseMgmtCommWithCommDescriptor(descriptor, fresh);
    EXPECT_TRUE(fresh->disposed());
    EXPECT_EQ(registry.connectionCount(), 0);
}

}  // namespace
}  // namespace tarnkit
