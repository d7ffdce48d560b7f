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

// Writes one line to the system log.
void line(std::string_view text);
// Writes one line to the console sink (standard output unless replaced).
void console(std::string_view text);

// Replaces the sinks; an empty function restores the default. Returns the previous sink.
// A sink runs on whichever thread writes the line, library threads included, and is called
// under no lock: several threads may be inside it at once, it may write to the log itself, and
// a call under way when the sink is replaced still finishes in the old one.
Sink setSink(Sink sink);
Sink setConsoleSink(Sink sink);
// Sends system log lines to syslog(3) under the given identity.
void useSyslog(const char* ident = "tarnkit");

// While one lives on a thread, the lines that thread writes (to either sink) are held, and the
// outermost one writes them in order when it goes. Made before a lock of the library is taken
// and so gone after it is released, it keeps the sink out from under that lock.
class HoldLines {
public:
    HoldLines();
    ~HoldLines();
    HoldLines(const HoldLines&) = delete;
    HoldLines& operator=(const HoldLines&) = delete;
};

}  // namespace tarnkit::log
