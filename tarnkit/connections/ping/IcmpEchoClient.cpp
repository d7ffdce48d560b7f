/*
 * Resolves an IPv4 host, opens an ICMP socket for it and exchanges echo messages, turning socket
 * results into delegate calls. Control begins with a task posted to the loop, which resolves,
 * opens and registers the descriptor; from then on the loop calls the reader when data arrives.
 * Sending and receiving meet in the set of outstanding sequence numbers: a complete send adds one
 * and a matching reply removes it. The descriptor doubles as the running state, with -1 meaning
 * not started or stopped. That state has no lock, so sending and reading belong on the loop's
 * thread.
 */
#include "tarnkit/connections/ping/IcmpEchoClient.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace tarnkit {
namespace {

constexpr std::size_t kIcmpHeaderSize = 8;
// Sequence numbers remembered while their replies are awaited.
constexpr std::size_t kMaxOutstanding = 128;
// Linux's per-socket filter of ICMP types on raw sockets (a set bit drops that type).
constexpr int kRawIcmpFilter = 1;

std::string errnoText(int error) { return std::strerror(error); }

std::uint16_t readBigEndian16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

// Writes the high byte first whatever the host's byte order: 0x0102 is stored as 01, then 02.
void writeBigEndian16(std::uint8_t* p, std::uint16_t value) {
    p[0] = static_cast<std::uint8_t>(value >> 8);
    p[1] = static_cast<std::uint8_t>(value & 0xFF);
}

Bytes defaultPayload() {
    Bytes payload(IcmpEchoClient::kDefaultPayloadSize);
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i);
    return payload;
}

}  // namespace

// Adds the buffer as big-endian 16-bit words, folds the carries back in and inverts the result.
// Run over a message that already holds its correct checksum, it gives 0. For 08 00 00 00 00 01 00
// 00 the sum is 0x0801 and the checksum 0xF7FE; with that stored, the sum is 0xFFFF and the result
// 0.
std::uint16_t internetChecksum(const std::uint8_t* data, std::size_t size) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2) sum += readBigEndian16(data + i);
    // An odd last byte counts as the high half of a word padded with zero: 01 02 03 sums to 0x0102
    // + 0x0300 = 0x0402.
    if (size % 2) sum += static_cast<std::uint32_t>(data[size - 1]) << 8;
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

std::shared_ptr<IcmpEchoClient> IcmpEchoClient::create(std::string host, std::shared_ptr<RunLoop> loop,
                                                       SocketKind kind) {
    // The constructor is private, so make_shared could not call it. Shared ownership is required
    // because start() relies on weak_from_this().
    return std::shared_ptr<IcmpEchoClient>(new IcmpEchoClient(std::move(host), std::move(loop), kind));
}

IcmpEchoClient::IcmpEchoClient(std::string host, std::shared_ptr<RunLoop> loop, SocketKind kind)
    : host_(std::move(host)), loop_(std::move(loop)), requestedKind_(kind) {}

IcmpEchoClient::~IcmpEchoClient() { stop(); }

void IcmpEchoClient::start() {
    // The queued task does not keep the client alive: if the last owner lets go before the loop
    // gets to it, nothing is opened.
    std::weak_ptr<IcmpEchoClient> weak = weak_from_this();
    loop_->perform([weak] {
        if (auto self = weak.lock()) self->startOnLoop();
    });
}

// Can be called repeatedly, and fail() and the destructor both rely on it. The source goes before
// the descriptor is closed, so the loop is not left watching a number the system may hand out
// again.
void IcmpEchoClient::stop() {
    if (source_) {
        loop_->removeSource(*source_);
        source_.reset();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    outstanding_.clear();
}

void IcmpEchoClient::fail(const std::string& error) {
    // Stopping first means the delegate finds the socket closed and the outstanding numbers gone
    // when it hears of the failure.
    stop();
    if (auto* delegate = delegate_.load()) delegate->echoClientDidFail(*this, error);
}

void IcmpEchoClient::startOnLoop() {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    int rc = ::getaddrinfo(host_.c_str(), nullptr, &hints, &found);
    if (rc != 0 || !found) {
        fail("Cannot resolve host " + host_ + ": " + ::gai_strerror(rc));
        return;
    }
    // Only the first address found is used. The AF_INET hint makes it a sockaddr_in, so the copied
    // size fits.
    std::memcpy(&address_, found->ai_addr, sizeof address_);
    ::freeaddrinfo(found);

    std::string datagramError;
    if (requestedKind_ != SocketKind::Raw) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd_ >= 0) {
            // The kernel owns the identifier of a datagram ICMP socket: its local port.
            sockaddr_in local{};
            // The port stays zero, which lets the kernel pick one; getsockname then tells which.
            local.sin_family = AF_INET;
            socklen_t len = sizeof local;
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
                ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &len) != 0) {
                // Saved first because close() may overwrite errno.
                int error = errno;
                ::close(fd_);
                fd_ = -1;
                fail("Cannot bind the ICMP socket: " + errnoText(error));
                return;
            }
            // Kept in host order, as writeBigEndian16 and the comparison in isExpectedReply
            // expect.
            identifier_ = ntohs(local.sin_port);
            openedKind_ = SocketKind::Datagram;
        } else {
            datagramError = "datagram ICMP socket refused (" + errnoText(errno) +
                            "; net.ipv4.ping_group_range must include the process's group)";
        }
    }
    // Reached with no descriptor when Raw was requested, or when Automatic had its datagram socket
    // refused. A failed bind has already returned and does not lead here.
    if (fd_ < 0 && requestedKind_ != SocketKind::Datagram) {
        fd_ = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd_ >= 0) {
            // A raw socket sees every ICMP message of the host: let only echo replies through.
            std::uint32_t filter = ~(1u << ICMP_ECHOREPLY);
            ::setsockopt(fd_, SOL_RAW, kRawIcmpFilter, &filter, sizeof filter);
            std::random_device random;
            // No port supplies an identifier here, so a random one tells this client's replies
            // from those to other pings on the host.
            identifier_ = static_cast<std::uint16_t>(random());
            openedKind_ = SocketKind::Raw;
        } else {
            std::string rawError = "raw ICMP socket refused (" + errnoText(errno) +
                                   "; needs CAP_NET_RAW)";
            fail("Cannot open an ICMP socket: " +
                 (datagramError.empty() ? rawError : datagramError + ", " + rawError));
            return;
        }
    }
    if (fd_ < 0) {
        fail("Cannot open an ICMP socket: " + datagramError);
        return;
    }

    std::weak_ptr<IcmpEchoClient> weak = weak_from_this();
    source_ = loop_->addReadSource(fd_, [weak] {
        if (auto self = weak.lock()) self->readPackets();
    });
    if (auto* delegate = delegate_.load()) delegate->echoClientDidStart(*this, address_);
}

