#pragma once
// The number of threads of this process, from /proc/self/task.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <thread>

namespace tarnkit::test {

inline std::size_t threadCount() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// Waits (real time) until the count is at most n; the count seen last.
inline std::size_t waitForThreadCount(std::size_t n, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    std::size_t now = threadCount();
    while (now > n && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        now = threadCount();
    }
    return now;
}

}  // namespace tarnkit::test
