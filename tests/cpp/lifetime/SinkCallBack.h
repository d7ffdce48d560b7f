#pragma once
// A log sink that calls back into the library at one line it sees, and a bounded wait for both the
// call back and what made the library write the line. A line written under a lock that the call
// back needs (or while another thread waits under it) makes them wait for each other: the wait
// then runs out instead of holding up the test.

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "tarnkit/support/Log.h"

namespace tarnkit::test {

struct SinkCallBack {
    // The sink acts at the first line that begins with this text (in either sink) ...
    std::string line;
    // ... written on a thread of this name (any thread when empty).
    std::string thread;
    // Makes the library write the line; runs on a thread of its own.
    std::function<void()> provoke;
    // What the sink does there, on the thread that wrote the line.
    std::function<void()> callBack;
};

inline std::string currentThreadName() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// Runs the scenario with its sink installed; empty when the call back and the provoking call both
// returned within `bound`, otherwise what did not happen. A scenario that did not finish is left
// to the threads stuck in it: they keep it, and the caller must keep alive what it refers to.
inline std::string runSinkCallBack(std::shared_ptr<SinkCallBack> scenario, std::chrono::milliseconds bound) {
    struct Progress {
        std::mutex mutex;
        std::condition_variable changed;
        bool claimed = false;
        bool calledBack = false;
        bool provoked = false;
    };
    auto progress = std::make_shared<Progress>();
    auto sink = [scenario, progress](std::string_view line) {
        if (line.substr(0, scenario->line.size()) != scenario->line) return;
        if (!scenario->thread.empty() && currentThreadName() != scenario->thread) return;
        {
            std::lock_guard lock(progress->mutex);
            if (std::exchange(progress->claimed, true)) return;
        }
        scenario->callBack();
        std::lock_guard lock(progress->mutex);
        progress->calledBack = true;
        progress->changed.notify_all();
    };
    log::Sink previous = log::setSink(sink);
    log::Sink previousConsole = log::setConsoleSink(sink);
    std::thread provoker([scenario, progress] {
        scenario->provoke();
        std::lock_guard lock(progress->mutex);
        progress->provoked = true;
        progress->changed.notify_all();
    });
    std::unique_lock lock(progress->mutex);
    const bool finished =
        progress->changed.wait_for(lock, bound, [&] { return progress->provoked && progress->calledBack; });
    const bool claimed = progress->claimed;
    lock.unlock();
    log::setSink(std::move(previous));
    log::setConsoleSink(std::move(previousConsole));
    if (!finished) {
        provoker.detach();
        return claimed ? "the call back and the line's writer wait for each other" : "the line was not written";
    }
    provoker.join();
    return "";
}

}  // namespace tarnkit::test
