/*
 * Runs callbacks one at a time under a shared lock and signals a separate condition after each.
 */
#include "tarnkit/messaging/core/SynchronizationContext.h"

namespace tarnkit {

SynchronizationContext::SynchronizationContext()
    : lock_(std::make_shared<std::mutex>()), condition_(std::make_shared<Condition>()) {}

void SynchronizationContext::post(const std::function<void()>& callback) {
    // Local copies keep both objects alive if the callback replaces them through the setters.
    auto lock = lock_;
    auto condition = condition_;
    std::lock_guard guard(*lock);
    if (callback) callback();
    std::lock_guard signal(condition->mutex);
    condition->variable.notify_one();
}

void SynchronizationContext::wait() {
    auto condition = condition_;
    std::unique_lock guard(condition->mutex);
    condition->variable.wait(guard);
}

}  // namespace tarnkit
