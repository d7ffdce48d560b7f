#include <gtest/gtest.h>

#include <cstdlib>

#include "tarnkit/connections/usb/UsbComm.h"
#include "tarnkit/connections/usb/UsbConnection.h"
#include "tests/cpp/connections/usb/UsbTestSupport.h"

namespace tarnkit {
namespace {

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

}  // namespace
}  // namespace tarnkit
