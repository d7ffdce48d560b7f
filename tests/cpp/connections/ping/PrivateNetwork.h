#pragma once
// Runs the ping tests inside a private network namespace of their own, where 127.0.0.1 answers
// echo requests and its answer can be switched off without touching the host.

#include <string>

namespace tarnkit::test {

// Moves the (still single-threaded) process into a new user and network namespace with the
// loopback interface up and unprivileged ICMP sockets allowed. Returns false with the reason
// where namespaces are not available.
bool enterPrivateNetwork(std::string& reason);

// True once enterPrivateNetwork succeeded.
bool inPrivateNetwork();

// Adds or removes the address 127.0.0.1/8 of the private network's loopback interface (without
// it, sends to 127.0.0.1 fail at once).
bool setLoopbackAddress(bool present);

// Writes a value to a file under /proc/sys/net (only inside the private network).
bool writeNetSetting(const std::string& path, const std::string& value);

// Empty when an ICMP socket of some kind can be opened here, else why not.
std::string icmpUnavailableReason();

// Switches off the network's answer to echo requests for the life of the object.
class SilentNetwork {
public:
    SilentNetwork() : active_(writeNetSetting("/proc/sys/net/ipv4/icmp_echo_ignore_all", "1")) {}
    ~SilentNetwork() { writeNetSetting("/proc/sys/net/ipv4/icmp_echo_ignore_all", "0"); }
    SilentNetwork(const SilentNetwork&) = delete;
    SilentNetwork& operator=(const SilentNetwork&) = delete;
    bool active() const { return active_; }

private:
    bool active_;
};

}  // namespace tarnkit::test

// Skips a test where no ICMP socket can be opened, or where it must change the network's
// settings and runs outside a private network.
#define TARNKIT_REQUIRE_ICMP()                                                  \
    do {                                                                        \
        auto reason_ = ::tarnkit::test::icmpUnavailableReason();                \
        if (!reason_.empty()) GTEST_SKIP() << reason_;                          \
    } while (false)
#define TARNKIT_REQUIRE_PRIVATE_NETWORK()                                       \
    do {                                                                        \
        TARNKIT_REQUIRE_ICMP();                                                 \
        if (!::tarnkit::test::inPrivateNetwork())                               \
            GTEST_SKIP() << "needs a private network namespace to switch echo answers"; \
    } while (false)
