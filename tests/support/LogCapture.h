#pragma once
// Captures the system log (and optionally the console sink) for the life of the object.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tarnkit/support/Clock.h"
#include "tarnkit/support/Log.h"

namespace tarnkit::test {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    std::vector<std::string> consoleLines() const;
    // True when some captured line equals the text.
    bool contains(const std::string& line) const;
    // Number of captured lines that contain the fragment.
    std::size_t count(const std::string& fragment) const;
    // True when the fragment appears anywhere in the captured log.
    bool mentions(const std::string& fragment) const { return count(fragment) > 0; }
    void clear();

private:
    struct State {
        mutable std::mutex mutex;
        std::vector<std::string> lines;
        std::vector<std::string> console;
    };
    std::shared_ptr<State> state_;
    log::Sink previous_;
    log::Sink previousConsole_;
};

// Installs a clock for the life of the object; the real one comes back afterwards.
class InstalledClock {
public:
    explicit InstalledClock(std::shared_ptr<const Clock> clock) { Clock::setCurrent(std::move(clock)); }
    ~InstalledClock() { Clock::setCurrent(nullptr); }
    InstalledClock(const InstalledClock&) = delete;
    InstalledClock& operator=(const InstalledClock&) = delete;
};

// The speed for tests whose simulated printer must answer within a request's window: the usual
// window of 3 s still lasts 300 ms of real time, room for a loaded machine and a sanitized build.
inline constexpr double kSimulatorClockSpeed = 10.0;

// A window for waits that end on their bytes or token: at the tests' fastest clock (100 times
// real time) still ten seconds of real time, which no loaded machine misses.
inline constexpr double kGenerousMs = 1'000'000;

// Installs a faster clock for the life of the object.
class FastClock : public InstalledClock {
public:
    explicit FastClock(double speed = 50.0) : InstalledClock(std::make_shared<ScaledClock>(speed)) {}
};

}  // namespace tarnkit::test
