#pragma once
// A per-thread event loop: file-descriptor sources, queued tasks and delayed tasks.
//
// Each thread has one loop, made on first use by current(). Only the owning thread runs it;
// every other member may be called from any thread. Delays are measured on the injectable
// clock (tarnkit/support/Clock.h), so tests that install a faster clock run the same passes.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "tarnkit/support/Clock.h"

namespace tarnkit {

class RunLoop {
public:
    using SourceId = std::uint64_t;
    using Task = std::function<void()>;

    enum class RunResult {
        Handled,   // a source fired or a task ran
        Stopped,   // stop() was called
        TimedOut,  // the limit passed with nothing to do
    };

    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The calling thread's loop.
    static std::shared_ptr<RunLoop> current();

    // Calls onReadable on the loop's thread whenever fd is readable (or has hung up or failed).
    // The loop does not own fd.
    SourceId addReadSource(int fd, Task onReadable);
    // After this returns the source's callback is not called again (a call already running on
    // the loop's thread finishes).
    void removeSource(SourceId id);

    // Runs the task on the loop's thread during a later pass.
    void perform(Task task);
    // Runs the task once the delay has passed on the clock.
    void performAfter(Clock::Duration delay, Task task);

    // Runs the loop until a source fired or a task ran, stop() was called, or the limit passed.
    // A stop() that arrived while the loop was not running ends the next run at once.
    RunResult runFor(Clock::Duration limit);
    // Runs the loop until stop() is called.
    void run();
    // Ends the current run (or the next one) of the loop.
    void stop();

private:
    struct Source {
        int fd;
        std::shared_ptr<Task> callback;
    };
    struct Timer {
        Clock::TimePoint due;
        std::uint64_t order;
        Task task;
    };

    void wake();
    void drainWake();
    // One pass: waits until something is ready or the deadline passes, then handles it; no
    // result when the pass should be repeated.
    std::optional<RunResult> pass(Clock::TimePoint deadline, bool untilStopped);

    mutable std::mutex mutex_;
    int wakeFd_ = -1;
    std::map<SourceId, Source> sources_;
    SourceId nextSource_ = 1;
    std::vector<Timer> timers_;
    std::uint64_t nextOrder_ = 0;
    bool stopRequested_ = false;
};

}  // namespace tarnkit
