/*
 * Runs queued tasks, delayed tasks and file-descriptor callbacks on one thread, pass after pass.
 * Tasks, sources and the stop flag are shared state under mutex_; a thread that changes them then
 * writes to an eventfd, so a loop sleeping in poll() returns and looks again. A pass takes either
 * the due tasks or the readable sources and runs them with the mutex released, so they may call
 * back into the loop.
 */
#include "tarnkit/connections/ping/RunLoop.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <system_error>

namespace tarnkit {
namespace {

// Longest single poll; the loop looks at the clock again after it.
constexpr auto kMaxPoll = std::chrono::milliseconds(1000);

// Rounds up and does not return 0 for a wait still to come, as a zero timeout would make the loop
// spin until the due time: 2.3 ms gives 3, 0.2 ms gives 1.
int pollMilliseconds(Clock::Duration clockWait) {
    if (clockWait <= Clock::Duration::zero()) return 0;
    auto real = Clock::current()->toReal(clockWait);
    if (real > kMaxPoll) return static_cast<int>(kMaxPoll.count());
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(real);
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(ms.count(), 1));
}

}  // namespace

RunLoop::RunLoop() {
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

RunLoop::~RunLoop() { ::close(wakeFd_); }

std::shared_ptr<RunLoop> RunLoop::current() {
    thread_local std::shared_ptr<RunLoop> loop = std::make_shared<RunLoop>();
    return loop;
}

RunLoop::SourceId RunLoop::addReadSource(int fd, Task onReadable) {
    SourceId id;
    {
        std::lock_guard lock(mutex_);
        id = nextSource_++;
        // Shared, so pass() can hold the callback while removeSource() erases the entry.
        sources_.emplace(id, Source{fd, std::make_shared<Task>(std::move(onReadable))});
    }
    wake();
    return id;
}

void RunLoop::removeSource(SourceId id) {
    {
        std::lock_guard lock(mutex_);
        sources_.erase(id);
    }
    wake();
}

void RunLoop::perform(Task task) { performAfter(Clock::Duration::zero(), std::move(task)); }

void RunLoop::performAfter(Clock::Duration delay, Task task) {
    {
        std::lock_guard lock(mutex_);
        timers_.push_back(Timer{clockNow() + delay, nextOrder_++, std::move(task)});
    }
    wake();
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake();
}

void RunLoop::wake() {
    std::uint64_t one = 1;
    // A full counter already means a pending wake-up.
    [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
}

void RunLoop::drainWake() {
    // Reading resets the eventfd counter to zero, so several wake() calls before it cost one pass.
    std::uint64_t value;
    [[maybe_unused]] auto n = ::read(wakeFd_, &value, sizeof value);
}

RunLoop::RunResult RunLoop::runFor(Clock::Duration limit) {
    auto deadline = clockNow() + limit;
    for (;;) {
        auto result = pass(deadline, false);
        if (result) return *result;
    }
}

void RunLoop::run() {
    for (;;) {
        auto result = pass(Clock::TimePoint::max(), true);
        if (result && *result == RunResult::Stopped) return;
    }
}

std::optional<RunLoop::RunResult> RunLoop::pass(Clock::TimePoint deadline, bool untilStopped) {
    std::vector<Task> due;
    std::vector<pollfd> fds;
    std::vector<SourceId> ids;
    int timeout = 0;
    {
        std::lock_guard lock(mutex_);
        if (stopRequested_) {
            // Cleared as it is consumed: one stop() ends one run.
            stopRequested_ = false;
            return RunResult::Stopped;
        }
        auto now = clockNow();
        std::sort(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        auto firstLater = std::find_if(timers_.begin(), timers_.end(),
                                       [now](const Timer& t) { return t.due > now; });
        // With now at 100 and tasks due at 90, 100 and 130, the first two are taken and the third
        // stays.
        for (auto it = timers_.begin(); it != firstLater; ++it) due.push_back(std::move(it->task));
        timers_.erase(timers_.begin(), firstLater);
        if (due.empty()) {
            // Tested only when no task is due, so runFor() with a limit of zero still runs the due
            // ones.
            if (!untilStopped && now >= deadline) return RunResult::TimedOut;
            auto until = deadline;
            if (!timers_.empty()) until = std::min(until, timers_.front().due);
            timeout = until == Clock::TimePoint::max() ? static_cast<int>(kMaxPoll.count())
                                                        : pollMilliseconds(until - now);
            // The eventfd sits at index 0, so fds[i] belongs to ids[i - 1].
            fds.push_back(pollfd{wakeFd_, POLLIN, 0});
            for (const auto& [id, source] : sources_) {
                fds.push_back(pollfd{source.fd, POLLIN, 0});
                ids.push_back(id);
            }
        }
    }
    if (!due.empty()) {
        for (auto& task : due) task();
        return RunResult::Handled;
    }

    int n = ::poll(fds.data(), fds.size(), timeout);
    if (n <= 0) return std::nullopt;  // timed out or interrupted: look at the clock again
    if (fds[0].revents) drainWake();
    bool handled = false;
    for (std::size_t i = 1; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        std::shared_ptr<Task> callback;
        {
            std::lock_guard lock(mutex_);
            // Looked up again because an earlier callback of this pass may have removed the
            // source.
            auto it = sources_.find(ids[i - 1]);
            if (it != sources_.end()) callback = it->second.callback;
        }
        if (callback) {
            (*callback)();
            handled = true;
        }
    }
    if (handled) return RunResult::Handled;
    // A mere wake-up handles nothing; the next pass sees what changed.
    return std::nullopt;
}

}  // namespace tarnkit
