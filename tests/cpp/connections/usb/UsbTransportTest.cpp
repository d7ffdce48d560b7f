#include <gtest/gtest.h>

#include "tarnkit/connections/usb/UsbComm.h"
#include "tarnkit/messaging/transport/JsonComm.h"
#include "tests/cpp/connections/usb/UsbTestSupport.h"

namespace tarnkit {
namespace {

// The JSON transport reads a USB link (kind 0): it writes, switches the read loop on and takes
// what arrived with read.
TEST(UsbTransport, RequestGetsTheReplyOverTheLink) {
    test::AcceptedVendors vendors;
    test::FastClock fast{50};
    test::LogCapture log;
    auto bus = std::make_shared<test::FakeUsbBackend>();
    auto device = test::FakeUsbBackend::printer("1-2", test::kMakerVendor, 5, 1, 64);
    auto printer = device.interfaces[0];
    bus->plug(device);
    auto link = std::make_shared<UsbComm>("4660", "5", bus);
    link->open();
    ASSERT_TRUE(link->isConnected());
    auto transport = std::make_shared<JsonComm>(link, CommType::USB_COMM);
    const std::string request = "{\"Command\":\"Cfg.Item\",\"From\":\"17\",\"TrackNo\":\"x\"}";
    // The reply comes after the request's short read, so the read loop brings it in.
    printer->pushRead(Bytes{});
    printer->pushRead(toBytes("{\"Command\":\"Success\"}"));
    // A request waits out its whole window: two seconds of real time at this clock, which no loaded
    // machine misses.
    auto reply = transport->sendAndWaitForResponse(request, 100000);
    EXPECT_EQ(toString(printer->written()), request);
    EXPECT_EQ(reply, "{\"Command\":\"Success\"}");
    EXPECT_FALSE(link->shouldStopReadLoop());  // the transport leaves the loop running
}

}  // namespace
}  // namespace tarnkit
