// The samples talk to fixed loopback addresses (127.0.0.112 and 127.0.0.113), so a test run of
// another build on this machine may hold one for a while: these helpers wait for it. Every test
// on such an address holds the address's lock for its whole run, printer and samples included,
// so two suites on one machine take turns instead of reaching each other's printer.
#pragma once

#include "tests/support/simulator/PrinterSimulator.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace samples::test {

inline constexpr std::chrono::seconds AddressWait{180};

// An exclusive lock on a loopback address, shared by every process on this machine: an flock on
// a file named after the address. Programs the test starts do not inherit it.
class AddressLock {
public:
    explicit AddressLock(const std::string& address)
    {
        const std::string path = "/tmp/tarnkit-loopback-" + address + ".lock";
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) throw std::runtime_error("cannot open " + path);
        fchmod(fd_, 0666);  // whoever runs the next suite may take it too
        const auto deadline = std::chrono::steady_clock::now() + AddressWait;
        while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                close(fd_);
                throw std::runtime_error("address held by another test run: " + address);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~AddressLock() { close(fd_); }
    AddressLock(const AddressLock&) = delete;
    AddressLock& operator=(const AddressLock&) = delete;

private:
    int fd_ = -1;
};

// A simulated printer on a fixed address, with the address's lock held while it lives.
class FixedPrinter {
public:
    explicit FixedPrinter(const std::string& address) : lock_(address)
    {
        const auto deadline = std::chrono::steady_clock::now() + AddressWait;
        while (!printer_) {
            try {
                printer_ = std::make_unique<tarnkit::test::PrinterSimulator>(address);
            } catch (const std::runtime_error&) {
                // A program outside the test suites (the demo) may still hold the address.
                if (std::chrono::steady_clock::now() > deadline) throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    }
    tarnkit::test::PrinterSimulator* operator->() const { return printer_.get(); }
    tarnkit::test::PrinterSimulator& operator*() const { return *printer_; }

private:
    AddressLock lock_;  // declared first: released after the printer is gone
    std::unique_ptr<tarnkit::test::PrinterSimulator> printer_;
};

// A simulated printer on the address, once the address is free.
inline FixedPrinter printerAt(const std::string& address) { return FixedPrinter(address); }

// Nothing listens on the address's ports 3007 and 9100 while this lives: both are bound without
// listening, so connections are refused and no other test can put a printer there meanwhile.
class NoPrinterAt {
public:
    explicit NoPrinterAt(const std::string& address) : lock_(address)
    {
        const auto deadline = std::chrono::steady_clock::now() + AddressWait;
        while (!(bindPort(address, 3007, management_) && bindPort(address, 9100, raw_))) {
            release();
            if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("address busy: " + address);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~NoPrinterAt() { release(); }
    NoPrinterAt(const NoPrinterAt&) = delete;
    NoPrinterAt& operator=(const NoPrinterAt&) = delete;

private:
    static bool bindPort(const std::string& address, std::uint16_t port, int& fd)
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        inet_pton(AF_INET, address.c_str(), &at.sin_addr);
        return fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    }
    void release()
    {
        for (int* fd : {&management_, &raw_}) {
            if (*fd >= 0) close(*fd);
            *fd = -1;
        }
    }

    AddressLock lock_;  // declared first: released after the ports are
    int management_ = -1;
    int raw_ = -1;
};

}  // namespace samples::test
