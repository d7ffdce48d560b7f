/*
 * Exercises Conduit as a string queue shared between threads: order, completion, error cases,
 * timed waits and load. Most tests drive one channel from a single thread, while the later ones
 * block a reader or a timed wait and release it from another thread. Failures are compared as one
 * text built from the exception's name and reason. Completion ties the tests together, because it
 * is what ends a receiver that would otherwise wait for good.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "tarnkit/messaging/core/Conduit.h"
#include "tarnkit/support/Exception.h"

using namespace std::chrono_literals;
using namespace tarnkit;

namespace {

// Folds the outcome of a call into one comparable string: name and reason joined by a slash, or
// "none" on a normal return. Exceptions other than Exception pass through and fail the test.
template <typename F>
std::string exceptionName(F&& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.name() + "/" + e.reason();
    }
    return "none";
}

}  // namespace

TEST(Conduit, FirstInFirstOut) {
    Conduit c;
    c.send("a");
    c.send("b");
    EXPECT_EQ(c.size(), 2u);
    EXPECT_EQ(c.getAt(1), "b");
    EXPECT_EQ(c.front(), "a");
    EXPECT_EQ(c.receive(), "a");
    EXPECT_EQ(c.receive(), "b");
    EXPECT_TRUE(c.isEmpty());
    EXPECT_EQ(c.getId(), "");
}

TEST(Conduit, CompletedChannelDrainsThenThrowsAndDropsSends) {
    Conduit c;
    c.send("a");
    c.complete();
    // Sent after completion, so it is dropped: the next receive yields "a", and the one after that
    // throws instead of returning "b".
    c.send("b");
    EXPECT_EQ(c.receive(), "a");
    EXPECT_EQ(exceptionName([&] { c.receive(); }), "ChannelCompletedException/Channel has been completed");
    EXPECT_TRUE(c.waitToRead());
    EXPECT_TRUE(c.waitToReadWithTimeout(5));

    c.reset();
    c.send("c");
    EXPECT_EQ(c.receive(), "c");
    EXPECT_FALSE(c.waitToReadWithTimeout(0));
}

TEST(Conduit, ErrorsOnEmptyQueueAndBadIndex) {
    Conduit c;
    EXPECT_EQ(exceptionName([&] { c.front(); }), "QueueEmptyException/Queue is empty");
    EXPECT_EQ(exceptionName([&] { c.pop(); }), "QueueEmptyException/Queue is empty");
    EXPECT_EQ(exceptionName([&] { c.getAt(0); }), "IndexOutOfRangeException/Index out of range");
    std::string out = "untouched";
    EXPECT_FALSE(c.tryRead(out));
    EXPECT_EQ(out, "untouched");
    // With a capacity of 1, three sends still neither block nor drop anything, and the size
    // reaches 3.
    c.setCapacity(1);
    c.send("1");
    c.send("2");
    c.send("3");
    EXPECT_EQ(c.size(), 3u);
    EXPECT_TRUE(c.tryRead(out));
    EXPECT_EQ(out, "1");
    c.setEmpty();
    EXPECT_TRUE(c.isEmpty());
}

TEST(Conduit, BlockedReceiverWakesOnSendOrComplete) {
    Conduit c;
    std::string got;
    std::thread reader([&] { got = c.receive(); });
    std::this_thread::sleep_for(20ms);
    c.send("x");
    reader.join();
    EXPECT_EQ(got, "x");

    std::string name;
    std::thread waiter([&] { name = exceptionName([&] { c.receive(); }); });
    std::this_thread::sleep_for(20ms);
    c.complete();
    waiter.join();
    EXPECT_EQ(name, "ChannelCompletedException/Channel has been completed");
}

TEST(Conduit, TimedWait) {
    Conduit c;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(c.waitToReadWithTimeout(0.2));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_FALSE(c.waitToReadWithTimeout(-1));
    EXPECT_FALSE(c.waitToReadWithTimeout(std::nan("")));

    std::thread sender([&] {
        std::this_thread::sleep_for(20ms);
        c.send("late");
    });
    // A huge timeout must not overflow into an immediate false; the wait has to last until the
    // item sent after 20 ms.
    EXPECT_TRUE(c.waitToReadWithTimeout(1e300));
    sender.join();
    EXPECT_EQ(c.receive(), "late");
}

TEST(Conduit, ManyProducersAndConsumersLoseNothing) {
    Conduit c;
    constexpr int kPerProducer = 2000;
    std::atomic<int> received{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < 4; ++p) {
        threads.emplace_back([&] {
            for (int i = 0; i < kPerProducer; ++i) c.send("m");
        });
    }
    for (int r = 0; r < 4; ++r) {
        threads.emplace_back([&] {
            try {
                while (true) {
                    c.receive();
                    ++received;
                }
            } catch (const Exception&) {
            }
        });
    }
    for (int p = 0; p < 4; ++p) threads[p].join();
    while (!c.isEmpty()) std::this_thread::sleep_for(1ms);
    // Ends the consumers' endless loops: receive throws once the channel is completed and drained.
    // Joining them before this would hang.
    c.complete();
    for (std::size_t i = 4; i < threads.size(); ++i) threads[i].join();
    EXPECT_EQ(received.load(), 4 * kPerProducer);
}
