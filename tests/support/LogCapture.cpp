/*
 * Replaces the library's log sink and console sink with two that keep their lines in memory, and
 * puts the earlier sinks back on destruction. The sinks and the query methods share one State and
 * hold its mutex, so other threads may log while a test reads. Overlapping captures must end in
 * reverse order of creation, since each restores the sinks it found.
 */
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace tarnkit::test {

LogCapture::LogCapture() : state_(std::make_shared<State>()) {
    // The sinks hold the state by shared pointer and not through this object, so the state lives
    // as long as either sink does.
    auto state = state_;
    previous_ = log::setSink([state](std::string_view line) {
        std::lock_guard lock(state->mutex);
        state->lines.emplace_back(line);
    });
    previousConsole_ = log::setConsoleSink([state](std::string_view line) {
        std::lock_guard lock(state->mutex);
        state->console.emplace_back(line);
    });
}

LogCapture::~LogCapture() {
    log::setSink(std::move(previous_));
    log::setConsoleSink(std::move(previousConsole_));
    // A failed test shows the end of what the library logged, for a fault that a run seldom hits.
    if (::testing::Test::HasFailure()) {
        constexpr std::size_t kShown = 200;
        std::lock_guard lock(state_->mutex);
        const auto& lines = state_->lines;
        // With 250 lines the output starts at index 50 and shows the last 200; with 200 or fewer
        // it starts at 0.
        const std::size_t first = lines.size() > kShown ? lines.size() - kShown : 0;
        std::fprintf(stderr, "-- log of the failed test (%zu of %zu lines) --\n", lines.size() - first, lines.size());
        for (std::size_t i = first; i < lines.size(); ++i) std::fprintf(stderr, "%s\n", lines[i].c_str());
        std::fprintf(stderr, "-- end of log --\n");
    }
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

std::vector<std::string> LogCapture::consoleLines() const {
    std::lock_guard lock(state_->mutex);
    return state_->console;
}

bool LogCapture::contains(const std::string& line) const {
    std::lock_guard lock(state_->mutex);
    for (const auto& l : state_->lines) {
        if (l == line) return true;
    }
    return false;
}

// A line counts once however often it holds the fragment, and console lines are not searched.
std::size_t LogCapture::count(const std::string& fragment) const {
    std::lock_guard lock(state_->mutex);
    std::size_t n = 0;
    for (const auto& l : state_->lines) {
        if (l.find(fragment) != std::string::npos) ++n;
    }
    return n;
}

// Lines dropped here are also absent from the output of a failed test.
void LogCapture::clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
    state_->console.clear();
}

}  // namespace tarnkit::test
