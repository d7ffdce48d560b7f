/*
 * Checks the pairs of vendor and product numbers that UsbConnection lists, first over a fake bus
 * that the tests plug printers into, then over the real libusb backend. The list is made on
 * request: a call to availableDevices reflects the bus as it is then and releases its watch again.
 * When nothing is found the answer is one pair of empty strings, not an empty list.
 */
#include <gtest/gtest.h>

#include "tarnkit/connections/usb/UsbComm.h"
#include "tarnkit/connections/usb/UsbConnection.h"
#include "tests/cpp/connections/usb/UsbTestSupport.h"

namespace tarnkit {
namespace {

using test::FakeUsbBackend;
using Pairs = std::vector<std::vector<std::string>>;

class UsbConnectionTest : public ::testing::Test {
protected:
    // The members are built in this order and destroyed in reverse, so the vendors and the log
    // capture are in place for the whole life of the listing.
    test::AcceptedVendors vendors;
    test::LogCapture log;
    std::shared_ptr<FakeUsbBackend> bus = std::make_shared<FakeUsbBackend>();
    UsbConnection listing{bus};
};

TEST_F(UsbConnectionTest, OnePairPerInterface) {
    bus->plug(FakeUsbBackend::printer("1-2", test::kMakerVendor, 5, 2));
    // One device with two interfaces gives the same pair twice; pairs are not merged.
    EXPECT_EQ(listing.availableDevices(), (Pairs{{"4660", "5"}, {"4660", "5"}}));
    EXPECT_TRUE(log.contains("start monitoring"));
    EXPECT_EQ(bus->activeWatches(), 0);  // each request releases its watch
}

TEST_F(UsbConnectionTest, ListsEveryAttachedPrinter) {
    bus->plug(FakeUsbBackend::printer("1-2", test::kMakerVendor, 5));
    bus->plug(FakeUsbBackend::printer("1-3", test::kSecondVendor, 40000));
    EXPECT_EQ(listing.availableDevices(), (Pairs{{"4660", "5"}, {"65535", "40000"}}));
    // The single info record is that of the printer plugged last. Its product number is above
    // 32767, so it would turn negative in a signed 16-bit value.
    EXPECT_EQ(listing.interfaceInfo()->interfaceProductId(), 40000);
}

TEST_F(UsbConnectionTest, OtherVendorsArePrintedOncePerRequest) {
    bus->plug(FakeUsbBackend::printer("1-1", 1133, 49948));
    listing.availableDevices();
    listing.availableDevices();
    EXPECT_EQ(log.consoleLines(), (std::vector<std::string>{"Found unwanted device (vendor = 1133, product = 49948)",
                                                            "Found unwanted device (vendor = 1133, product = 49948)"}));
}

TEST_F(UsbConnectionTest, UnpluggedPrinterIsNoLongerListed) {
    bus->plug(FakeUsbBackend::printer("1-2", test::kMakerVendor, 5));
    EXPECT_EQ(listing.availableDevices(), (Pairs{{"4660", "5"}}));
    bus->unplug("1-2");
    EXPECT_EQ(listing.availableDevices(), (Pairs{{"", ""}}));
    EXPECT_TRUE(log.contains("USB Device Not Found."));
}

// The real libusb backend on this machine: it starts, and finds nothing it may accept.
TEST(LibusbBackend, StartsAndReportsNothingFound) {
    // The accepted vendors are shared by the whole process, so they are put back below. With none
    // set, the outcome is the same whatever is attached to the machine.
    auto previous = acceptedVendorIds();
    setAcceptedVendorIds({});
    test::LogCapture log;
    {
        UsbConnection listing;
        EXPECT_EQ(listing.availableDevices(), (Pairs{{"", ""}}));
        UsbComm link("4660", "5");
        EXPECT_TRUE(link.discoveredInterfaces().empty());
        // With no interface to match, open leaves the link unconnected, and write and close must
        // still return.
        link.open();
        EXPECT_FALSE(link.isConnected());
        link.write(toBytes("x"));
        link.close();
    }
    setAcceptedVendorIds(previous);
    EXPECT_TRUE(log.contains("USB Device Not Found."));
    EXPECT_TRUE(log.mentions("does not fit the 512-byte staging buffer"));
    // Comparing rfind from position 0 with 0 tests only how the text begins, so the rest of the
    // message may vary.
    EXPECT_EQ(libusbBackend()->describe(-3).rfind("LIBUSB_ERROR_ACCESS: no write access", 0), 0u);
}

}  // namespace
}  // namespace tarnkit
