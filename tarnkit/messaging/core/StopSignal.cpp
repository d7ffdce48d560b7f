/*
 * Holds a cancellation flag that threads can poll, block on through a condition variable, or watch
 * as a file descriptor. All state changes happen under one mutex, so the flag and the descriptor
 * cannot disagree about a cancel.
 */
#include "tarnkit/messaging/core/StopSignal.h"

#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

namespace tarnkit {

StopSignal::~StopSignal() {
    if (wakeHandle_ >= 0) ::close(wakeHandle_);
}

void StopSignal::cancel() {
    {
        std::lock_guard lock(mutex_);
        isCancelled_ = true;
        isRunning_ = false;
        raiseWakeHandle();
    }
    condition_.notify_all();
}

bool StopSignal::isCancellationRequested() const {
    std::lock_guard lock(mutex_);
    return isCancelled_;
}

void StopSignal::waitForCancellation() {
    std::unique_lock lock(mutex_);
    condition_.wait(lock, [this] { return isCancelled_; });
}

bool StopSignal::isRunning() const {
    std::lock_guard lock(mutex_);
    return isRunning_;
}

void StopSignal::cancelAndWait() {
    cancel();
    waitForCancellation();
}

int StopSignal::wakeHandle() {
    std::lock_guard lock(mutex_);
    if (wakeHandle_ < 0) {
        // If eventfd fails the member stays -1, which is returned, and the next call tries again.
        wakeHandle_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        // A cancel that came before the descriptor existed could not raise it, so it is raised
        // here.
        if (isCancelled_) raiseWakeHandle();
    }
    return wakeHandle_;
}

void StopSignal::raiseWakeHandle() {
    if (wakeHandle_ < 0) return;
    // Never read back: once raised the handle stays readable.
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wakeHandle_, &one, sizeof one);
}

}  // namespace tarnkit
