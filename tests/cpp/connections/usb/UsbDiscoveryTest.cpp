/*
 * Checks how UsbComm follows the printers on a fake bus. A link starts its watch when it is built,
 * turns the interfaces of accepted devices into records, drops them when the device is unplugged
 * and gives up the watch on close. The tests plug and unplug devices, then read the records, the
 * device list keyed by identifiers and the printed lines. The last two cover the setting of
 * accepted vendors, which the whole process shares.
 */
#include <gtest/gtest.h>

#include <thread>

#include "tarnkit/connections/usb/UsbComm.h"
#include "tests/cpp/connections/usb/UsbTestSupport.h"

namespace tarnkit {
namespace {

using test::FakeUsbBackend;

class UsbDiscoveryTest : public ::testing::Test {
protected:
    // The link is not a member: each test builds its own, so that devices and failures can be put
    // on the bus before the watch starts.
    test::AcceptedVendors vendors;
    test::LogCapture log;
    std::shared_ptr<FakeUsbBackend> bus = std::make_shared<FakeUsbBackend>();
};

TEST_F(UsbDiscoveryTest, RecordsOneRecordPerInterfaceOfAcceptedDevicesOnly) {
    bus->plug(FakeUsbBackend::printer("1-2", test::kMakerVendor, 5, 2));
    bus->plug(FakeUsbBackend::printer("1-3", 1133, 49948));  // a keyboard of another vendor
    UsbComm link("4660", "5", bus);
    auto records = link.discoveredInterfaces();
    ASSERT_EQ(records.size(), 2u);
    // Each interface needs a record and an interface object of its own; a shared one would show
    // the second interface in both places.
    EXPECT_NE(records[0], records[1]);
    EXPECT_NE(records[0]->interface(), records[1]->interface());
    EXPECT_EQ(records[0]->interface()->location(), "1-2 interface 0");
    EXPECT_EQ(records[1]->interface()->location(), "1-2 interface 1");
    EXPECT_EQ(link.interfaceInfo(), records[1]);
    auto list = link.availableDevices();
    // Two records make one entry here, because the key comes from the device's identifiers and not
    // its interface: 4660 is 0x1234, so both fall under "1234-5".
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.begin()->first, "1234-5");
    EXPECT_TRUE(log.consoleLines().empty());  // other vendors pass silently
}

TEST_F(UsbDiscoveryTest, LargeIdentifiersArePositiveAndKeyedInUpperCaseHex) {
    bus->plug(FakeUsbBackend::printer("2-1", test::kSecondVendor, 32768));
    UsbComm link("65535", "32768", bus);
    auto records = link.discoveredInterfaces();
    ASSERT_EQ(records.size(), 1u);
    // Both numbers have the top bit of 16 set, and read as signed they would be -1 and -32768.
    EXPECT_EQ(records[0]->interfaceVendorId(), 65535);
    EXPECT_EQ(records[0]->interfaceProductId(), 32768);
    EXPECT_EQ(link.availableDevices().count("FFFF-8000"), 1u);
}

TEST_F(UsbDiscoveryTest, LastExaminedDeviceIsTheInterfaceInfo) {
    bus->plug(FakeUsbBackend::printer("1-2", test::kMakerVendor, 5));
    bus->plug(FakeUsbBackend::printer("1-4", test::kMakerVendor, 6));
    UsbComm link("4660", "5", bus);
    // Both printers are listed, but the info record follows the one examined last, even though the
    // link was built for product 5.
    EXPECT_EQ(link.interfaceInfo()->interfaceProductId(), 6);
    EXPECT_EQ(link.availableDevices().size(), 2u);
}

TEST_F(UsbDiscoveryTest, ArrivalsAreExaminedAndUnpluggedDevicesLeaveTheLists) {
    UsbComm link("4660", "5", bus);
    EXPECT_TRUE(link.discoveredInterfaces().empty());
    // The link was built over an empty bus, so these two can reach its lists only through the
    // watch.
    bus->plug(FakeUsbBackend::printer("1-2", test::kMakerVendor, 5));
    bus->plug(FakeUsbBackend::printer("1-5", test::kMakerVendor, 7));
    EXPECT_EQ(link.availableDevices().size(), 2u);
    bus->unplug("1-2");
    auto records = link.discoveredInterfaces();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->interfaceProductId(), 7);
    auto list = link.availableDevices();
    EXPECT_EQ(list.size(), 1u);
    // The key of the unplugged printer goes with its record, while product 7 keeps its own entry.
    EXPECT_EQ(list.count("1234-5"), 0u);
    EXPECT_EQ(link.deviceList().size(), 1u);
}

TEST_F(UsbDiscoveryTest, ListsStaySoundWhileDevicesComeAndGo) {
    UsbComm link("4660", "5", bus);
    std::thread hotplug([&] {
        for (int i = 0; i < 200; ++i) {
            // Locations and products repeat on purpose: 1-0 is plugged with product 0 at i = 0 and
            // left there, then plugged with product 1 at i = 7 and unplugged at once.
            std::string key = "1-" + std::to_string(i % 7);
            bus->plug(FakeUsbBackend::printer(key, test::kMakerVendor, static_cast<std::uint16_t>(i % 3), 2));
            if (i % 2) bus->unplug(key);
        }
    });
    for (int i = 0; i < 200; ++i) {
        for (const auto& [key, record] : link.availableDevices()) EXPECT_NE(record->interface(), nullptr) << key;
        link.open();
        // Clears the match that open may have made, so no round starts with the one before it.
        link.setMatchedInterfaces(nullptr);
    }
    // The bus must be at rest before the last look at the records, and the thread uses bus by
    // reference.
    hotplug.join();
    for (const auto& record : link.discoveredInterfaces()) EXPECT_NE(record->interface(), nullptr);
}

