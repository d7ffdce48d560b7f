/*
 * Tests the printer simulator and its helpers, which the link tests rely on. Received bytes are
 * cut into JSON objects, and logged bytes are turned into readable lines. A configuration exchange
 * then runs over a real TcpComm to show that the simulator answers and remembers what it was sent.
 */
#include <gtest/gtest.h>

#include "tarnkit/connections/link/TcpComm.h"
#include "tests/support/LogCapture.h"
#include "tests/support/simulator/PrinterSimulator.h"
#include "tests/support/simulator/ReadableText.h"

namespace tarnkit::test {
namespace {

TEST(SimulatorFrames, CutsObjectsAndKeepsTheUnfinishedRest) {
    ObjectCutter cutter;
    // Text outside objects is dropped, and braces inside a string do not count, so the first frame
    // ends at its second closing quote and brace.
    auto frames = cutter.feed("junk{\"a\":\"}{\"}\n{\"b\":{\"c\":1}}{\"d\":");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], "{\"a\":\"}{\"}");
    EXPECT_EQ(frames[1], "{\"b\":{\"c\":1}}");
    EXPECT_EQ(cutter.unfinished(), "{\"d\":");
    // The escaped quote does not end the string, so the brace after it is still text and the last
    // one closes the object.
    frames = cutter.feed("\"\\\"}\"}");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], "{\"d\":\"\\\"}\"}");
    EXPECT_TRUE(cutter.unfinished().empty());
}

// A CR goes away only before an LF; alone it is shown as \x0D. Empty lines get no indent, and tabs
// stay as they are.
TEST(SimulatorReadableText, OneIndentedLinePerReceivedLineAndControlBytesInHex) {
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"", ""},
        {"A\r\nB\nC", "  A\n  B\n  C\n"},
        {"A\r\n\r\nB\r\n", "  A\n\n  B\n"},
        {"\x1b~X\rY\tZ", "  \\x1B~X\\x0DY\tZ\n"},
        {std::string("a\0\xC3\xA9", 4), "  a\\x00\\xC3\\xA9\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(readableText(c.bytes, "  "), c.text) << c.bytes;
}

TEST(Simulator, RefusesAddressesOutsideLoopback) {
    EXPECT_THROW(PrinterSimulator("10.1.2.3"), std::runtime_error);
    EXPECT_THROW(PrinterSimulator("0.0.0.0"), std::runtime_error);
}

}  // namespace
}  // namespace tarnkit::test

namespace tarnkit::test {
namespace {

std::string exchange(TcpComm& link, const std::string& request) {
    auto reply = link.writeAndWaitForResponse(toBytes(request), kGenerousMs, kGenerousMs, std::string("}"));
    return reply ? toString(*reply) : "<none>";
}

TEST(Simulator, KeepsStoredConfigurations) {
    FastClock fast{kSimulatorClockSpeed};
    LogCapture log;
    PrinterSimulator printer;
    printer.enableConfigurationStore({{1, R"({"Number": 1, "Name": "one"})"}});
    auto link = TcpComm::withIPAddress(printer.address(), printer.managementPort());
    link->open();
    EXPECT_EQ(exchange(*link, R"({"Command": "Cfg.Upload", "From": "5", "TrackNo": "Get", "Content": {"Number": 1}})"),
              R"({"Command": "Success", "From": "printer", "To": "5", "TrackNo": "Get", "Content": {"Number": 1, "Name": "one"}})");
    EXPECT_EQ(exchange(*link, R"({"Command": "Cfg.Download", "From": "6", "TrackNo": "Set", "Content": {"Number": 2, "Name": "two"}})"),
              R"({"Command": "Success", "From": "printer", "To": "6", "TrackNo": "Set"})");
    // The content is stored under its own Number, here 2, and written without the spaces of the
    // request.
    EXPECT_EQ(printer.storedConfigurations()[2], R"({"Number":2,"Name":"two"})");
    EXPECT_NE(exchange(*link, R"({"Command": "Cfg.Upload", "From": "7", "Content": {"Number": 8}})").find("Failure"),
              std::string::npos);
    link->close();
}

}  // namespace
}  // namespace tarnkit::test
