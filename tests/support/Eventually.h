#pragma once
// Waits in real time for a condition that another thread brings about.

#include <chrono>
#include <functional>
#include <thread>

namespace tarnkit::test {

// True once the condition holds; false when it still does not after the timeout.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace tarnkit::test
