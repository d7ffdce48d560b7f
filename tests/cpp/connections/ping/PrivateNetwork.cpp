/*
 * Moves the test process into a network namespace of its own with unshare, then changes that
 * network by writing under /proc and running the ip command. enterPrivateNetwork has to come
 * first: it sets the shared flag entered as its last step, and the functions that change the
 * loopback address or a network setting refuse to act until then, so they cannot alter the host's
 * network. The check for ICMP sockets ignores the flag and answers for whichever network the
 * process is in.
 */
#include "tests/cpp/connections/ping/PrivateNetwork.h"

#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tarnkit::test {
namespace {

bool entered = false;

bool writeFile(const std::string& path, const std::string& value) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // A short write counts as a failure too, since a setting written in part is not the one asked
    // for.
    bool ok = ::write(fd, value.data(), value.size()) == static_cast<ssize_t>(value.size());
    ::close(fd);
    return ok;
}

bool loopbackUp(std::string& reason) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        reason = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (ok) {
        request.ifr_flags |= IFF_UP;
        ok = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    // The reason is built before close, which may overwrite errno.
    if (!ok) reason = std::string("cannot bring the loopback interface up: ") + std::strerror(errno);
    ::close(fd);
    return ok;
}

}  // namespace

bool enterPrivateNetwork(std::string& reason) {
    // Both ids are read before unshare: in a new user namespace without maps these calls return
    // the overflow id instead.
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    // Root needs only a network namespace; others get a user namespace around it.
    if (::unshare(CLONE_NEWNET) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
            reason = std::string("no private network namespace (unshare: ") + std::strerror(errno) + ")";
            return false;
        }
        // The kernel refuses an unprivileged write to gid_map until setgroups is denied, so this
        // line precedes the maps.
        writeFile("/proc/self/setgroups", "deny");
        // A map line holds the id inside, the id outside and a length: user 1000 gives "0 1000 1"
        // and so becomes root inside.
        if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            reason = std::string("cannot map the user namespace: ") + std::strerror(errno);
            return false;
        }
    }
    if (!loopbackUp(reason)) return false;
    // The process's group may open datagram ICMP sockets.
    writeFile("/proc/sys/net/ipv4/ping_group_range", "0 0");
    entered = true;
    return true;
}

bool inPrivateNetwork() { return entered; }

bool setLoopbackAddress(bool present) {
    if (!entered) return false;
    const char* command = present ? "ip address add 127.0.0.1/8 dev lo 2>/dev/null"
                                  : "ip address flush dev lo 2>/dev/null";
    return std::system(command) == 0;
}

bool writeNetSetting(const std::string& path, const std::string& value) {
    return entered && path.rfind("/proc/sys/net/", 0) == 0 && writeFile(path, value);
}

std::string icmpUnavailableReason() {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    // The raw socket is tried only when the datagram one is refused, so errno below belongs to the
    // raw attempt.
    if (fd < 0) fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    return std::string("no ICMP socket can be opened here (") + std::strerror(errno) +
           "): neither net.ipv4.ping_group_range nor CAP_NET_RAW allows one";
}

}  // namespace tarnkit::test
