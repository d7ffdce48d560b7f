/*
 * Checks a registry that keeps one connection for each descriptor text and counts its users.
 * Creating with a known text adds a user and gives the same transport; releasing takes a user
 * away, and the last release closes the link and disposes the transport. Each create therefore
 * needs a release with exactly the same text. The printer simulator counts accepted and open
 * connections, which confirms from the far end what the registry reports.
 */
#include <gtest/gtest.h>

#include <thread>

#include "tarnkit/messaging/transport/JsonCommController.h"
#include "tests/support/LogCapture.h"
#include "tests/support/simulator/PrinterSimulator.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;
using test::FastClock;
using test::LogCapture;
using test::PrinterSimulator;
using test::Request;

TEST(JsonConnection, CountsUsersAndNeverBelowZero) {
    JsonConnection connection("fe80::1:2");  // no usable host: no link
    EXPECT_EQ(connection.getPtrComm(), nullptr);
    // A new connection already counts its creator, so the first addUser() gives 2.
    EXPECT_EQ(connection.getUserCount(), 1);
    EXPECT_EQ(connection.addUser(), 2);
    EXPECT_EQ(connection.removeUser(), 1);
    EXPECT_EQ(connection.removeUser(), 0);
    // A release too many leaves the count at 0, so a later addUser() does not start from a
    // negative number.
    EXPECT_EQ(connection.removeUser(), 0);
    EXPECT_EQ(connection.getUserCount(), 0);
    EXPECT_EQ(connection.getDescriptor(), "fe80::1:2");
    connection.dispose();
    connection.dispose();
    EXPECT_TRUE(connection.disposed());
    EXPECT_TRUE(connection.getJsonComm()->disposed());
}

// The order of the members matters: port is read from the printer, which must exist by then, and
// the registry is destroyed before the printer it connects to.
class RegistryTest : public ::testing::Test {
protected:
    LogCapture log;
    FastClock fast{test::kSimulatorClockSpeed};
    PrinterSimulator printer;
    JsonCommController registry;
    const std::uint16_t port = printer.managementPort();
};

TEST_F(RegistryTest, TwoUsersShareOneConnectionThatClosesWithTheLast) {
    auto first = registry.createMgmtCommWithCommDescriptor(printer.address());
    auto second = registry.createMgmtCommWithCommDescriptor(printer.address());
    EXPECT_EQ(first, second);
    EXPECT_EQ(registry.userCountForCommDescriptor(printer.address()), 2);
    EXPECT_EQ(registry.connectionCount(), 1);
    EXPECT_EQ(registry.descriptors(), std::vector<std::string>{printer.address()});

    // The link is open: a request reaches the printer over the one shared connection.
    printer.onAny([](const Request& r) { return std::vector{test::send(test::replyTo(r, "Success"))}; });
    auto reply = first->sendAndWaitForResponse("{\"Command\": \"X\", \"From\": \"1\"}", 3000);
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->find("Success"), std::string::npos);
    // The printer notices connections on its own side, so the test waits for the count instead of
    // reading it at once.
    EXPECT_TRUE(printer.waitForOpenConnections(port, 1, 2s));
    EXPECT_EQ(printer.connectionsAccepted(port), 1);

    registry.releaseMgmtCommWithCommDescriptor(printer.address());
    EXPECT_EQ(registry.userCountForCommDescriptor(printer.address()), 1);
    EXPECT_FALSE(first->disposed());
    // One of the two users is left, so the socket must still be open.
    EXPECT_EQ(printer.openConnections(port), 1);

    registry.releaseMgmtCommWithCommDescriptor(printer.address());
    EXPECT_EQ(registry.connectionCount(), 0);
    EXPECT_EQ(registry.userCountForCommDescriptor(printer.address()), 0);
    EXPECT_TRUE(first->disposed());
    EXPECT_FALSE(first->getPtrComm()->isConnected());
    EXPECT_TRUE(printer.waitForOpenConnections(port, 0, 2s));

    registry.releaseMgmtCommWithCommDescriptor(printer.address());  // nothing left to release
    EXPECT_EQ(registry.connectionCount(), 0);

    auto fresh = registry.createMgmtCommWithCommDescriptor(printer.address());
    // The test still holds the old transport, so its address cannot be reused and different
    // pointers do mean a new object.
    EXPECT_NE(fresh, first);
    fresh->sendAndWaitForResponse("{\"Command\": \"X\"}", 500);
    EXPECT_TRUE(printer.waitForOpenConnections(port, 1, 2s));
    // Accepted connections are a running total, 1 before and 1 now, while only one is open.
    EXPECT_EQ(printer.connectionsAccepted(port), 2);
    registry.releaseMgmtCommWithCommDescriptor(printer.address());
}

