/*
 * Keeps one replaceable process-wide clock, through which clockNow() and pauseFor() read time and
 * sleep.
 */
#include "tarnkit/support/Clock.h"

#include <atomic>
#include <thread>

namespace tarnkit {
namespace {

// Never destroyed: library threads still running while the process exits read it.
std::shared_ptr<const Clock>& installed() {
    static auto* clock = new std::shared_ptr<const Clock>(std::make_shared<Clock>());
    return *clock;
}

}  // namespace

Clock::TimePoint Clock::now() const { return std::chrono::steady_clock::now(); }

void Clock::sleepFor(Duration d) const { std::this_thread::sleep_for(d); }

Clock::Duration Clock::toReal(Duration d) const { return d; }

// The atomic load pairs with the store in setCurrent(), so threads may read while another installs
// a clock. The returned pointer keeps the old clock alive for a caller still sleeping on it.
std::shared_ptr<const Clock> Clock::current() { return std::atomic_load(&installed()); }

void Clock::setCurrent(std::shared_ptr<const Clock> clock) {
    if (!clock) clock = std::make_shared<Clock>();
    std::atomic_store(&installed(), std::move(clock));
}

// A speed of zero or below, or NaN, becomes 1.0, which keeps the division in toReal() valid.
ScaledClock::ScaledClock(double speed)
    : speed_(speed > 0 ? speed : 1.0), origin_(std::chrono::steady_clock::now()) {}

Clock::TimePoint ScaledClock::now() const {
    auto real = std::chrono::steady_clock::now() - origin_;
    return origin_ + std::chrono::duration_cast<Duration>(real * speed_);
}

void ScaledClock::sleepFor(Duration d) const { std::this_thread::sleep_for(toReal(d)); }

// The inverse of the scaling in now(): at speed 1000, 3 s of this clock take 3 ms.
Clock::Duration ScaledClock::toReal(Duration d) const {
    return std::chrono::duration_cast<Duration>(d / speed_);
}

Clock::TimePoint clockNow() { return Clock::current()->now(); }

void pauseFor(Clock::Duration d) { Clock::current()->sleepFor(d); }

}  // namespace tarnkit
