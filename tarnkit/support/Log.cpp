#include "tarnkit/support/Log.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>
#include <syslog.h>

namespace tarnkit::log {
namespace {

using SharedSink = std::shared_ptr<const Sink>;

// The sinks and their lock are never destroyed: library threads still running while the process
// exits write to them. The lock guards only the slots: a sink is called outside it, so a slow
// sink stalls no other thread and a sink may itself write to the log. A sink replaced while
// some thread is inside it stays alive until that call returns.
std::mutex& sinkMutex() {
    static auto* m = new std::mutex;
    return *m;
}

SharedSink& logSink() {
    static auto* s = new SharedSink;
    return *s;
}

SharedSink& consoleSink() {
    static auto* s = new SharedSink;
    return *s;
}

void writeTo(std::FILE* stream, std::string_view text) {
    // One line stays whole among the lines of other threads.
    flockfile(stream);
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
    funlockfile(stream);
}

// The lines this thread holds (see HoldLines), with the sink each is for.
struct HeldLine {
    bool console;
    std::string text;
};
thread_local int holdDepth = 0;
thread_local std::vector<HeldLine> heldLines;

void writeThrough(SharedSink& slot, std::FILE* fallback, std::string_view text) {
    SharedSink sink;
    {
        std::lock_guard lock(sinkMutex());
        sink = slot;
    }
    if (sink) {
        (*sink)(text);
    } else {
        writeTo(fallback, text);
    }
}

Sink replace(SharedSink& slot, Sink sink) {
    SharedSink fresh = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
    SharedSink old;
    {
        std::lock_guard lock(sinkMutex());
        old = std::exchange(slot, std::move(fresh));
    }
    return old ? *old : Sink{};
}

}  // namespace

void line(std::string_view text) {
    if (holdDepth > 0) {
        heldLines.push_back({false, std::string(text)});
        return;
    }
    writeThrough(logSink(), stderr, text);
}

void console(std::string_view text) {
    if (holdDepth > 0) {
        heldLines.push_back({true, std::string(text)});
        return;
    }
    writeThrough(consoleSink(), stdout, text);
}

HoldLines::HoldLines() { ++holdDepth; }

HoldLines::~HoldLines() {
    if (--holdDepth > 0) return;
    // A sink may write lines, and hold some itself, while these are written.
    std::vector<HeldLine> lines = std::move(heldLines);
    heldLines.clear();
    for (const auto& held : lines) {
        if (held.console) {
            console(held.text);
        } else {
            line(held.text);
        }
    }
}

Sink setSink(Sink sink) { return replace(logSink(), std::move(sink)); }

Sink setConsoleSink(Sink sink) { return replace(consoleSink(), std::move(sink)); }

void useSyslog(const char* ident) {
    openlog(ident, LOG_PID, LOG_USER);
    setSink([](std::string_view text) {
        syslog(LOG_INFO, "%.*s", static_cast<int>(text.size()), text.data());
    });
}

}  // namespace tarnkit::log
