#pragma once
// An ICMP echo (ping) client for IPv4 hosts, driven by a RunLoop.
//
// It opens an unprivileged datagram ICMP socket, or a raw ICMP socket where the datagram kind is
// refused (net.ipv4.ping_group_range), sends echo requests and reports every event to its
// delegate on the loop's thread. A reply counts only when it carries the client's identifier, a
// sequence number the client sent and not yet saw answered, the target as its source and a
// correct checksum; everything else is reported as an unexpected packet.

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "tarnkit/connections/ping/RunLoop.h"
#include "tarnkit/support/Bytes.h"

namespace tarnkit {

class IcmpEchoClient;

// Receiver of an echo client's events; every call arrives on the client's loop thread.
class IcmpEchoDelegate {
public:
    virtual ~IcmpEchoDelegate() = default;
    // The host was resolved and the socket is open: the client can send.
    virtual void echoClientDidStart(IcmpEchoClient& client, const sockaddr_in& address) = 0;
    // Resolution, the socket or the receive path failed; the client has stopped.
    virtual void echoClientDidFail(IcmpEchoClient& client, const std::string& error) = 0;
    virtual void echoClientDidSendPacket(IcmpEchoClient& client, const Bytes& packet,
                                         std::uint16_t sequenceNumber) = 0;
    virtual void echoClientDidFailToSendPacket(IcmpEchoClient& client, const Bytes& packet,
                                               std::uint16_t sequenceNumber,
                                               const std::string& error) = 0;
    virtual void echoClientDidReceiveReply(IcmpEchoClient& client, const Bytes& packet,
                                           std::uint16_t sequenceNumber) = 0;
    virtual void echoClientDidReceiveUnexpectedPacket(IcmpEchoClient& client, const Bytes& packet) = 0;
};

class IcmpEchoClient : public std::enable_shared_from_this<IcmpEchoClient> {
public:
    enum class SocketKind {
        Automatic,  // datagram, raw where the datagram socket is refused
        Datagram,
        Raw,
    };

    // Size of the payload sent when none is given.
    static constexpr std::size_t kDefaultPayloadSize = 56;

    // A client for a host name or an IPv4 address text, run on the given loop.
    static std::shared_ptr<IcmpEchoClient> create(std::string host, std::shared_ptr<RunLoop> loop,
                                                  SocketKind kind = SocketKind::Automatic);
    ~IcmpEchoClient();
    IcmpEchoClient(const IcmpEchoClient&) = delete;
    IcmpEchoClient& operator=(const IcmpEchoClient&) = delete;

    const std::string& host() const { return host_; }
    // The delegate must outlive the client or be cleared first. It may be cleared from any
    // thread, also from within one of its own calls: no call follows once it is cleared.
    void setDelegate(IcmpEchoDelegate* delegate) { delegate_.store(delegate); }
    // Clears the delegate if it is this one.
    void clearDelegate(IcmpEchoDelegate* delegate) { delegate_.compare_exchange_strong(delegate, nullptr); }

    // Schedules resolution and the socket on the loop; the delegate hears started or failed.
    void start();
    // Closes the socket; no further events.
    void stop();
    // Sends one echo request (on the loop's thread, after started).
    void sendPing(const std::optional<Bytes>& payload = std::nullopt);

    // The socket kind in use once started.
    SocketKind socketKind() const { return openedKind_; }
    std::uint16_t identifier() const { return identifier_; }
    std::uint16_t nextSequenceNumber() const { return nextSequence_; }

private:
    IcmpEchoClient(std::string host, std::shared_ptr<RunLoop> loop, SocketKind kind);

    void startOnLoop();
    void fail(const std::string& error);
    void readPackets();
    // The ICMP message of a received datagram (the IP header removed on a raw socket), or none.
    std::optional<Bytes> icmpMessage(const std::uint8_t* data, std::size_t size) const;
    bool isExpectedReply(const Bytes& icmp, const sockaddr_in& from, std::uint16_t& sequence) const;

    std::string host_;
    std::shared_ptr<RunLoop> loop_;
    SocketKind requestedKind_;
    SocketKind openedKind_ = SocketKind::Automatic;
    std::atomic<IcmpEchoDelegate*> delegate_{nullptr};
    int fd_ = -1;
    std::optional<RunLoop::SourceId> source_;
    sockaddr_in address_{};
    std::uint16_t identifier_ = 0;
    std::uint16_t nextSequence_ = 0;
    std::set<std::uint16_t> outstanding_;
};

// The Internet checksum (RFC 1071) of a buffer.
std::uint16_t internetChecksum(const std::uint8_t* data, std::size_t size);

}  // namespace tarnkit
