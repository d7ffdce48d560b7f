// The printer simulator's connections: every waiting connection accepted at once, nothing kept
// for a closed one, and a stop that ends at once whatever its connections do; hostile clients
// (a flood, an object that never ends, numbers the store cannot hold); the frame cutter.

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <memory>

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

std::string request(const std::string& command, const std::string& content = "{}") {
    return R"({"Command": ")" + command + R"(", "From": "t", "TrackNo": "1", "Content": )" + content + "}";
}

std::string commandOf(const std::optional<std::string>& frame) {
    if (!frame) return "<none>";
    const auto at = frame->find(R"("Command": ")");
    return at == std::string::npos ? *frame : frame->substr(at + 12, frame->find('"', at + 12) - at - 12);
}

// The records a client floods the printer with wait once they fill its limit (the client's
// writes then wait too) until they are taken, and meanwhile every other connection is answered.
TEST(SimulatorUnderHostileClients, AFloodWaitsForItsRecordsToBeTakenAndOthersAreAnswered) {
    constexpr std::size_t limit = 64 << 10;
    PrinterSimulator::Options options;
    options.recordLimit = limit;
    PrinterSimulator printer(options);
    printer.onAny([](const Request& r) { return std::vector{send(replyTo(r, "Success"))}; });
    Flood flood(printer.address(), printer.rawPort());
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(eventually([&] { return printer.receivedOn(printer.rawPort()).size() >= limit / 2; }, 10s));
        // The connection threads have run meanwhile: a flood that is not held back has gone on.
        LoopbackClient other(printer.address(), printer.managementPort());
        other.send(request("Sys.Status"));
        EXPECT_EQ(commandOf(other.nextFrame()), "Success") << round;
        EXPECT_LE(printer.receivedOn(printer.rawPort()).size(), limit + 4096) << round;
        printer.takeReceived();
    }
}

TEST(SimulatorUnderHostileClients, ClosesAConnectionWhoseObjectDoesNotEnd) {
    PrinterSimulator printer;
    printer.onAny([](const Request& r) { return std::vector{send(replyTo(r, "Success"))}; });
    LoopbackClient client(printer.address(), printer.managementPort());
    ASSERT_TRUE(client.connected());
    client.sendAll(R"({"Command": ")" + std::string(2 << 20, 'x'));  // fails once the printer closes
    EXPECT_TRUE(client.ended());
    EXPECT_TRUE(printer.requests().empty());

    // An object just under the limit is a request like any other.
    LoopbackClient next(printer.address(), printer.managementPort());
    ASSERT_TRUE(next.sendAll(request("Big", '"' + std::string((1 << 20) - 100, 'y') + '"')));
    EXPECT_EQ(commandOf(next.nextFrame()), "Success");
}

// The objects begun and not ended on all connections together hold 64 MB at most: the connection
// whose object would take them beyond is closed with a line, and the others go on.
TEST(SimulatorUnderHostileClients, BoundsWhatObjectsNotEndedHoldOnAllConnections) {
    PrinterSimulator printer;
    printer.onAny([](const Request& r) { return std::vector{send(replyTo(r, "Success"))}; });
    const std::string begun = R"({"Command": "Begun", "From": "t", "TrackNo": "1", "Content": ")" + std::string(1000000, 'y');
    std::map<int, std::size_t> taken;  // bytes received, by connection
    auto tookAllOrClosed = [&](int connection) {
        for (const auto& r : printer.takeReceived()) taken[r.connection] += r.bytes.size();
        return taken[connection] == begun.size() || !printer.connectionOpen(connection);
    };
    testing::internal::CaptureStderr();
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    int closed = 0;
    while (closed == 0 && clients.size() < 70) {  // 70 MB: beyond the limit even without any slack
        clients.push_back(std::make_unique<LoopbackClient>(printer.address(), printer.managementPort()));
        const int connection = static_cast<int>(clients.size());
        ASSERT_TRUE(printer.waitForAccepted(printer.managementPort(), connection, 10s));
        clients.back()->sendAll(begun);  // fails once the printer closes the connection
        EXPECT_TRUE(eventually([&] { return tookAllOrClosed(connection); }, 10s)) << connection;
        if (!printer.connectionOpen(connection)) closed = connection;
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_GT(closed, 1);
    EXPECT_TRUE(clients[closed - 1]->ended());
    EXPECT_NE(errors.find("connection " + std::to_string(closed) +
                          ": the objects begun and not ended on all connections would hold more than 67108864 "
                          "bytes; closing it"),
              std::string::npos)
        << errors;

    // The object of the first connection ends, and is answered; so is a new connection.
    ASSERT_TRUE(clients.front()->sendAll("\"}"));
    EXPECT_EQ(commandOf(clients.front()->nextFrame()), "Success");
    LoopbackClient other(printer.address(), printer.managementPort());
    other.send(request("Sys.Status"));
    EXPECT_EQ(commandOf(other.nextFrame()), "Success");
}

TEST(SimulatorUnderHostileClients, RefusesConfigurationNumbersTheStoreCannotHold) {
    PrinterSimulator printer;
    const std::string factory = R"({"Number": 0, "Name": "Factory"})";
    printer.enableConfigurationStore({{0, factory}});
    LoopbackClient client(printer.address(), printer.managementPort());
    const struct {
        std::string number;
        std::string reply;
    } cases[] = {
        {"4294967296", "Failure"},           {"2147483648", "Failure"}, {"-2147483649", "Failure"},
        {"18446744073709551615", "Failure"}, {"2147483647", "Success"}, {"-2147483648", "Success"},
    };
    for (const auto& c : cases) {
        client.send(request("Cfg.Download", R"({"Number": )" + c.number + R"(, "Name": "x"})"));
        EXPECT_EQ(commandOf(client.nextFrame()), c.reply) << c.number;
        client.send(request("Cfg.Upload", R"({"Number": )" + c.number + "}"));
        EXPECT_EQ(commandOf(client.nextFrame()), c.reply) << c.number;
    }
    const auto stored = printer.storedConfigurations();
    EXPECT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored.at(0), factory);
}

TEST(SimulatorFrames, CutsAStreamFedInPiecesAsWhenFedWhole) {
    const std::string stream = R"(junk{"a":"}{\"\\"}} {"b":{"c":"\\"},"d":[1,{"e":2}]}x{})";
    const std::vector<std::string> frames = {R"({"a":"}{\"\\"})", R"({"b":{"c":"\\"},"d":[1,{"e":2}]})", "{}"};
    for (std::size_t piece : {1, 2, 3, 7}) {
        ObjectCutter cutter;
        std::vector<std::string> cut;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            for (auto& frame : cutter.feed(std::string_view(stream).substr(at, piece))) cut.push_back(frame);
        }
        EXPECT_EQ(cut, frames) << piece;
        EXPECT_EQ(cutter.unfinished(), "") << piece;
    }
    ObjectCutter cutter;
    EXPECT_TRUE(cutter.feed(R"(}{"a": "{)").empty());
    EXPECT_EQ(cutter.unfinished(), R"({"a": "{)");
}

}  // namespace
}  // namespace tarnkit::test
