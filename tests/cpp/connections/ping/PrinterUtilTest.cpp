#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tarnkit/connections/ping/PrinterUtil.h"
#include "tests/cpp/connections/ping/PrivateNetwork.h"
#include "tests/support/Eventually.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ThreadCount.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;
using Kind = IcmpEchoClient::SocketKind;
using test::eventually;

const std::string kSent = "已发送 Ping 数据包";
// A clock for the checks that must see a reply in time, or act between two rounds: at five times
// real time a round's 5 s pause, and the margin of a window, are a second of real time, which no
// loaded machine misses.
constexpr double kRoundClock = 5;

class PrinterUtilTest : public ::testing::TestWithParam<Kind> {
protected:
    test::LogCapture log;
};

TEST_P(PrinterUtilTest, PingCompletesWithTrueOnReply) {
    TARNKIT_REQUIRE_ICMP();
    PrinterUtil util(GetParam());
    std::promise<bool> done;
    util.pingWithIp("127.0.0.1", [&](bool ok) { done.set_value(ok); });
    auto result = done.get_future();
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(result.get());
    EXPECT_TRUE(eventually([&] { return util.pinger() == nullptr; }));
    EXPECT_TRUE(util.completionHandler() != nullptr);  // stays stored
    EXPECT_EQ(log.count(kSent), 1u);
}

// The loop's thread ends with the object; also when a completion handler holds the last
// reference, and the object goes on that very thread.
TEST_P(PrinterUtilTest, TheLoopThreadEndsWithTheObject) {
    TARNKIT_REQUIRE_ICMP();
    auto util = std::make_shared<PrinterUtil>(GetParam());
    EXPECT_TRUE(eventually([] { return test::liveLibraryThreads() == std::vector<std::string>{"tarnkit-ping"}; }));
    util.reset();
    EXPECT_EQ(test::liveLibraryThreads(), std::vector<std::string>{});

    auto holder = std::make_shared<std::shared_ptr<PrinterUtil>>(std::make_shared<PrinterUtil>(GetParam()));
    std::weak_ptr<PrinterUtil> watched = *holder;
    (*holder)->pingWithIp("127.0.0.1", [holder](bool) { holder->reset(); });
    holder.reset();  // the handler's copy is the last owner
    EXPECT_TRUE(eventually([&] { return watched.expired() && test::liveLibraryThreads().empty(); }));
}

