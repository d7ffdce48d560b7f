// The Talkpak stand-in loaded into the test: a second monitor connection replaces the first
// without leaking it, and disposing the monitor closes the printer link.
#include "FixedAddresses.h"
#include "Staging.h"
#include "StatusPrinter.h"
#include "LinkpakApi.h"
#include "TalkpakApi.h"

#include "tests/support/simulator/PrinterSimulator.h"

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace samples::test {
namespace {

using namespace std::chrono_literals;

TEST(TalkpakStandin, SecondMonitorConnectionReplacesTheFirstAndDisposeClosesTheLink)
{
    // The printer is up and scripted before any connect, because GetPrinterInfo below is checked
    // against the scripted "Sys.Info" reply.
    auto printer = printerAt(StatusPrinterAddress);
    scriptStatusPrinter(*printer);
    // RTLD_NOW makes an unresolved symbol fail the load here instead of at a later call;
    // RTLD_LOCAL keeps the library's symbols out of global lookup, so its functions are looked up
    // through this handle.
    void* library = dlopen((samplesDir() + "/libTalkpak.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto connect = find<talkpak::PrinterMonitorConnectionFn>(library, "PrinterMonitorConnection");
    auto getInfo = find<talkpak::GetPrinterInfoFn>(library, "GetPrinterInfo");
    auto dispose = find<talkpak::PrinterMonitorDisposeFn>(library, "PrinterMonitorDispose");
    ASSERT_TRUE(connect && getInfo && dispose);

    EXPECT_FALSE(connect(StatusPrinterAddress.c_str(), 1)) << "only TCP links";
    ASSERT_TRUE(connect(StatusPrinterAddress.c_str(), 2));
    talkpak::PrinterInfoRecord info;
    // The expected fields follow from the scripted reply: "RFID Install":"1" gives hasRfid true,
    // and "SNY2D Install":"0" gives hasSny false.
    ASSERT_TRUE(getInfo(&info, 2));
    EXPECT_EQ(info.model, "Demo 4");
    EXPECT_TRUE(info.hasRfid);
    EXPECT_FALSE(info.hasSny);

    ASSERT_TRUE(connect(StatusPrinterAddress.c_str(), 2));
    // The accepted count is a running total, so 1 after two connects means the second opened no
    // new link; the open count of 1 shows that replacing the first monitor did not close the link
    // either.
    EXPECT_EQ(printer->connectionsAccepted(3007), 1) << "the two monitors share the printer link";
    EXPECT_EQ(printer->openConnections(3007), 1);

    // One dispose answers two successful connects: a first monitor left behind would still hold
    // the link, and the open count would not reach 0.
    dispose(2);
    EXPECT_TRUE(printer->waitForOpenConnections(3007, 0, 10s)) << "no monitor is left holding the link";
    dlclose(library);
}

// Settings and stored configurations go over the link the messenger was given.
TEST(TalkpakStandin, SettingsAndConfigurationsUseTheMessengersLink)
{
    auto printer = printerAt(StatusPrinterAddress);
    printer->enableSettingsPrinter({{"Speed", "4"}, {"Darkness", "10"}});
    printer->enableConfigurationStore(
        {{1, R"({"Model": "M", "Name": "N", "Number": 1, "Program Part": "P", "Data": "D"})"}});
    void* linkpak = dlopen((samplesDir() + "/libLinkpak.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    void* talkpak = dlopen((samplesDir() + "/libTalkpak.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(linkpak && talkpak) << dlerror();
    auto tcpConnect = find<linkpak::TcpConnectFn>(linkpak, "TcpConnect");
    auto open = find<linkpak::OpenFn>(linkpak, "Open");
    auto getComm = find<linkpak::GetCommFn>(linkpak, "GetComm");
    auto close = find<linkpak::CloseFn>(linkpak, "Close");
    auto messengerGet = find<talkpak::MessengerGetFn>(talkpak, "MessengerGet");
    auto messengerRelease = find<talkpak::MessengerReleaseFn>(talkpak, "MessengerRelease");
    auto getValue = find<talkpak::GetPrinterValueFn>(talkpak, "GetPrinterValue");
    auto setValue = find<talkpak::SetPrinterValueFn>(talkpak, "SetPrinterValue");
    auto getConfig = find<talkpak::GetPrinterConfigFn>(talkpak, "GetPrinterConfig");
    auto freeString = find<talkpak::FreeStringFn>(talkpak, "FreeString");

    EXPECT_EQ(getValue("Speed"), nullptr) << "no messenger, no link";
    ASSERT_TRUE(tcpConnect(StatusPrinterAddress.c_str(), 3007));
    ASSERT_TRUE(open());
    void* comm = nullptr;
    // The comm is an opaque pointer that one library hands out and the other takes, which is how
    // both come to use the same link.
    getComm(&comm);
    ASSERT_TRUE(messengerGet(comm, 2, 20, 0));

    char* speed = getValue("Speed");
    ASSERT_NE(speed, nullptr);
    EXPECT_STREQ(speed, "4");
    // The string goes back through the library's own FreeString, and only after the comparison has
    // read it.
    freeString(speed);
    EXPECT_TRUE(setValue("Darkness", "12"));
    // Read from the simulator rather than through getValue, so the change from 10 to 12 is seen to
    // have reached the printer.
    EXPECT_EQ(printer->settingValues()["Darkness"], "12");
    char* config = getConfig(1);
    ASSERT_NE(config, nullptr);
    EXPECT_THAT(std::string(config), ::testing::HasSubstr("\"Name\""));
    freeString(config);
    EXPECT_EQ(printer->connectionsAccepted(3007), 1) << "all over the one link";

    // Teardown runs against the setup order: the messenger uses the comm from Linkpak, so it is
    // released before that link closes, and both libraries are unloaded last.
    messengerRelease();
    close();
    EXPECT_TRUE(printer->waitForOpenConnections(3007, 0, 10s));
    dlclose(talkpak);
    dlclose(linkpak);
}

}  // namespace
}  // namespace samples::test
