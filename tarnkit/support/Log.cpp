#include "tarnkit/support/Log.h"

#include <cstdio>
#include <mutex>
#include <syslog.h>

namespace tarnkit::log {
namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

void writeTo(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

Sink& logSink() {
    static Sink s;
    return s;
}

Sink& consoleSink() {
    static Sink s;
    return s;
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
