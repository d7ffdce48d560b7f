/*
 * Turns millisecond timeouts into deadlines on the library clock and sleeps in ppoll until a
 * descriptor reports or the deadline passes. Deadlines are compared in library time; only the
 * timeout handed to ppoll is converted to real time.
 */
#include "tarnkit/support/Wait.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>

namespace tarnkit {

double boundedMilliseconds(double ms) {
    constexpr double kLongest = 1e12;
    // NaN is tested first because std::clamp would hand it back unchanged.
    return std::isnan(ms) ? 0.0 : std::clamp(ms, -kLongest, kLongest);
}

Clock::TimePoint deadlineAfter(Clock::TimePoint start, double ms) {
    return start + std::chrono::duration_cast<Clock::Duration>(
                       std::chrono::duration<double, std::milli>(boundedMilliseconds(ms)));
}

int pollUntil(pollfd* fds, std::size_t count, Clock::TimePoint deadline) {
    while (true) {
        auto clock = Clock::current();
        auto left = deadline - clock->now();
        // A deadline already past still polls once with a zero timeout, so a descriptor that is
        // ready wins over the deadline.
        if (left < Clock::Duration::zero()) left = Clock::Duration::zero();
        auto real = std::chrono::duration_cast<std::chrono::nanoseconds>(clock->toReal(left));
        timespec timeout{static_cast<time_t>(real.count() / 1000000000),
                         static_cast<long>(real.count() % 1000000000)};
        int ready = ::ppoll(fds, count, &timeout, nullptr);
        if (ready > 0) return ready;
        if (ready < 0 && errno != EINTR) return 0;
        // The real time ran out; the library clock may still be a hair short of the deadline.
        if (ready == 0 && clock->now() >= deadline) return 0;
    }
}

bool pauseOrWake(Clock::Duration d, int wakeFd) {
    if (wakeFd < 0) {
        pauseFor(d);
        return false;
    }
    pollfd wake{wakeFd, POLLIN, 0};
    return pollUntil(&wake, 1, clockNow() + d) > 0;
}

}  // namespace tarnkit
