#pragma once
// The threads of this process, from /proc/self/task.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>

#include "tarnkit/support/Log.h"

namespace tarnkit::test {

// Whether the task has begun to exit. A thread that has been joined may still be listed for a
// moment, but the kernel has marked it exiting (PF_EXITING in the flags of its stat line) before
// the join returned. A task gone meanwhile counts as exiting.
inline bool taskExiting(const std::filesystem::path& task) {
    constexpr unsigned long kExiting = 0x4;
    std::ifstream statFile(task / "stat");
    std::string stat;
    std::getline(statFile, stat);
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return true;
    // After the name: state, ppid, pgrp, session, tty, tpgid, flags.
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    unsigned long flags = 0;
    for (int i = 0; i < 7 && fields >> field; ++i) {
        if (i == 6) flags = std::stoul(field);
    }
    return (flags & kExiting) != 0;
}

// The threads of this process that have not begun to exit.
inline std::size_t threadCount() {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        if (!taskExiting(entry.path())) ++n;
    }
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

// How often the threads of that name have gone to sleep so far (their voluntary context switches).
inline long sleepsOfThreads(const std::string& name) {
    long total = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string threadName;
        if (!std::getline(comm, threadName) || threadName != name) continue;
        std::ifstream status(entry.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::stol(line.substr(24));
        }
    }
    return total;
}

// The names of the library's threads ("tarnkit-...") that have not begun to exit.
inline std::vector<std::string> liveLibraryThreads() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (!std::getline(comm, name) || name.rfind("tarnkit-", 0) != 0) continue;
        if (!taskExiting(entry.path())) names.push_back(name);
    }
    return names;
}

// While armed, every line that the library threads of one name write to the log takes `delay`
// (the lines are dropped). A thread that its owner does not wait for is then still running when
// the owner's release returns, whatever the machine's timing: liveLibraryThreads() sees it. Only
// the thread under test is slowed: slowing the threads its owner does wait for would give an
// unjoined one time to end meanwhile.
class SlowLibraryLines {
public:
    explicit SlowLibraryLines(std::chrono::milliseconds delay = std::chrono::milliseconds(150))
        : state_(std::make_shared<State>()) {
        auto state = state_;
        state->delay = delay;
        previous_ = log::setSink([state](std::string_view) {
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            if (state->slowed(name)) std::this_thread::sleep_for(state->delay);
        });
    }
    ~SlowLibraryLines() { log::setSink(std::move(previous_)); }
    SlowLibraryLines(const SlowLibraryLines&) = delete;
    SlowLibraryLines& operator=(const SlowLibraryLines&) = delete;

    // Slows the threads of that name ("tarnkit-rx", ...).
    void arm(const std::string& threadName) {
        std::lock_guard lock(state_->mutex);
        state_->threadName = threadName;
    }
    void disarm() { arm(""); }

private:
    struct State {
        std::mutex mutex;
        std::string threadName;
        std::chrono::milliseconds delay{};

        bool slowed(const char* name) {
            std::lock_guard lock(mutex);
            return !threadName.empty() && threadName == name;
        }
    };
    std::shared_ptr<State> state_;
    log::Sink previous_;
};

}  // namespace tarnkit::test
