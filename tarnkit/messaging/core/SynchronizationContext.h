#pragma once
// A lock paired with a condition: post() runs a callback under the lock and signals; wait()
// blocks until the next signal (a signal given while nobody waits is not remembered).

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace tarnkit {

class SynchronizationContext {
public:
    struct Condition {
        std::mutex mutex;
        std::condition_variable variable;
    };

    SynchronizationContext();

    // Runs the callback on the calling thread while holding lock(), then signals one waiter.
    // The callback must not post to the same context.
    void post(const std::function<void()>& callback);
    // Waits once for a signal; does not hold lock() meanwhile.
    void wait();

    std::shared_ptr<std::mutex> lock() const { return lock_; }
    void setLock(std::shared_ptr<std::mutex> lock) { lock_ = std::move(lock); }
    std::shared_ptr<Condition> condition() const { return condition_; }
    void setCondition(std::shared_ptr<Condition> condition) { condition_ = std::move(condition); }

private:
    std::shared_ptr<std::mutex> lock_;
    std::shared_ptr<Condition> condition_;
};

}  // namespace tarnkit