void IcmpEchoClient::sendPing(const std::optional<Bytes>& payload) {
    // The conditional yields a temporary in both cases, and the reference extends its life to the
    // end of the function.
    const Bytes& body = payload ? *payload : defaultPayload();
    // The number is used up even if sending fails, and wraps from 65535 to 0.
    std::uint16_t sequence = nextSequence_++;
    Bytes packet(kIcmpHeaderSize + body.size());
    packet[0] = ICMP_ECHO;
    packet[1] = 0;
    writeBigEndian16(&packet[4], identifier_);
    writeBigEndian16(&packet[6], sequence);
    std::copy(body.begin(), body.end(), packet.begin() + kIcmpHeaderSize);
    // Must come last: it covers the header and payload while its own field is still zero.
    writeBigEndian16(&packet[2], internetChecksum(packet.data(), packet.size()));

    if (fd_ < 0) {
        if (auto* delegate = delegate_.load()) {
            delegate->echoClientDidFailToSendPacket(*this, packet, sequence, "not started");
        }
        return;
    }
    ssize_t sent;
    do {
        sent = ::sendto(fd_, packet.data(), packet.size(), MSG_NOSIGNAL | MSG_DONTWAIT,
                        reinterpret_cast<const sockaddr*>(&address_), sizeof address_);
    } while (sent < 0 && errno == EINTR);
    // A full send buffer also lands here, since the call does not wait.
    if (sent != static_cast<ssize_t>(packet.size())) {
        std::string error = sent < 0 ? errnoText(errno) : "short send";
        if (auto* delegate = delegate_.load()) {
            delegate->echoClientDidFailToSendPacket(*this, packet, sequence, error);
        }
        return;
    }
    // Recorded only after a complete send. The reply cannot be handled earlier, because reading
    // happens on this same thread.
    outstanding_.insert(sequence);
    if (outstanding_.size() > kMaxOutstanding) outstanding_.erase(outstanding_.begin());
    if (auto* delegate = delegate_.load()) delegate->echoClientDidSendPacket(*this, packet, sequence);
}

std::optional<Bytes> IcmpEchoClient::icmpMessage(const std::uint8_t* data, std::size_t size) const {
    if (openedKind_ == SocketKind::Raw) {
        // A raw socket hands over the IPv4 header too.
        if (size < 20 || (data[0] >> 4) != 4) return std::nullopt;
        // The low four bits count 32-bit words: 0x45 gives 5 * 4 = 20 bytes, 0x46 gives 24 with
        // options.
        std::size_t headerLength = (data[0] & 0x0F) * 4u;
        if (headerLength < 20 || size < headerLength || data[9] != IPPROTO_ICMP) return std::nullopt;
        data += headerLength;
        size -= headerLength;
    }
    return Bytes(data, data + size);
}

bool IcmpEchoClient::isExpectedReply(const Bytes& icmp, const sockaddr_in& from,
                                     std::uint16_t& sequence) const {
    // Guards the fixed offsets read below, up to byte 7.
    if (icmp.size() < kIcmpHeaderSize) return false;
    if (icmp[0] != ICMP_ECHOREPLY || icmp[1] != 0) return false;
    if (internetChecksum(icmp.data(), icmp.size()) != 0) return false;
    if (from.sin_addr.s_addr != address_.sin_addr.s_addr) return false;
    if (readBigEndian16(&icmp[4]) != identifier_) return false;
    sequence = readBigEndian16(&icmp[6]);
    return outstanding_.count(sequence) > 0;
}

void IcmpEchoClient::readPackets() {
    std::uint8_t buffer[65536];
    // Drains the socket until it would block. The descriptor is checked again each time because a
    // delegate call may have stopped the client.
    while (fd_ >= 0) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            fail("ICMP receive failed: " + errnoText(errno));
            return;
        }
        auto icmp = icmpMessage(buffer, static_cast<std::size_t>(n));
        // A packet that does not parse is reported whole, IP header included.
        Bytes packet = icmp ? *icmp : Bytes(buffer, buffer + n);
        std::uint16_t sequence = 0;
        // Read anew for every packet: a call may have cleared it (its object went during the
        // call) while packets of the same batch are still waiting.
        auto* delegate = delegate_.load();
        if (icmp && isExpectedReply(*icmp, from, sequence)) {
            // Removed before the delegate hears of it, so a duplicate of the same reply is
            // reported as unexpected.
            outstanding_.erase(sequence);
            if (delegate) delegate->echoClientDidReceiveReply(*this, packet, sequence);
        } else if (delegate) {
            delegate->echoClientDidReceiveUnexpectedPacket(*this, packet);
        }
    }
}

}  // namespace tarnkit
