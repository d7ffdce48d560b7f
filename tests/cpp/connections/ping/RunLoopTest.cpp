/*
 * Checks how RunLoop orders delayed tasks, reports the outcome of a run, obeys stop and serves a
 * readable descriptor. The tests step a loop with repeated calls of runFor, whose result tells
 * work done, a stop and a timeout apart, and look at the side effects in between. The order test
 * installs a clock that advances by being read, so its result does not hang on the speed of the
 * machine.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tarnkit/connections/ping/RunLoop.h"
#include "tests/support/LogCapture.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;

TEST(RunLoop, EachThreadHasItsOwnLoop) {
    auto here = RunLoop::current();
    EXPECT_EQ(here, RunLoop::current());
    std::shared_ptr<RunLoop> there;
    std::thread([&] { there = RunLoop::current(); }).join();
    EXPECT_NE(here, there);
}

// A clock that moves on by a fixed step at every reading, whose waits take next to no real time:
// a loop on one thread sees the same times on every run, however slow the machine.
class SteppingClock : public Clock {
public:
    // The first reading is the origin plus 20 ms and the fiftieth the origin plus 1 s, so a loop
    // that keeps reading the clock reaches any due time.
    TimePoint now() const override { return origin_ + step_ * ++readings_; }
    void sleepFor(Duration) const override {}
    Duration toReal(Duration) const override { return Duration::zero(); }

private:
    TimePoint origin_ = std::chrono::steady_clock::now();
    Duration step_ = 20ms;
    mutable std::atomic<long> readings_{0};
};

TEST(RunLoop, RunsTasksInOrderOfDueTimeAndReturnsAfterHandlingThem) {
    test::InstalledClock stepping{std::make_shared<SteppingClock>()};
    auto loop = std::make_shared<RunLoop>();
    std::vector<int> order;
    auto start = clockNow();  // before scheduling: the due times count from here at the earliest
    loop->performAfter(3s, [&] { order.push_back(3); });
    loop->performAfter(1s, [&] { order.push_back(1); });
    loop->perform([&] { order.push_back(0); });
    // The task added last is due at once while the others are 1 s and 3 s away, so this run
    // handles it alone; the next two runs take 1 and then 3.
    EXPECT_EQ(loop->runFor(10s), RunLoop::RunResult::Handled);
    EXPECT_EQ(order, (std::vector<int>{0}));
    EXPECT_EQ(loop->runFor(10s), RunLoop::RunResult::Handled);
    EXPECT_EQ(loop->runFor(10s), RunLoop::RunResult::Handled);
    EXPECT_GE(clockNow() - start, 3s);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 3}));
    // No task is left, so the run ends by its limit, which 25 readings of 20 ms use up.
    EXPECT_EQ(loop->runFor(500ms), RunLoop::RunResult::TimedOut);
}

TEST(RunLoop, StopEndsTheCurrentOrNextRun) {
    auto loop = std::make_shared<RunLoop>();
    // A stop with no run in progress is kept for the next one, which would otherwise wait out its
    // 10 s.
    loop->stop();
    EXPECT_EQ(loop->runFor(10s), RunLoop::RunResult::Stopped);
    // The pause lets run() begin first; if it does not, the early stop still ends it.
    std::thread stopper([&] {
        std::this_thread::sleep_for(20ms);
        loop->stop();
    });
    loop->run();  // returns only through stop()
    stopper.join();
}

TEST(RunLoop, ReadSourceFiresWhileDataWaitsAndNotAfterRemoval) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    auto loop = std::make_shared<RunLoop>();
    std::string got;
    auto id = loop->addReadSource(pair[0], [&] {
        char buffer[16];
        auto n = ::read(pair[0], buffer, sizeof buffer);
        if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    });
    EXPECT_EQ(loop->runFor(50ms), RunLoop::RunResult::TimedOut);
    ASSERT_EQ(::write(pair[1], "abc", 3), 3);
    EXPECT_EQ(loop->runFor(5s), RunLoop::RunResult::Handled);
    EXPECT_EQ(got, "abc");
    loop->removeSource(id);
    // This byte stays unread in the socket, so a source that was still registered would fire and
    // the run would not time out.
    ASSERT_EQ(::write(pair[1], "d", 1), 1);
    EXPECT_EQ(loop->runFor(50ms), RunLoop::RunResult::TimedOut);
    EXPECT_EQ(got, "abc");
    ::close(pair[0]);
    ::close(pair[1]);
}

}  // namespace
}  // namespace tarnkit
