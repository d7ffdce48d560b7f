#include "tarnkit/messaging/core/StopSignal.h"

namespace tarnkit {

void StopSignal::cancel() {
    {
        std::lock_guard lock(mutex_);
        isCancelled_ = true;
        isRunning_ = false;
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

}  // namespace tarnkit
