// A log sink is called under no lock: a sink that blocks holds up only the thread inside it, and
// a sink may write to the log itself. Replacing a sink hands back that very sink, and a sink that
// throws loses its line and nothing else.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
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

// A sink with state of its own, guarded by its own lock: it records which object ran each line.
struct RecordingSink {
    struct Shared {
        std::mutex mutex;
        std::vector<const RecordingSink*> callers;
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::vector<std::string> lines;  // this object's own, written under the shared lock

    void operator()(std::string_view line) {
        std::lock_guard lock(shared->mutex);
        lines.emplace_back(line);
        shared->callers.push_back(this);
    }
};

// One thread writes while another swaps the sink out and puts back what it was handed: the sink
// is never copied (a copy would read its lines while the writer adds to them), and every line
// reaches the one object installed first.
TEST(LogSink, ReplacingASinkHandsBackThatVerySink) {
    RecordingSink recording;
    auto shared = recording.shared;
    log::Sink previous = log::setSink(std::move(recording));
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        while (!stop) Debug::writeLine("line");
    });
    for (int i = 0; i < 200; ++i) log::setSink(log::setSink([](std::string_view) {}));
    stop = true;
    writer.join();
    Debug::writeLine("last");
    log::Sink handedBack = log::setSink(std::move(previous));
    handedBack("called directly");

    std::lock_guard lock(shared->mutex);
    ASSERT_FALSE(shared->callers.empty());
    const RecordingSink* first = shared->callers.front();
    for (const auto* caller : shared->callers) ASSERT_EQ(caller, first);
    ASSERT_GE(first->lines.size(), 2u);
    EXPECT_EQ(first->lines[first->lines.size() - 2], "last");
    EXPECT_EQ(first->lines.back(), "called directly");
}

// The writer carries on after a sink threw: on the caller's thread, for both sinks, and for lines
// held back while a lock was held.
TEST(LogSink, AThrowingSinkLosesOnlyItsLine) {
    auto lines = std::make_shared<std::vector<std::string>>();
    auto record = [lines](std::string_view line) {
        if (line.find("throw") != std::string_view::npos) throw std::runtime_error("sink failed");
        lines->emplace_back(line);
    };
    log::Sink previous = log::setSink(record);
    log::Sink previousConsole = log::setConsoleSink(record);
    log::line("throw 1");
    log::line("after 1");
    log::console("throw 2");
    log::console("after 2");
    {
        std::mutex mutex;
        log::LockHoldingLines held(mutex);
        log::line("throw 3");
        log::console("after 3");
        EXPECT_TRUE(lines->size() == 2u) << "held lines went out early";
    }
    log::setSink(std::move(previous));
    log::setConsoleSink(std::move(previousConsole));
    EXPECT_EQ(*lines, (std::vector<std::string>{"after 1", "after 2", "after 3"}));
}

// Lines held back reach the sinks in order when the outermost lock goes, after it is released.
TEST(LogSink, HeldLinesGoOutInOrderWhenTheOutermostLockGoes) {
    auto lines = std::make_shared<std::vector<std::string>>();
    std::mutex outerMutex;
    std::mutex innerMutex;
    log::Sink previous = log::setSink([lines, &outerMutex](std::string_view line) {
        EXPECT_TRUE(outerMutex.try_lock()) << "a sink ran under the lock";
        outerMutex.unlock();
        lines->emplace_back(line);
    });
    {
        log::LockHoldingLines outer(outerMutex);
        log::line("a");
        {
            log::LockHoldingLines inner(innerMutex);
            log::line("b");
        }
        log::line("c");
        EXPECT_TRUE(lines->empty());
    }
    log::setSink(std::move(previous));
    EXPECT_EQ(*lines, (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
}  // namespace tarnkit
