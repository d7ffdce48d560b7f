// The printer simulator's connections: every waiting connection accepted at once, nothing kept
// for a closed one, and a stop that ends at once whatever its connections do.

#include <gtest/gtest.h>

#include <future>

#include "tests/cpp/simulator/LoopbackClient.h"
#include "tests/support/Eventually.h"
#include "tests/support/simulator/PrinterSimulator.h"

namespace tarnkit::test {
namespace {

using namespace std::chrono_literals;

TEST(SimulatorConnections, KeepsNothingForAClosedConnection) {
    PrinterSimulator printer;
    printer.onAny([](const Request& request) { return std::vector{send(replyTo(request, "Success"))}; });
    constexpr int rounds = 300;
    for (int i = 0; i < rounds; ++i) {
        LoopbackClient client(printer.address(), i % 2 ? printer.rawPort() : printer.managementPort());
        ASSERT_TRUE(client.connected());
        if (i % 3 == 0) client.send(R"({"Command": "Sys.Status", "From": "a", "TrackNo": "1"})");
    }
    ASSERT_TRUE(printer.waitForAccepted(printer.rawPort(), rounds / 2, 10s));
    ASSERT_TRUE(printer.waitForAccepted(printer.managementPort(), rounds / 2, 10s));
    EXPECT_TRUE(printer.waitForOpenConnections(printer.rawPort(), 0, 10s));
    EXPECT_TRUE(printer.waitForOpenConnections(printer.managementPort(), 0, 10s));
    EXPECT_TRUE(eventually([&] { return printer.connectionThreads() == 0; }, 10s)) << printer.connectionThreads();

    LoopbackClient open(printer.address(), printer.managementPort());
    ASSERT_TRUE(printer.waitForAccepted(printer.managementPort(), rounds / 2 + 1, 10s));
    EXPECT_EQ(printer.connectionThreads(), 1u);
}

TEST(SimulatorConnections, AcceptsABurstOfConnectsWithoutMakingOneRetry) {
    PrinterSimulator printer;
    constexpr int burst = 100;  // far more than a small listen queue holds; a dropped SYN is sent again after 1 s
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (int i = 0; i < burst; ++i) clients.push_back(std::make_unique<LoopbackClient>(printer.address(), printer.managementPort()));
    int retried = 0;
    for (const auto& client : clients) {
        ASSERT_TRUE(client->connected());
        retried += client->retransmissions() > 0 ? 1 : 0;
    }
    EXPECT_EQ(retried, 0);
    EXPECT_TRUE(printer.waitForAccepted(printer.managementPort(), burst, 10s));
}

TEST(SimulatorConnections, StopsAtOnceWhateverItsConnectionsDo) {
    PrinterSimulator printer;
    printer.on("Wait", [](const Request&) { return std::vector{pause(60s)}; });
    std::vector<std::unique_ptr<LoopbackClient>> idle;
    for (int i = 0; i < 20; ++i) idle.push_back(std::make_unique<LoopbackClient>(printer.address(), printer.rawPort()));
    // A client that reads nothing and waits for an answer: a push to it fills the socket's buffers
    // and blocks.
    LoopbackClient deaf(printer.address(), printer.managementPort());
    ASSERT_TRUE(deaf.connected());
    deaf.send(R"({"Command": "Wait"})");
    ASSERT_TRUE(printer.waitForRequests(1, 10s));
    auto pushing = std::async(std::launch::async, [&] { printer.push(std::string(64 << 20, 'x')); });
    ASSERT_TRUE(eventually([&] { return deaf.waiting() > 0; }, 10s));

    auto stopping = std::async(std::launch::async, [&] { printer.stop(); });
    const bool prompt = stopping.wait_for(5s) == std::future_status::ready;
    deaf.close();  // lets a stop that waits for the push go on
    stopping.wait();
    pushing.wait();
    EXPECT_TRUE(prompt);
    EXPECT_EQ(printer.connectionThreads(), 0u);
}

}  // namespace
}  // namespace tarnkit::test
