#include "tests/support/LogCapture.h"

namespace tarnkit::test {

LogCapture::LogCapture() : state_(std::make_shared<State>()) {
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

std::size_t LogCapture::count(const std::string& fragment) const {
    std::lock_guard lock(state_->mutex);
    std::size_t n = 0;
    for (const auto& l : state_->lines) {
        if (l.find(fragment) != std::string::npos) ++n;
    }
    return n;
}

void LogCapture::clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
    state_->console.clear();
}

}  // namespace tarnkit::test
