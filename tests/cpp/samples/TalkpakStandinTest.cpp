// The Talkpak stand-in loaded into the test: a second monitor connection replaces the first
// without leaking it, and disposing the monitor closes the printer link.
#include "FixedAddresses.h"
#include "Staging.h"
#include "StatusPrinter.h"
#include "TalkpakApi.h"

#include "tests/support/simulator/PrinterSimulator.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace samples::test {
namespace {

using namespace std::chrono_literals;

template <typename Function>
Function find(void* library, const char* name)
{
    return reinterpret_cast<Function>(dlsym(library, name));
}

TEST(TalkpakStandin, SecondMonitorConnectionReplacesTheFirstAndDisposeClosesTheLink)
{
    auto printer = printerAt(StatusPrinterAddress);
    scriptStatusPrinter(*printer);
    void* library = dlopen((samplesDir() + "/libTalkpak.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto connect = find<talkpak::PrinterMonitorConnectionFn>(library, "PrinterMonitorConnection");
    auto getInfo = find<talkpak::GetPrinterInfoFn>(library, "GetPrinterInfo");
    auto dispose = find<talkpak::PrinterMonitorDisposeFn>(library, "PrinterMonitorDispose");
    ASSERT_TRUE(connect && getInfo && dispose);

    EXPECT_FALSE(connect(StatusPrinterAddress.c_str(), 1)) << "only TCP links";
    ASSERT_TRUE(connect(StatusPrinterAddress.c_str(), 2));
    talkpak::PrinterInfoRecord info;
    ASSERT_TRUE(getInfo(&info, 2));
    EXPECT_EQ(info.model, "Demo 4");
    EXPECT_TRUE(info.hasRfid);
    EXPECT_FALSE(info.hasSny);

    ASSERT_TRUE(connect(StatusPrinterAddress.c_str(), 2));
    EXPECT_EQ(printer->connectionsAccepted(3007), 1) << "the two monitors share the printer link";
    EXPECT_EQ(printer->openConnections(3007), 1);

    dispose(2);
    EXPECT_TRUE(printer->waitForOpenConnections(3007, 0, 10s)) << "no monitor is left holding the link";
    dlclose(library);
}

}  // namespace
}  // namespace samples::test
