#pragma once
// What the threaded alert tests share: a transport on a simulated printer and real-time waits.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tarnkit/connections/link/TcpComm.h"
#include "tarnkit/messaging/core/Conduit.h"
#include "tarnkit/messaging/transport/JsonComm.h"
#include "tests/support/Eventually.h"
#include "tests/support/simulator/PrinterSimulator.h"

namespace tarnkit::test {

using namespace std::chrono_literals;


// Takes n items from the channel, waiting (real time) for each.
inline std::vector<std::string> takeItems(Conduit& channel, std::size_t n,
                                          std::chrono::milliseconds timeout = 5000ms) {
    std::vector<std::string> items;
    eventually([&] {
        std::string item;
        while (items.size() < n && channel.tryRead(item)) items.push_back(item);
        return items.size() >= n;
    }, timeout);
    return items;
}

// Texts collected from callbacks on other threads.
class Collected {
public:
    void add(std::string text) {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(text));
    }
    std::vector<std::string> items() const {
        std::lock_guard lock(mutex_);
        return items_;
    }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> items_;
};

// An open link to the printer's management port and a transport over it.
struct PrinterLink {
    explicit PrinterLink(PrinterSimulator& printer)
        : link(TcpComm::withIPAddress(printer.address(), printer.managementPort())) {
        link->open();
        comm = std::make_shared<JsonComm>(link, CommType::TCP_COMM);
        printer.waitForOpenConnections(printer.managementPort(), 1, 5000ms);
    }
    ~PrinterLink() {
        comm->stop();
        link->close();
    }
    std::shared_ptr<TcpComm> link;
    std::shared_ptr<JsonComm> comm;
};

}  // namespace tarnkit::test
