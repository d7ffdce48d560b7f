// The printer simulator's connections: every waiting connection accepted at once, nothing kept
// for a closed one, and a stop that ends at once whatever its connections do.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>

#include "tests/support/Eventually.h"
#include "tests/support/simulator/PrinterSimulator.h"

namespace tarnkit::test {
namespace {

using namespace std::chrono_literals;

// A client socket to one of the simulator's ports, connecting without waiting.
class Client {
public:
    Client(const std::string& address, std::uint16_t port)
        : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
        ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }
    ~Client() { close(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Waits (real time) until the connection is made; false when it failed or is still being made.
    bool connected(std::chrono::milliseconds timeout = 10s) const {
        pollfd p{fd_, POLLOUT, 0};
        int error = -1;
        socklen_t size = sizeof error;
        return ::poll(&p, 1, static_cast<int>(timeout.count())) == 1 &&
               ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    // The segments this side has sent again: a SYN the listener dropped is one of them.
    unsigned retransmissions() const {
        tcp_info info{};
        socklen_t size = sizeof info;
        ::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &size);
        return info.tcpi_total_retrans;
    }
    void send(const std::string& bytes) const { [[maybe_unused]] auto n = ::send(fd_, bytes.data(), bytes.size(), 0); }
    // Bytes received and not read yet.
    int waiting() const {
        int n = 0;
        ::ioctl(fd_, FIONREAD, &n);
        return n;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

TEST(SimulatorConnections, KeepsNothingForAClosedConnection) {
    PrinterSimulator printer;
    printer.onAny([](const Request& request) { return std::vector{send(replyTo(request, "Success"))}; });
    constexpr int rounds = 300;
    for (int i = 0; i < rounds; ++i) {
        Client client(printer.address(), i % 2 ? printer.rawPort() : printer.managementPort());
        ASSERT_TRUE(client.connected());
        if (i % 3 == 0) client.send(R"({"Command": "Sys.Status", "From": "a", "TrackNo": "1"})");
    }
    ASSERT_TRUE(printer.waitForAccepted(printer.rawPort(), rounds / 2, 10s));
    ASSERT_TRUE(printer.waitForAccepted(printer.managementPort(), rounds / 2, 10s));
    EXPECT_TRUE(printer.waitForOpenConnections(printer.rawPort(), 0, 10s));
    EXPECT_TRUE(printer.waitForOpenConnections(printer.managementPort(), 0, 10s));
    EXPECT_TRUE(eventually([&] { return printer.connectionThreads() == 0; }, 10s)) << printer.connectionThreads();

    Client open(printer.address(), printer.managementPort());
    ASSERT_TRUE(printer.waitForAccepted(printer.managementPort(), rounds / 2 + 1, 10s));
    EXPECT_EQ(printer.connectionThreads(), 1u);
}

TEST(SimulatorConnections, AcceptsABurstOfConnectsWithoutMakingOneRetry) {
    PrinterSimulator printer;
    constexpr int burst = 100;  // far more than a small listen queue holds; a dropped SYN is sent again after 1 s
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < burst; ++i) clients.push_back(std::make_unique<Client>(printer.address(), printer.managementPort()));
    for (const auto& client : clients) {
        ASSERT_TRUE(client->connected());
        EXPECT_EQ(client->retransmissions(), 0u);
    }
    EXPECT_TRUE(printer.waitForAccepted(printer.managementPort(), burst, 10s));
}

TEST(SimulatorConnections, StopsAtOnceWhateverItsConnectionsDo) {
    PrinterSimulator printer;
    printer.on("Wait", [](const Request&) { return std::vector{pause(60s)}; });
    std::vector<std::unique_ptr<Client>> idle;
    for (int i = 0; i < 20; ++i) idle.push_back(std::make_unique<Client>(printer.address(), printer.rawPort()));
    // A client that reads nothing and waits for an answer: a push to it fills the socket's buffers
    // and blocks.
    Client deaf(printer.address(), printer.managementPort());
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
