#pragma once
// Counts how often a thread has gone to sleep, to show that a wait sleeps instead of polling.

#include <sys/resource.h>

namespace tarnkit::test {

// Voluntary context switches of the calling thread so far.
inline long sleepsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

}  // namespace tarnkit::test
