#pragma once
// A one-shot cancellation flag shared between a looping thread and whoever wants it to end.

#include <condition_variable>
#include <mutex>

namespace tarnkit {

class StopSignal {
public:
    StopSignal() = default;
    ~StopSignal();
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
    // A descriptor that polls readable once the signal is cancelled, so a thread can wait on a
    // socket and on the signal at once. Made on first use; the signal owns it.
    int wakeHandle();

private:
    // Marks the wake handle readable; the caller holds the mutex.
    void raiseWakeHandle();

    mutable std::mutex mutex_;
    std::condition_variable condition_;
    bool isCancelled_ = false;
    bool isRunning_ = true;
    int wakeHandle_ = -1;
};

}  // namespace tarnkit
