#include "tarnkit/support/Log.h"

#include <cxxabi.h>
#include <pthread.h>
#include <syslog.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tarnkit::log {
namespace {

using SharedSink = std::shared_ptr<const Sink>;

// What setSink hands back: a call of the replaced sink itself, not of a copy.
struct SharedCall {
    SharedSink sink;
    void operator()(std::string_view text) const { (*sink)(text); }
};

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

// The lines this thread holds back (see LockHoldingLines). Plain values, so that a thread writing while
// the process exits finds them whatever has been destroyed: the list exists only while lines are
// held.
struct HeldLine {
    bool console;
    std::string text;
};
thread_local int holdDepth = 0;
thread_local std::vector<HeldLine>* heldLines = nullptr;

void writeTo(std::FILE* stream, std::string_view text) {
    // One line stays whole among the lines of other threads.
    flockfile(stream);
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
    funlockfile(stream);
}

void deliver(bool console, std::string_view text) {
    SharedSink sink;
    {
        std::lock_guard lock(sinkMutex());
        sink = console ? consoleSink() : logSink();
    }
    if (!sink) {
        writeTo(console ? stdout : stderr, text);
        return;
    }
    try {
        (*sink)(text);
    } catch (abi::__forced_unwind&) {
        throw;  // the thread is being ended: let it go
    } catch (...) {
        // A log line never ends the program, nor the work of the thread that wrote it.
    }
}

void write(bool console, std::string_view text) {
    if (holdDepth > 0) {
        if (!heldLines) heldLines = new std::vector<HeldLine>;
        heldLines->push_back(HeldLine{console, std::string(text)});
        return;
    }
    deliver(console, text);
}

Sink replace(SharedSink& slot, Sink sink) {
    SharedSink fresh;
    if (const auto* shared = sink.target<SharedCall>()) {
        fresh = shared->sink;  // a sink handed back before: installed as itself
    } else if (sink) {
        fresh = std::make_shared<const Sink>(std::move(sink));
    }
    SharedSink old;
    {
        std::lock_guard lock(sinkMutex());
        old = std::exchange(slot, std::move(fresh));
    }
    if (!old) return Sink{};
    return SharedCall{std::move(old)};
}

}  // namespace

void line(std::string_view text) { write(false, text); }

void console(std::string_view text) { write(true, text); }

Sink setSink(Sink sink) { return replace(logSink(), std::move(sink)); }

Sink setConsoleSink(Sink sink) { return replace(consoleSink(), std::move(sink)); }

void useSyslog(const char* ident) {
    openlog(ident, LOG_PID, LOG_USER);
    setSink([](std::string_view text) {
        syslog(LOG_INFO, "%.*s", static_cast<int>(text.size()), text.data());
    });
}

namespace {

void hold() { ++holdDepth; }

// Lets the held lines out once the outermost hold goes. Lines that the sinks write meanwhile go
// straight through: nothing is held any more.
void release() {
    if (--holdDepth > 0) return;
    std::unique_ptr<std::vector<HeldLine>> lines(std::exchange(heldLines, nullptr));
    if (!lines) return;
    for (const auto& held : *lines) deliver(held.console, held.text);
}

}  // namespace

LockHoldingLines::LockHoldingLines(std::mutex& mutex) : mutex_(mutex), unwinding_(std::uncaught_exceptions()) {
    hold();
    try {
        mutex_.lock();
    } catch (...) {
        release();
        throw;
    }
}

LockHoldingLines::~LockHoldingLines() noexcept(false) {
    mutex_.unlock();
    if (std::uncaught_exceptions() <= unwinding_) {
        release();
        return;
    }
    int previous = PTHREAD_CANCEL_ENABLE;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous);
    release();
    pthread_setcancelstate(previous, nullptr);
}

}  // namespace tarnkit::log
