#pragma once
// The process-wide system log: one line per call, no level and no prefix.
//
// Lines go to a sink: standard error by default, syslog on request, or any function (tests
// capture lines this way). The low-level USB failure lines go to the separate "console" sink,
// standard output by default.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace tarnkit::log {

using Sink = std::function<void(std::string_view line)>;

// Writes one line to the system log. What the sink throws is caught: that line is lost, and the
// writer carries on. A sink may end its thread (pthread_exit, cancellation), except at a line that
// a destructor writes: a thread cannot leave a destructor that way, and the process ends.
void line(std::string_view text);
// Writes one line to the console sink (standard output unless replaced), as line() does.
void console(std::string_view text);

// Replaces the sinks; an empty function restores the default. Returns the previous sink, shared
// rather than copied (a copy would read the state it captured while other threads run it): the
// function returned calls that very sink, and installing it again installs that sink.
// A sink runs on whichever thread writes the line, library threads included, and is called
// under no lock of the library: several threads may be inside it at once, it may write to the
// log itself, call into the object that wrote the line (or drop it, on that object's own
// thread), and a call under way when the sink is replaced still finishes in the old one.
Sink setSink(Sink sink);
Sink setConsoleSink(Sink sink);
// Sends system log lines to syslog(3) under the given identity.
void useSyslog(const char* ident = "tarnkit");

// A lock of the library under which lines are written. It holds back the lines this thread
// writes (to either sink) from before it takes the mutex until after it has released it; then
// they reach the sinks, in order, so no sink ever runs under the lock. Releasing runs the sinks:
// a sink that ends its thread there (pthread_exit, or cancellation at a point inside it) ends
// only that thread, after the mutex is free. Nested locks hold the lines until the outermost goes.
// While an exception unwinds through the release, cancellation is held off for the sinks (C++
// cannot unwind two things at once); a sink that calls pthread_exit then ends the process.
class LockHoldingLines {
public:
    explicit LockHoldingLines(std::mutex& mutex);
    ~LockHoldingLines() noexcept(false);
    LockHoldingLines(const LockHoldingLines&) = delete;
    LockHoldingLines& operator=(const LockHoldingLines&) = delete;

private:
    std::mutex& mutex_;
    int unwinding_;  // exceptions in flight when it was taken
};

}  // namespace tarnkit::log
