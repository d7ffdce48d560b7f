/*
 * Checks how the printer simulator cuts JSON objects out of a byte stream, and which addresses its
 * constructor refuses.
 */
#include <gtest/gtest.h>

#include "tests/support/simulator/PrinterSimulator.h"

namespace tarnkit::test {
namespace {

TEST(SimulatorFrames, CutsObjectsAndKeepsTheUnfinishedRest) {
    std::string buffer = "junk{\"a\":\"}{\"}\n{\"b\":{\"c\":1}}{\"d\":";
    auto frames = cutFrames(buffer);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], "{\"a\":\"}{\"}");
    EXPECT_EQ(frames[1], "{\"b\":{\"c\":1}}");
    EXPECT_EQ(buffer, "{\"d\":");
    // The escaped quote leaves the string open, so the first brace is text and only the second one
    // ends the object.
    buffer += "\"\\\"}\"}";
    frames = cutFrames(buffer);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], "{\"d\":\"\\\"}\"}");
    EXPECT_TRUE(buffer.empty());
}

TEST(Simulator, RefusesAddressesOutsideLoopback) {
    EXPECT_THROW(PrinterSimulator("10.1.2.3"), std::runtime_error);
    EXPECT_THROW(PrinterSimulator("0.0.0.0"), std::runtime_error);
}

}  // namespace
}  // namespace tarnkit::test
