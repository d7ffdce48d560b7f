#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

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
    test::FastClock fast(50);
    PrinterUtil util(GetParam());
    auto start = clockNow();
    EXPECT_FALSE(util.pingStoppedRespondingWithIp("127.0.0.1", 15));
    EXPECT_GE(clockNow() - start, 10s);
    EXPECT_EQ(log.count(kSent), 3u);
}

TEST_P(PrinterUtilTest, ShortChecksPingOnce) {
    TARNKIT_REQUIRE_ICMP();
    test::FastClock fast(50);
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
    test::FastClock fast(50);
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
    test::FastClock fast(50);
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

INSTANTIATE_TEST_SUITE_P(SocketKinds, PrinterUtilTest, ::testing::Values(Kind::Automatic, Kind::Raw),
                         [](const auto& info) { return info.param == Kind::Raw ? "Raw" : "Automatic"; });

}  // namespace
}  // namespace tarnkit