TEST_F(UsbDiscoveryTest, CloseEndsDiscovery) {
    UsbComm link("4660", "5", bus);
    // Building the link is enough to start the watch; open is not needed for discovery.
    EXPECT_EQ(bus->activeWatches(), 1);
    link.close();
    EXPECT_FALSE(link.isConnected());
    EXPECT_EQ(bus->activeWatches(), 0);
    // Plugged after close, so the printer must leave no record.
    bus->plug(FakeUsbBackend::printer("1-2", test::kMakerVendor, 5));
    EXPECT_TRUE(link.discoveredInterfaces().empty());
}

TEST_F(UsbDiscoveryTest, PlatformFailuresArePrintedAndSkipTheDevice) {
    // The three devices fail at successive steps: reading the descriptor, opening the device and
    // finding its interfaces. Each prints its own line and leaves no record, and the failure of
    // one does not keep the next from being examined.
    auto unreadable = FakeUsbBackend::printer("1-1", test::kMakerVendor, 5);
    unreadable.info.descriptorResult = -5;
    auto locked = FakeUsbBackend::printer("1-2", test::kMakerVendor, 5);
    locked.openResult = -3;
    auto empty = FakeUsbBackend::printer("1-3", test::kMakerVendor, 5, 0);
    empty.interfacesResult = -12;
    for (auto& d : {unreadable, locked, empty}) bus->plug(d);
    UsbComm link("4660", "5", bus);
    EXPECT_TRUE(link.discoveredInterfaces().empty());
    EXPECT_EQ(link.availableDevices().size(), 0u);
    // The results appear as 32-bit two's complement in hex: -5 is fffffffb, -3 is fffffffd and -12
    // is fffffff4. The lines follow the order of plugging.
    EXPECT_EQ(log.consoleLines(), (std::vector<std::string>{
                                      "Couldn’t create a device interface (fffffffb)",
                                      "Unable to open device: fffffffd",
                                      "Unable to find interfaces on device: fffffff4",
                                  }));
}

TEST_F(UsbDiscoveryTest, UnwatchableBusEndsMonitoringWithItsLine) {
    // Set before the link is built, because the constructor is what asks for the watch.
    bus->watchResult = -99;
    UsbComm link("4660", "5", bus);
    EXPECT_EQ(log.consoleLines(), (std::vector<std::string>{"Couldn’t create a USB matching dictionary"}));
    EXPECT_TRUE(log.mentions("USB devices cannot be watched: fake result -99"));
    // The constructor does not throw on this failure: the raw result stays readable through kr,
    // and a later open just leaves the link unconnected.
    EXPECT_EQ(link.kr(), -99);
    link.open();
    EXPECT_FALSE(link.isConnected());
}

TEST_F(UsbDiscoveryTest, DescriptorOfTheConstructorHoldsTheTrimmedIdentifiers) {
    UsbComm link(" 4660", "5 ", bus);
    EXPECT_TRUE(link.descriptorRecord().isValid);
    EXPECT_EQ(link.descriptorRecord().vendorIds, (std::vector<std::string>{"4660"}));
    EXPECT_EQ(link.descriptorRecord().productIds, (std::vector<std::string>{"5"}));
    // Each identifier is padded on the left to four characters, so "12" gets two spaces and "5"
    // gets three.
    EXPECT_EQ(UsbComm::descriptorUseVendorId("12", "5"), "USB:V_ID:  12; P_ID:   5");
}

TEST(UsbSettings, VendorIdentifierTexts) {
    struct Case {
        const char* text;
        std::optional<std::vector<std::uint16_t>> ids;
    };
    // An empty text is a valid list of no vendors, while nullopt means the text was refused. One
    // bad item refuses the whole text: "12," fails on the empty item after the comma, although 12
    // alone would do. 65536 is one more than 16 bits hold, and "0x" has no digits.
    const Case cases[] = {
        {"", std::vector<std::uint16_t>{}},
        {"4660", std::vector<std::uint16_t>{4660}},
        {" 0x0A5F , 65535", std::vector<std::uint16_t>{0x0A5F, 65535}},
        {"65536", std::nullopt},
        {"12,", std::nullopt},
        {"twelve", std::nullopt},
        {"0x", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseVendorIds(c.text), c.ids) << c.text;
}

TEST(UsbSettings, WithoutVendorIdentifiersNothingIsAccepted) {
    // Kept so that the tests that run later in this process find the vendors they had.
    auto previous = acceptedVendorIds();
    setAcceptedVendorIds({});
    test::LogCapture log;
    auto bus = std::make_shared<FakeUsbBackend>();
    bus->plug(FakeUsbBackend::printer("1-2", test::kMakerVendor, 5));
    {
        // The inner block ends the link before the vendors are restored, so it sees the empty
        // setting for its whole life.
        UsbComm link("4660", "5", bus);
        EXPECT_TRUE(link.discoveredInterfaces().empty());
    }
    setAcceptedVendorIds(previous);
    EXPECT_TRUE(log.mentions("No USB vendor identifiers are set (TARNKIT_USB_VENDOR_IDS)"));
}

}  // namespace
}  // namespace tarnkit
