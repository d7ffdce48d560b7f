#pragma once
// A thread-safe first-in first-out channel of texts with a "completed" flag.
//
// Completing a channel wakes every waiter and makes further sends vanish; items already queued
// can still be taken. Exceptions are tarnkit::Exception with the names "ChannelCompletedException",
// "QueueEmptyException" and "IndexOutOfRangeException".

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

namespace tarnkit {

class Conduit {
public:
    Conduit() = default;
    Conduit(const Conduit&) = delete;
    Conduit& operator=(const Conduit&) = delete;

    // Appends the item and wakes one waiter; drops it silently once completed.
    void send(std::string item);
    // Blocks until an item is queued or the channel is completed; takes the oldest item.
    // Throws "ChannelCompletedException" when completed and empty.
    std::string receive();
    void complete();
    void reset();
    bool isEmpty() const;
    // The oldest item, left queued; throws "QueueEmptyException" when empty.
    std::string front() const;
    // Removes the oldest item; throws "QueueEmptyException" when empty.
    void pop();
    // Blocks until an item is queued or the channel is completed; always true.
    bool waitToRead();
    // One timed wait (in seconds): true when an item is queued or the channel is completed.
    bool waitToReadWithTimeout(double seconds);
    // Takes the oldest item into out when there is one; never blocks.
    bool tryRead(std::string& out);
    // Recorded only; the queue is never bounded.
    void setCapacity(std::uint64_t capacity);
    // The item at that position (0 = oldest), left queued; throws "IndexOutOfRangeException".
    std::string getAt(std::uint64_t index) const;
    std::uint64_t size() const;
    std::string getId() const;
    // Removes every queued item and wakes all waiters.
    void setEmpty();

private:
    mutable std::mutex mutex_;
    std::condition_variable condition_;
    std::deque<std::string> dataQueue_;
    bool completed_ = false;
    std::uint64_t capacity_ = 0;
    std::string channelId_;
};

}  // namespace tarnkit
