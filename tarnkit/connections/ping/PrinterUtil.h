#pragma once
// Ping checks of a printer address: one asynchronous ping with a completion, and two blocking
// checks built on it (does the printer answer within t seconds; does it stop answering).
//
// Each object runs its echo exchanges on a loop thread of its own, so completions arrive on that
// thread while a blocking check's caller waits. One object serves one ping at a time: a new ping
// replaces the one in progress, whose events are then ignored.
//
// The blocking checks cannot answer on the object's own loop thread (inside its completion
// handler, or a log sink called there): that thread then waits for a reply that only it could
// deliver, so the check waits out all of its time and reports no reply (pingRespondedWithIp
// false, pingStoppedRespondingWithIp true). pingWithIp may be called there.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tarnkit/connections/ping/IcmpEchoClient.h"
#include "tarnkit/connections/ping/RunLoop.h"

namespace tarnkit {

class PrinterUtil : public IcmpEchoDelegate {
public:
    using CompletionHandler = std::function<void(bool)>;

    explicit PrinterUtil(IcmpEchoClient::SocketKind socketKind = IcmpEchoClient::SocketKind::Automatic);
    ~PrinterUtil() override;
    PrinterUtil(const PrinterUtil&) = delete;
    PrinterUtil& operator=(const PrinterUtil&) = delete;

    // Pings the host once; the handler gets true when a reply arrived, false when the ping
    // failed (resolution, socket or send). It runs on this object's loop thread.
    void pingWithIp(const std::string& host, CompletionHandler completionHandler);
    // True when the printer answers within timeoutSecs seconds.
    bool pingRespondedWithIp(const std::string& host, std::int32_t timeoutSecs);
    // True when the printer stops answering within timeoutSecs seconds: a ping fails, or a ping
    // gets no reply before the time runs out. It pings up to max(1, timeoutSecs / 5) times, 5 s
    // apart after each reply.
    bool pingStoppedRespondingWithIp(const std::string& host, std::int32_t timeoutSecs);

    std::shared_ptr<IcmpEchoClient> pinger() const;
    void setPinger(std::shared_ptr<IcmpEchoClient> pinger);
    CompletionHandler completionHandler() const;
    void setCompletionHandler(CompletionHandler completionHandler);

    // Echo client events.
    void echoClientDidStart(IcmpEchoClient& client, const sockaddr_in& address) override;
    void echoClientDidFail(IcmpEchoClient& client, const std::string& error) override;
    void echoClientDidSendPacket(IcmpEchoClient& client, const Bytes& packet,
                                 std::uint16_t sequenceNumber) override;
    void echoClientDidFailToSendPacket(IcmpEchoClient& client, const Bytes& packet,
                                       std::uint16_t sequenceNumber, const std::string& error) override;
    void echoClientDidReceiveReply(IcmpEchoClient& client, const Bytes& packet,
                                   std::uint16_t sequenceNumber) override;
    void echoClientDidReceiveUnexpectedPacket(IcmpEchoClient& client, const Bytes& packet) override;

private:
    struct StoppedCheck;

    // Starts a ping and answers its number; a later ping gets a higher one.
    std::uint64_t startPing(const std::string& host, CompletionHandler completionHandler);
    void startRound(const std::shared_ptr<StoppedCheck>& check);
    void finishRound(const std::weak_ptr<StoppedCheck>& weakCheck, bool ok);
    // Ends the ping of this client (when it is still the current one) and gives its completion.
    CompletionHandler finishPing(IcmpEchoClient& client);

    IcmpEchoClient::SocketKind socketKind_;
    std::shared_ptr<RunLoop> loop_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::shared_ptr<IcmpEchoClient> pinger_;
    CompletionHandler completionHandler_;
    std::uint64_t pingCount_ = 0;
};

}  // namespace tarnkit
