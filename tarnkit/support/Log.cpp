#include "tarnkit/support/Log.h"

#include <cstdio>
#include <mutex>
#include <syslog.h>

namespace tarnkit::log {
namespace {

// The sinks and their lock are never destroyed: library threads still running while the process
// exits write to them.
std::mutex& sinkMutex() {
    static auto* m = new std::mutex;
    return *m;
}

void writeTo(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

Sink& logSink() {
    static auto* s = new Sink;
    return *s;
}

Sink& consoleSink() {
    static auto* s = new Sink;
    return *s;
}

}  // namespace

void line(std::string_view text) {
    std::lock_guard lock(sinkMutex());
    if (logSink()) {
        logSink()(text);
    } else {
        writeTo(stderr, text);
    }
}

void console(std::string_view text) {
    std::lock_guard lock(sinkMutex());
    if (consoleSink()) {
        consoleSink()(text);
    } else {
        writeTo(stdout, text);
    }
}

Sink setSink(Sink sink) {
    std::lock_guard lock(sinkMutex());
    Sink old = std::move(logSink());
    logSink() = std::move(sink);
    return old;
}

Sink setConsoleSink(Sink sink) {
    std::lock_guard lock(sinkMutex());
    Sink old = std::move(consoleSink());
    consoleSink() = std::move(sink);
    return old;
}

void useSyslog(const char* ident) {
    openlog(ident, LOG_PID, LOG_USER);
    setSink([](std::string_view text) {
        syslog(LOG_INFO, "%.*s", static_cast<int>(text.size()), text.data());
    });
}

}  // namespace tarnkit::log
