/*
 * Checks that a stop signal stays set once cancelled and releases its waiters, and that posting to
 * a synchronization context wakes a thread waiting on it. The signal remembers a cancel, so a late
 * wait returns at once, while the context needs repeated posts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tarnkit/messaging/core/StopSignal.h"
#include "tarnkit/messaging/core/SynchronizationContext.h"

using namespace std::chrono_literals;
using namespace tarnkit;

TEST(StopSignal, OneShotCancellation) {
    StopSignal s;
    EXPECT_FALSE(s.isCancellationRequested());
    EXPECT_TRUE(s.isRunning());
    s.cancel();
    s.cancel();
    EXPECT_TRUE(s.isCancellationRequested());
    EXPECT_FALSE(s.isRunning());
    // Both waits run on the thread that cancelled, so they must return at once or the test hangs.
    s.waitForCancellation();
    s.cancelAndWait();
    EXPECT_TRUE(s.isCancellationRequested());
}

TEST(StopSignal, WaiterWakesOnCancel) {
    StopSignal s;
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        s.waitForCancellation();
        woke = true;
    });
    // Gives the waiter time to block. A waiter that starts late passes the next check too.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(woke);
    s.cancel();
    waiter.join();
    EXPECT_TRUE(woke);
}

TEST(SynchronizationContext, WaitReturnsAfterAPost) {
    SynchronizationContext context;
    std::atomic<bool> done{false};
    int runs = 0;
    std::thread waiter([&] {
        context.wait();
        done = true;
    });
    // A signal given before the waiter sleeps is lost, so post until it has woken.
    while (!done) {
        context.post([&] { ++runs; });
        std::this_thread::sleep_for(5ms);
    }
    waiter.join();
    EXPECT_GE(runs, 1);
    EXPECT_TRUE(context.lock());
    EXPECT_TRUE(context.condition());
}
