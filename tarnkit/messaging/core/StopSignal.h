#pragma once
// A one-shot cancellation flag shared between a looping thread and whoever wants it to end.

#include <condition_variable>
#include <mutex>

namespace tarnkit {

class StopSignal {
public:
    StopSignal() = default;
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // Cancelled and no longer running, in one step; wakes every waiter. Never undone.
    void cancel();
    bool isCancellationRequested() const;
    // Blocks until cancelled; returns at once if it already is.
    void waitForCancellation();
    // True until the first cancel.
    bool isRunning() const;
    void cancelAndWait();

private:
    mutable std::mutex mutex_;
    std::condition_variable condition_;
    bool isCancelled_ = false;
    bool isRunning_ = true;
};

}  // namespace tarnkit
