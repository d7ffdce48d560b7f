/*
 * Checks that a pause lasts at least as long as requested, on both the scaled and the real clock.
 */
#include <gtest/gtest.h>

#include "tarnkit/support/Clock.h"
#include "tests/support/LogCapture.h"

using namespace std::chrono_literals;
using namespace tarnkit;

TEST(Clock, ScaledClockRunsFasterButKeepsDurations) {
    test::FastClock fast(100.0);
    auto realStart = std::chrono::steady_clock::now();
    auto start = clockNow();
    pauseFor(1s);
    EXPECT_GE(clockNow() - start, 1s);
    // At 100x, the one-second pause should take about 10 ms of steady_clock time.
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, 500ms);
}

TEST(Clock, RealClockKeepsItsLowerBound) {
    auto start = clockNow();
    pauseFor(50ms);
    EXPECT_GE(clockNow() - start, 50ms);
}
