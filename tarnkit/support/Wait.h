#pragma once
// Waits on file descriptors against the library clock: a waiting thread sleeps until a
// descriptor is ready or its deadline passes, and is not woken otherwise.

#include <cstddef>

#include <poll.h>

#include "tarnkit/support/Clock.h"

namespace tarnkit {

// A timeout in milliseconds as the waits take it: capped at about 30 years either way, and a
// timeout that is not a number counts as 0.
double boundedMilliseconds(double ms);

// The moment boundedMilliseconds(ms) of the library clock after start.
Clock::TimePoint deadlineAfter(Clock::TimePoint start, double ms);

// Polls the descriptors (negative ones are ignored) until one of them reports an event or the
// library clock reaches the deadline. Returns the number of descriptors with events, 0 at the
// deadline. An interrupted wait resumes.
int pollUntil(pollfd* fds, std::size_t count, Clock::TimePoint deadline);

// Pauses for d of the library clock, or until `wakeFd` polls readable (a negative `wakeFd`
// gives a plain pause). True when woken before the end of the pause.
bool pauseOrWake(Clock::Duration d, int wakeFd);

}  // namespace tarnkit
