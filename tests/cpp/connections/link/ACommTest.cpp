/*
 * Pins down what the plain AComm base does when no concrete link stands behind it. Its connected
 * flag is simple state that can be set, while its transfer operations throw an error naming the
 * operation. The static token check that decides when a reply is complete is tested apart from any
 * connection.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "tarnkit/connections/link/AComm.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit {
namespace {

TEST(AComm, StartsDisconnectedWithPacketSize4096) {
    AComm link;
    EXPECT_FALSE(link.isConnected());
    EXPECT_EQ(link.maxPacketSize(), 4096);
    link.setIsConnected(true);
    EXPECT_TRUE(link.isConnected());
}

TEST(AComm, OperationsNoLinkSuppliesRaiseTheUnrecognisedOperationError) {
    AComm link;
    std::stringstream stream;
    // A call that returns normally is a failure here. An exception of another type is not caught,
    // so it leaves the lambda and fails the test too. The compared names carry one colon for each
    // argument, as in "write:".
    auto expectUnrecognised = [](auto&& call, const std::string& operation) {
        try {
            call();
            ADD_FAILURE() << operation << " did not throw";
        } catch (const UnrecognisedOperation& e) {
            EXPECT_EQ(e.operation(), operation);
        }
    };
    expectUnrecognised([&] { link.open(); }, "open");
    expectUnrecognised([&] { link.close(); }, "close");
    expectUnrecognised([&] { link.read(); }, "read");
    expectUnrecognised([&] { link.write(Bytes{1}); }, "write:");
    expectUnrecognised([&] { link.descriptor(); }, "descriptor");
    expectUnrecognised([&] { link.bytesAvailable(); }, "bytesAvailable");
    expectUnrecognised([&] { link.waitForDataWithTimeout(1); }, "waitForDataWithTimeout:");
    expectUnrecognised([&] { link.readToBinaryWriter(stream); }, "readToBinaryWriter:");
    expectUnrecognised([&] { link.writeFromBinaryReader(stream); }, "writeFromBinaryReader:");
    expectUnrecognised([&] { link.writeAndWaitForResponse(Bytes{}, 1, 1, "}"); },
                       "writeAndWaitForResponse:responseStartTimeOut:responseEndTimeOut:completionToken:");
    expectUnrecognised([&] { link.asyncListenRead(); }, "asyncListenRead");
    expectUnrecognised([&] { link.takeReceivedData(); }, "takeReceivedData");
}

// The using-declaration makes responseComplete callable from the tests, which call it without
// creating a link.
struct TokenProbe : AComm {
    using AComm::responseComplete;
};

TEST(AComm, CompletionTokenMatching) {
    const Bytes reply = toBytes("{\"Command\": \"Success\"}");
    EXPECT_TRUE(TokenProbe::responseComplete(reply, std::string("}")));
    EXPECT_FALSE(TokenProbe::responseComplete(reply, std::nullopt));
    EXPECT_FALSE(TokenProbe::responseComplete(reply, std::string()));  // empty never matches
    // The token is present, but byte 0xFF cannot occur in UTF-8 text, so the reply must not match.
    EXPECT_FALSE(TokenProbe::responseComplete(toBytes("{\xff}"), std::string("}")));
}

}  // namespace
}  // namespace tarnkit
