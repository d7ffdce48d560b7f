/*
 * Passes texts between threads: one mutex guards the queue and the completed flag, and one
 * condition variable carries the wake-ups. Senders append at the back and readers take from the
 * front, so texts leave in the order they were sent. Completion ends waiting but leaves queued
 * texts readable, so a loop over receive drains the queue before the exception ends it. After
 * reset the same object accepts texts again.
 */
#include "tarnkit/messaging/core/Conduit.h"

#include <chrono>
#include <cmath>

#include "tarnkit/support/Clock.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit {
namespace {

[[noreturn]] void throwQueueEmpty() { throw Exception("QueueEmptyException", "Queue is empty"); }

}  // namespace

void Conduit::send(std::string item) {
    {
        std::lock_guard lock(mutex_);
        // Tested under the lock that complete takes, so once complete has returned no text is
        // added until a reset.
        if (completed_) return;
        dataQueue_.push_back(std::move(item));
    }
    // Notified after the lock is released, so the woken reader does not run straight into a held
    // mutex.
    condition_.notify_one();
}

std::string Conduit::receive() {
    std::unique_lock lock(mutex_);
    condition_.wait(lock, [this] { return !dataQueue_.empty() || completed_; });
    if (dataQueue_.empty()) {
        lock.unlock();
        throw Exception("ChannelCompletedException", "Channel has been completed");
    }
    std::string item = std::move(dataQueue_.front());
    dataQueue_.pop_front();
    return item;
}

void Conduit::complete() {
    {
        std::lock_guard lock(mutex_);
        completed_ = true;
    }
    condition_.notify_all();
}

void Conduit::reset() {
    {
        std::lock_guard lock(mutex_);
        completed_ = false;
    }
    condition_.notify_all();
}

bool Conduit::isEmpty() const {
    std::lock_guard lock(mutex_);
    return dataQueue_.empty();
}

std::string Conduit::front() const {
    std::unique_lock lock(mutex_);
    if (dataQueue_.empty()) {
        lock.unlock();
        throwQueueEmpty();
    }
    return dataQueue_.front();
}

void Conduit::pop() {
    std::unique_lock lock(mutex_);
    if (dataQueue_.empty()) {
        lock.unlock();
        throwQueueEmpty();
    }
    dataQueue_.pop_front();
}

// True does not promise an item: completion also ends the wait, and another reader may take the
// item first. Follow it with tryRead, which copes with an empty queue, rather than pop, which
// throws.
bool Conduit::waitToRead() {
    std::unique_lock lock(mutex_);
    condition_.wait(lock, [this] { return !dataQueue_.empty() || completed_; });
    return true;
}

bool Conduit::waitToReadWithTimeout(double seconds) {
    std::unique_lock lock(mutex_);
    if (!dataQueue_.empty() || completed_) return true;
    if (!(seconds > 0)) return false;  // zero, negative or NaN: runs out at once
    // Waits longer than a century are a century (keeps the deadline representable).
    const double capped = std::min(seconds, 100.0 * 365 * 24 * 3600);
    auto wait = Clock::current()->toReal(
        std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(capped)));
    // There is no loop here: a wake that finds the queue empty and the channel open gives false
    // before the time is up.
    if (condition_.wait_for(lock, wait) == std::cv_status::timeout) return false;
    return !dataQueue_.empty() || completed_;
}

bool Conduit::tryRead(std::string& out) {
    std::lock_guard lock(mutex_);
    if (dataQueue_.empty()) return false;
    out = std::move(dataQueue_.front());
    dataQueue_.pop_front();
    return true;
}

void Conduit::setCapacity(std::uint64_t capacity) {
    std::lock_guard lock(mutex_);
    capacity_ = capacity;
}

std::string Conduit::getAt(std::uint64_t index) const {
    std::unique_lock lock(mutex_);
    if (index >= dataQueue_.size()) {
        lock.unlock();
        throw Exception("IndexOutOfRangeException", "Index out of range");
    }
    return dataQueue_[index];
}

std::uint64_t Conduit::size() const {
    std::lock_guard lock(mutex_);
    return dataQueue_.size();
}

std::string Conduit::getId() const {
    std::lock_guard lock(mutex_);
    return channelId_;
}

void Conduit::setEmpty() {
    {
        std::lock_guard lock(mutex_);
        dataQueue_.clear();
    }
    condition_.notify_all();
}

}  // namespace tarnkit
