// The samples talk to fixed loopback addresses (127.0.0.112 and 127.0.0.113), so a test run of
// another build on this machine may hold one for a while: these helpers wait for it.
#pragma once

#include "tests/support/simulator/PrinterSimulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace samples::test {

inline constexpr std::chrono::seconds AddressWait{180};

// A simulated printer on the address, once the address is free.
inline std::unique_ptr<tarnkit::test::PrinterSimulator> printerAt(const std::string& address)
{
    const auto deadline = std::chrono::steady_clock::now() + AddressWait;
    for (;;) {
        try {
            return std::make_unique<tarnkit::test::PrinterSimulator>(address);
        } catch (const std::runtime_error&) {
            if (std::chrono::steady_clock::now() > deadline) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

// Nothing listens on the address's ports 3007 and 9100 while this lives: both are bound without
// listening, so connections are refused and no other test can put a printer there meanwhile.
class NoPrinterAt {
public:
    explicit NoPrinterAt(const std::string& address)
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

    int management_ = -1;
    int raw_ = -1;
};

}  // namespace samples::test