TEST_P(PrinterUtilTest, RespondingPrinterAnswersBeforeTheTimeout) {
    TARNKIT_REQUIRE_ICMP();
    PrinterUtil util(GetParam());
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(util.pingRespondedWithIp("127.0.0.1", 60));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

TEST_P(PrinterUtilTest, StoppedRespondingPingsEveryFiveSecondsWhileAnswered) {
    TARNKIT_REQUIRE_ICMP();
    test::FastClock fast(kRoundClock);
    PrinterUtil util(GetParam());
    auto start = clockNow();
    EXPECT_FALSE(util.pingStoppedRespondingWithIp("127.0.0.1", 15));
    EXPECT_GE(clockNow() - start, 10s);
    EXPECT_EQ(log.count(kSent), 3u);
}

TEST_P(PrinterUtilTest, ShortChecksPingOnce) {
    TARNKIT_REQUIRE_ICMP();
    test::FastClock fast(kRoundClock);
    PrinterUtil util(GetParam());
    EXPECT_FALSE(util.pingStoppedRespondingWithIp("127.0.0.1", 9));
    EXPECT_EQ(log.count(kSent), 1u);
}

TEST_P(PrinterUtilTest, SilentPrinter) {
    TARNKIT_REQUIRE_PRIVATE_NETWORK();
    test::SilentNetwork silent;
    ASSERT_TRUE(silent.active());
    test::FastClock fast(50);
    PrinterUtil util(GetParam());
    EXPECT_FALSE(util.pingRespondedWithIp("127.0.0.1", 3));
    EXPECT_TRUE(util.pingStoppedRespondingWithIp("127.0.0.1", 3));
}

TEST_P(PrinterUtilTest, PrinterThatGoesSilentDuringTheCheckStoppedResponding) {
    TARNKIT_REQUIRE_PRIVATE_NETWORK();
    test::FastClock fast(kRoundClock);
    PrinterUtil util(GetParam());
    auto check = std::async(std::launch::async, [&] { return util.pingStoppedRespondingWithIp("127.0.0.1", 15); });
    // The first round was answered; the printer goes quiet before the second.
    ASSERT_TRUE(eventually([&] { return log.count(kSent) == 1 && util.pinger() == nullptr; }));
    test::SilentNetwork silent;
    ASSERT_TRUE(silent.active());
    EXPECT_TRUE(check.get());
    EXPECT_EQ(log.count(kSent), 2u);
}

TEST_P(PrinterUtilTest, UnresolvableHostFailsBeforeTheTimeout) {
    TARNKIT_REQUIRE_PRIVATE_NETWORK();
    PrinterUtil util(GetParam());
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(util.pingRespondedWithIp("no-such-printer.invalid", 120));
    EXPECT_TRUE(util.pingStoppedRespondingWithIp("no-such-printer.invalid", 120));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
    EXPECT_TRUE(log.mentions("Ping of no-such-printer.invalid failed: Cannot resolve host"));
}

TEST_P(PrinterUtilTest, SendFailureCompletesWithFalse) {
    TARNKIT_REQUIRE_PRIVATE_NETWORK();
    ASSERT_TRUE(test::setLoopbackAddress(false));
    PrinterUtil util(GetParam());
    std::promise<bool> done;
    util.pingWithIp("127.0.0.1", [&](bool ok) { done.set_value(ok); });
    auto result = done.get_future();
    bool ready = result.wait_for(5s) == std::future_status::ready;
    test::setLoopbackAddress(true);
    ASSERT_TRUE(ready);
    EXPECT_FALSE(result.get());
    EXPECT_TRUE(log.mentions("Ping of 127.0.0.1 could not be sent"));
}

TEST_P(PrinterUtilTest, TimeoutOfZeroOrLessAnswersFalseAtOnce) {
    TARNKIT_REQUIRE_ICMP();
    PrinterUtil util(GetParam());
    for (int t : {0, -3}) {
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(util.pingRespondedWithIp("127.0.0.1", t));
        EXPECT_FALSE(util.pingStoppedRespondingWithIp("127.0.0.1", t));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    }
}

TEST_P(PrinterUtilTest, DelayedRepingOfAnEarlierCheckNeverReplacesALaterPing) {
    TARNKIT_REQUIRE_ICMP();
    test::FastClock fast(kRoundClock);
    PrinterUtil util(GetParam());
    auto first = std::async(std::launch::async, [&] { return util.pingStoppedRespondingWithIp("127.0.0.1", 15); });
    ASSERT_TRUE(eventually([&] { return log.count(kSent) == 1 && util.pinger() == nullptr; }));
    // A later ping takes the object over while the first check pauses between rounds.
    std::promise<bool> later;
    util.pingWithIp("127.0.0.1", [&](bool ok) { later.set_value(ok); });
    EXPECT_TRUE(later.get_future().get());
    EXPECT_FALSE(first.get());  // ran out of time without going silent
    EXPECT_EQ(log.count(kSent), 2u);  // the first check sent no more pings
}

TEST_P(PrinterUtilTest, NewPingReplacesThePingInProgress) {
    TARNKIT_REQUIRE_PRIVATE_NETWORK();
    PrinterUtil util(GetParam());
    std::atomic<bool> firstCalled{false};
    {
        test::SilentNetwork silent;
        util.pingWithIp("127.0.0.1", [&](bool) { firstCalled = true; });
        ASSERT_TRUE(eventually([&] { return log.count(kSent) == 1; }));
    }
    auto replaced = util.pinger();
    std::promise<bool> second;
    util.pingWithIp("127.0.0.1", [&](bool ok) { second.set_value(ok); });
    EXPECT_NE(util.pinger(), replaced);
    EXPECT_TRUE(second.get_future().get());
    EXPECT_FALSE(firstCalled);
}

// Sends an echo request to 127.0.0.1 from a raw socket of its own and waits for the answer: a
// copy of it then waits on every raw ICMP socket of the network as well.
void echoToEveryRawSocket() {
    int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    ASSERT_GE(fd, 0);
    timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    static std::atomic<std::uint16_t> nextId{0xBEE0};
    const std::uint16_t id = nextId++;
    Bytes request(8);
    request[0] = ICMP_ECHO;
    request[4] = id >> 8;
    request[5] = id & 0xFF;
    std::uint16_t sum = internetChecksum(request.data(), request.size());
    request[2] = sum >> 8;
    request[3] = sum & 0xFF;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ASSERT_EQ(::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 8);
    bool answered = false;
    std::uint8_t buffer[1500];
    for (ssize_t n; !answered && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
        std::size_t header = (buffer[0] & 0x0F) * 4u;
        answered = static_cast<std::size_t>(n) >= header + 8 && buffer[header] == ICMP_ECHOREPLY &&
                   buffer[header + 4] == (id >> 8) && buffer[header + 5] == (id & 0xFF);
    }
    ::close(fd);
    ASSERT_TRUE(answered);
    // The other sockets' copies are queued in the same pass of the network stack as this one.
    std::this_thread::sleep_for(20ms);
}

// Objects ping at once, and each completion drops the last reference to its own object, which
// goes on its loop's thread while its raw socket still holds replies of the same batch: the
// replies to the other objects, and one sent from the completion itself. No event reaches an
// object that went (AddressSanitizer reports any that does).
TEST(PrinterUtilDroppedInItsCompletion, HearsNothingAfterwards) {
    TARNKIT_REQUIRE_ICMP();
    int probe = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (probe < 0) GTEST_SKIP() << "raw ICMP sockets are refused here (no CAP_NET_RAW)";
    ::close(probe);
    constexpr int kObjects = 16;
    std::mutex mutex;
    std::vector<std::shared_ptr<PrinterUtil>> owners;
    // Not make_shared: the objects' memory is freed when they go, although watched.
    for (int i = 0; i < kObjects; ++i) owners.emplace_back(new PrinterUtil(Kind::Raw));
    std::vector<std::weak_ptr<PrinterUtil>> watched(owners.begin(), owners.end());
    std::atomic<int> replies{0};
    std::atomic<int> completions{0};
    for (int i = 0; i < kObjects; ++i) {
        std::lock_guard lock(mutex);
        owners[i]->pingWithIp("127.0.0.1", [&, i](bool ok) {
            if (ok) ++replies;
            echoToEveryRawSocket();
            std::shared_ptr<PrinterUtil> last;
            {
                std::lock_guard lock(mutex);
                last = std::move(owners[i]);
            }
            last.reset();
            ++completions;
        });
    }
    ASSERT_TRUE(eventually([&] { return completions == kObjects; }, 60s));
    EXPECT_EQ(replies, kObjects);
    EXPECT_TRUE(eventually([&] {
        for (const auto& w : watched) {
            if (!w.expired()) return false;
        }
        return test::liveLibraryThreads().empty();
    }, 60s));
}

// A log sink drops the last reference to the object at the line of a failed ping, on the object's
// own loop thread: the ping has ended before the line, and nothing of the object is used after it
// (its memory is freed as it goes, so AddressSanitizer reports any use). The completion still runs.
void dropAtTheFailureLine(const std::string& host, const std::string& line) {
    auto holder = std::make_shared<std::shared_ptr<PrinterUtil>>(new PrinterUtil);
    std::weak_ptr<PrinterUtil> watched = *holder;
    auto dropped = std::make_shared<std::atomic<bool>>(false);
    log::Sink previous = log::setSink([holder, dropped, line](std::string_view written) {
        if (written.substr(0, line.size()) == line && !dropped->exchange(true)) holder->reset();
    });
    auto completed = std::make_shared<std::promise<bool>>();
    auto result = completed->get_future();
    (*holder)->pingWithIp(host, [completed](bool ok) { completed->set_value(ok); });
    const bool ready = result.wait_for(10s) == std::future_status::ready;
    EXPECT_TRUE(eventually([&] { return watched.expired() && test::liveLibraryThreads().empty(); }));
    log::setSink(std::move(previous));
    EXPECT_TRUE(dropped->load());
    ASSERT_TRUE(ready);
    EXPECT_FALSE(result.get());
}

TEST(PrinterUtilDroppedByASink, AtTheLineOfAPingThatFailed) {
    dropAtTheFailureLine("", "Ping of  failed");
}

TEST(PrinterUtilDroppedByASink, AtTheLineOfAPingThatCouldNotBeSent) {
    TARNKIT_REQUIRE_PRIVATE_NETWORK();
    ASSERT_TRUE(test::setLoopbackAddress(false));
    dropAtTheFailureLine("127.0.0.1", "Ping of 127.0.0.1 could not be sent");
    test::setLoopbackAddress(true);
}

INSTANTIATE_TEST_SUITE_P(SocketKinds, PrinterUtilTest, ::testing::Values(Kind::Automatic, Kind::Raw),
                         [](const auto& info) { return info.param == Kind::Raw ? "Raw" : "Automatic"; });

}  // namespace
}  // namespace tarnkit