TEST_F(RegistryTest, DescriptorWithAPortOpensThatPort) {
    PrinterSimulator::Options options;
    options.managementPort = 3017;
    PrinterSimulator other(options);
    other.onAny([](const Request& r) { return std::vector{test::send(test::replyTo(r, "Success"))}; });
    // The whole text with its port is the key, and it must be passed unchanged to the release.
    const std::string descriptor = other.address() + ":3017";
    auto comm = registry.createMgmtCommWithCommDescriptor(descriptor);
    auto reply = comm->sendAndWaitForResponse("{\"Command\": \"X\", \"From\": \"9\"}", 3000);
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->find("\"To\": \"9\""), std::string::npos);
    EXPECT_EQ(other.connectionsAccepted(3017), 1);
    EXPECT_EQ(registry.descriptors(), std::vector<std::string>{descriptor});
    registry.releaseMgmtCommWithCommDescriptor(descriptor);
    EXPECT_TRUE(other.waitForOpenConnections(3017, 0, 2s));
}

TEST_F(RegistryTest, UnusableDescriptorGivesATransportWithoutALink) {
    for (const std::string descriptor : {"fe80::1:2", "host:0", ""}) {
        // Cleared on each pass, so the message found below belongs to the current descriptor.
        log.clear();
        auto comm = registry.createMgmtCommWithCommDescriptor(descriptor);
        // A descriptor that cannot be used does not make the create call fail: the caller gets a
        // transport with a null link, whose requests give empty text, and releases it as usual.
        ASSERT_TRUE(comm) << descriptor;
        EXPECT_EQ(comm->getPtrComm(), nullptr);
        EXPECT_TRUE(log.contains("Invalid descriptor format: " + descriptor));
        EXPECT_EQ(comm->sendAndWaitForResponse("{}", 500), std::optional<std::string>(""));
        registry.releaseMgmtCommWithCommDescriptor(descriptor);
    }
    EXPECT_EQ(registry.connectionCount(), 0);
}

TEST_F(RegistryTest, DescriptorsAreComparedExactly) {
    auto plain = registry.createMgmtCommWithCommDescriptor(printer.address());
    // The trailing space is not trimmed, so this text makes a second entry that needs its own
    // release.
    auto spaced = registry.createMgmtCommWithCommDescriptor(printer.address() + " ");
    EXPECT_NE(plain, spaced);
    EXPECT_EQ(registry.connectionCount(), 2);
    registry.releaseMgmtCommWithCommDescriptor(printer.address());
    registry.releaseMgmtCommWithCommDescriptor(printer.address() + " ");
}

TEST_F(RegistryTest, ManyThreadsCreatingAndReleasingLeaveNothingOpen) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            // Eight threads make 20 pairs each, 160 in all. The user count can fall to 0 and rise
            // again at any moment, so closing the last use races with opening the next.
            for (int i = 0; i < 20; ++i) {
                auto comm = registry.createMgmtCommWithCommDescriptor(printer.address());
                EXPECT_TRUE(comm);
                registry.releaseMgmtCommWithCommDescriptor(printer.address());
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(registry.connectionCount(), 0);
    // The printer may see the last close a little later than the registry, hence the wait.
    EXPECT_TRUE(printer.waitForOpenConnections(port, 0, 3s));
}

TEST(RegistryShared, IsOneInstancePerProcess) {
    EXPECT_EQ(JsonCommController::sharedInstance(), JsonCommController::sharedInstance());
}

}  // namespace
}  // namespace tarnkit
