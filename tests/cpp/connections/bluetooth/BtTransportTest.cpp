#include <gtest/gtest.h>

#include <future>

#include "tarnkit/connections/bluetooth/BtComm.h"
#include "tarnkit/messaging/transport/JsonComm.h"
#include "tests/support/LogCapture.h"
#include "tests/support/btusb/FakeBtBackend.h"

namespace tarnkit {
namespace {

// The JSON transport reads a Bluetooth link (kind 1) through the link's own operations.
TEST(BtTransport, RequestGetsTheReplyOverTheLink) {
    test::FastClock fast{50};
    test::LogCapture log;
    auto bt = std::make_shared<test::FakeBtBackend>();
    auto link = std::make_shared<BtComm>("00:11:22:AA:BB:CC", bt);
    link->open();
    auto transport = std::make_shared<JsonComm>(link, CommType::BT_COMM);
    const std::string request = "{\"Command\":\"Cfg.Item\"}";
    auto printer = std::async(std::launch::async, [&] {
        auto got = bt->printerReceive(request.size());
        bt->printerSend(toBytes("{\"Command\":\"Success\"}"));
        return got;
    });
    // A request waits out its whole window: two seconds of real time at this clock, which no loaded
    // machine misses.
    auto reply = transport->sendAndWaitForResponse(request, 100000);
    EXPECT_EQ(toString(printer.get()), request);
    EXPECT_EQ(reply, "{\"Command\":\"Success\"}");
    EXPECT_EQ(link->read(), Bytes{});  // the transport took the bytes
}

}  // namespace
}  // namespace tarnkit
