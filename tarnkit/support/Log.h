#pragma once
// The process-wide system log: one line per call, no level and no prefix.
//
// Lines go to a sink: standard error by default, syslog on request, or any function (tests
// capture lines this way). The low-level USB failure lines go to the separate "console" sink,
// standard output by default.

#include <functional>
#include <string>
#include <string_view>

namespace tarnkit::log {

using Sink = std::function<void(std::string_view line)>;

// Writes one line to the system log. What the sink throws is caught: that line is lost, and the
// writer carries on.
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

// While one lives, the lines that this thread writes (to either sink) are held back; they reach
// the sinks, in order, when the outermost one on the thread goes. The library declares one
// before taking a lock under which lines are written, so the sinks see them once that lock is
// released.
class HeldLines {
public:
    HeldLines();
    ~HeldLines();
    HeldLines(const HeldLines&) = delete;
    HeldLines& operator=(const HeldLines&) = delete;
};

}  // namespace tarnkit::log
