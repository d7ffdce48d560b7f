#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tarnkit/connections/usb/UsbComm.h"
#include "tarnkit/connections/usb/UsbConnection.h"
#include "tests/cpp/connections/usb/UsbTestSupport.h"
#include "tests/cpp/lifetime/SinkCallBack.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;

// The real libusb backend over the bus of printer.umockdev: umockdev-run provides the device
// nodes, sysfs and udev, and answers the interface claim, but has no script for transfers.
TEST(LibusbUnderUmockdev, DiscoversTheMockPrinter) {
    if (!std::getenv("UMOCKDEV_DIR")) GTEST_SKIP() << "runs only under umockdev-run (test usb_libusb_umockdev)";
    test::AcceptedVendors vendors;
    test::LogCapture log;
    UsbConnection listing;
    EXPECT_EQ(listing.availableDevices(), (std::vector<std::vector<std::string>>{{"4660", "5"}}));
    EXPECT_EQ(log.consoleLines(), (std::vector<std::string>{"Found unwanted device (vendor = 7531, product = 2)"}));

    UsbComm link("4660", "5");
    auto records = link.discoveredInterfaces();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->interface()->location(), "bus 1 device 2 interface 0");
    EXPECT_EQ(link.availableDevices().count("1234-5"), 1u);
    log.clear();
    link.open();
    EXPECT_TRUE(link.isConnected());
    EXPECT_EQ(link.matchedInterfaces()->interfaceOutEndpointPacketSize(), 512);
    EXPECT_EQ(link.matchedInterfaces()->interfaceInEndpointPacketSize(), 512);
    test::FastClock fast(100);
    link.write(toBytes("hello"));
    // The mock has no script for bulk transfers: the submission and the short read fail.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Unable to perform asynchronous bulk write (ffffffff)",
                                                     "read failed."}));
}

// Takes from the calling thread (only) the power to open files whatever their mode, as a user
// without access to the device node has none.
bool dropFileAccessOverride() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) data[cap / 32].effective &= ~(1u << (cap % 32));
    return ::syscall(SYS_capset, &header, data) == 0;
}

// The backend's lines that were written under its locks: a sink may call back into it there (the
// other lines of this kind are in tests/cpp/lifetime/SinkCallsBackTest.cpp). A sink that hangs
// leaves its threads behind and fails.
TEST(LibusbUnderUmockdev, ASinkCallsBackIntoTheBackend) {
    if (!std::getenv("UMOCKDEV_DIR")) GTEST_SKIP() << "runs only under umockdev-run (test usb_libusb_umockdev)";
    test::AcceptedVendors vendors;
    const std::string node = std::string(std::getenv("UMOCKDEV_DIR")) + "/dev/bus/usb/001/002";
    auto link = std::make_shared<UsbComm>("4660", "5");
    ASSERT_EQ(link->discoveredInterfaces().size(), 1u);
    struct Row {
        const char* name;
        test::SinkCallBack scenario;
    };
    const Row rows[] = {
        // Told under the dispatch lock: the root hub is no printer. The sink lists the devices.
        {"listing", {"Found unwanted device", "", [] { UsbConnection().availableDevices(); },
                     [] { UsbConnection().availableDevices(); }}},
        // Told under the interface's lock: the device node cannot be opened. The sink tries again.
        {"opening", {"USB: no write access to the device node", "",
                     [link, node] {
                         ASSERT_EQ(::chmod(node.c_str(), 0), 0);
                         ASSERT_TRUE(::geteuid() != 0 || dropFileAccessOverride());
                         link->open();
                         EXPECT_FALSE(link->isConnected());
                     },
                     [link] { link->open(); }}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string stuck = test::runSinkCallBack(std::make_shared<test::SinkCallBack>(row.scenario), 20s);
        EXPECT_EQ(stuck, "");
    }
    ::chmod(node.c_str(), 0644);
}

}  // namespace
}  // namespace tarnkit
