#pragma once
// Ending a thread with the object that owns it.

#include <thread>

namespace tarnkit {

// Waits for the thread, unless the caller is that thread: its owner is going on it (a sink or
// callback dropped the last reference), and a thread cannot wait for itself. It then runs on
// detached to its end, so it must touch nothing but what it holds itself (a shared core).
inline void joinUnlessCurrent(std::thread& thread) {
    if (!thread.joinable()) return;
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
    } else {
        thread.join();
    }
}

}  // namespace tarnkit
