// A log sink is called under no lock: a sink that blocks holds up only the thread inside it, and
// a sink may write to the log itself.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tarnkit/messaging/core/Debug.h"
#include "tarnkit/support/Log.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;

// Generous: a sink that holds the others up keeps them waiting for ever.
constexpr auto kBound = 10s;

// Installs a sink for the life of the object.
class InstalledSink {
public:
    explicit InstalledSink(log::Sink sink) : previous_(log::setSink(std::move(sink))) {}
    ~InstalledSink() { log::setSink(std::move(previous_)); }
    InstalledSink(const InstalledSink&) = delete;
    InstalledSink& operator=(const InstalledSink&) = delete;

private:
    log::Sink previous_;
};

TEST(LogSink, ABlockedSinkHoldsUpOnlyTheThreadInsideIt) {
    auto release = std::make_shared<std::promise<void>>();
    auto entered = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    auto written = std::make_shared<std::promise<std::string>>();
    InstalledSink sink([=](std::string_view line) {
        if (line == "slow") {
            entered->set_value();
            released.wait();
        } else {
            written->set_value(std::string(line));
        }
    });
    std::thread slow([] { Debug::writeLine("slow"); });
    entered->get_future().wait();
    std::thread other([] { Debug::writeLine("other"); });
    auto arrived = written->get_future();
    const bool passed = arrived.wait_for(kBound) == std::future_status::ready;
    release->set_value();
    slow.join();
    other.join();
    ASSERT_TRUE(passed) << "the second line waited for the blocked sink";
    EXPECT_EQ(arrived.get(), "other");
}

TEST(LogSink, ASinkMayWriteToTheLog) {
    auto lines = std::make_shared<std::vector<std::string>>();
    log::Sink previous = log::setSink([lines](std::string_view line) {
        lines->emplace_back(line);
        if (line == "outer") log::line("inner");
    });
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    // On a thread of its own: a sink that deadlocks leaves that thread stuck, not the test.
    std::thread([done] {
        log::line("outer");
        done->set_value();
    }).detach();
    // A deadlocked sink still holds what replacing it would wait for: it stays installed then.
    ASSERT_EQ(finished.wait_for(kBound), std::future_status::ready) << "the sink's own line deadlocked";
    log::setSink(std::move(previous));
    EXPECT_EQ(*lines, (std::vector<std::string>{"outer", "inner"}));
}

}  // namespace
}  // namespace tarnkit
