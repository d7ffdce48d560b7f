#pragma once
// The one clock behind every fixed pause, poll and deadline of the library.
//
// The real clock is the default. Tests install a faster clock so that a request that polls for
// its whole three-second timeout finishes in milliseconds, with the same number of polls.

#include <chrono>
#include <memory>

namespace tarnkit {

class Clock {
public:
    using Duration = std::chrono::steady_clock::duration;
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;

    virtual TimePoint now() const;
    // Pauses the calling thread for d of this clock's time.
    virtual void sleepFor(Duration d) const;
    // The real time that d of this clock's time takes (for timed waits on condition variables).
    virtual Duration toReal(Duration d) const;

    // The process-wide clock.
    static std::shared_ptr<const Clock> current();
    // Installs a clock; nullptr restores the real one.
    static void setCurrent(std::shared_ptr<const Clock> clock);
};

// A clock that runs `speed` times faster than real time.
class ScaledClock : public Clock {
public:
    explicit ScaledClock(double speed);

    TimePoint now() const override;
    void sleepFor(Duration d) const override;
    Duration toReal(Duration d) const override;

private:
    double speed_;
    TimePoint origin_;
};

// Shorthands over Clock::current().
Clock::TimePoint clockNow();
void pauseFor(Clock::Duration d);

}  // namespace tarnkit
