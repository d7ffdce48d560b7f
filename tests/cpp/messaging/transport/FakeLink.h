/*
 * Calls on the link append to a list of writes or raise a counter, and deliver() fills one receive
 * buffer that both read() and takeReceivedData() empty. The mutex covers the writes, the buffer
 * and the read count, while the other two counters are atomic, so a test can look at them while a
 * transport thread is working.
 */
#pragma once
// A link that records what is written to it and hands out scripted bytes, standing in for the
// Bluetooth and USB links (which need hardware).

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tarnkit/connections/link/AComm.h"

namespace tarnkit::test {

class FakeLink : public AComm {
public:
    void write(const std::optional<Bytes>& data) override {
        std::lock_guard lock(mutex_);
        // A null argument is stored as a marker text, which keeps it distinct from an empty write.
        writes_.push_back(data ? toString(*data) : "<null>");
    }
    std::optional<Bytes> read() override {
        std::lock_guard lock(mutex_);
        ++reads_;
        if (!buffer_) return std::nullopt;
        Bytes out = std::move(*buffer_);
        // The buffer stays present but empty, so later calls give zero bytes; null comes only
        // before the first deliver().
        buffer_ = Bytes{};
        return out;
    }
    std::optional<Bytes> takeReceivedData() override {
        std::lock_guard lock(mutex_);
        if (!buffer_) return std::nullopt;
        Bytes out = std::move(*buffer_);
        buffer_ = Bytes{};
        return out;
    }
    void runEventLoop(double) override { ++eventLoops_; }
    void asyncListenRead() override { ++listens_; }

    // Bytes the link "receives".
    void deliver(const std::string& bytes) {
        std::lock_guard lock(mutex_);
        if (!buffer_) buffer_ = Bytes{};
        buffer_->insert(buffer_->end(), bytes.begin(), bytes.end());
    }
    std::vector<std::string> writes() const {
        std::lock_guard lock(mutex_);
        return writes_;
    }
    int reads() const {
        std::lock_guard lock(mutex_);
        return reads_;
    }
    int eventLoops() const { return eventLoops_; }
    int listens() const { return listens_; }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> writes_;
    std::optional<Bytes> buffer_;
    int reads_ = 0;
    std::atomic<int> eventLoops_{0};
    std::atomic<int> listens_{0};
};

}  // namespace tarnkit::test
