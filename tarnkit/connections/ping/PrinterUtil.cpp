#include "tarnkit/connections/ping/PrinterUtil.h"

#include <condition_variable>
#include <future>

#include <pthread.h>

#include "tarnkit/support/Log.h"
#include "tarnkit/support/Threads.h"

namespace tarnkit {
namespace {

constexpr auto kRoundPause = std::chrono::seconds(5);
constexpr std::int32_t kSecondsPerRound = 5;

// What a blocking check shares with its completion; it outlives the check's call.
struct CheckResult {
    std::mutex mutex;
    std::condition_variable signal;
    bool signalled = false;
    bool result = false;
};

// Waits until the result is signalled or timeoutSecs of clock time have passed.
void waitForSignal(CheckResult& check, std::unique_lock<std::mutex>& lock, std::int32_t timeoutSecs) {
    if (timeoutSecs <= 0) return;
    auto real = Clock::current()->toReal(std::chrono::seconds(timeoutSecs));
    check.signal.wait_for(lock, real, [&] { return check.signalled; });
}

}  // namespace

struct PrinterUtil::StoppedCheck : CheckResult {
    std::string host;
    std::int32_t rounds = 0;
    bool awaitingReply = false;
    bool finished = false;
    std::uint64_t ping = 0;
};

PrinterUtil::PrinterUtil(IcmpEchoClient::SocketKind socketKind) : socketKind_(socketKind) {
    std::promise<std::shared_ptr<RunLoop>> started;
    auto loop = started.get_future();
    thread_ = std::thread([&started] {
        pthread_setname_np(pthread_self(), "tarnkit-ping");
        auto own = RunLoop::current();
        started.set_value(own);
        own->run();
    });
    loop_ = loop.get();
}

PrinterUtil::~PrinterUtil() {
    loop_->stop();
    // A completion handler holding the last reference destroys the object on the loop's thread,
    // which must not wait for itself: it leaves its handler and then ends, holding only its loop.
    joinUnlessCurrent(thread_);
    // A client still reporting a batch of packets on the loop's thread (this object may be going
    // inside one of its calls) must not call it again.
    std::lock_guard lock(mutex_);
    if (pinger_) pinger_->clearDelegate(this);
    pinger_.reset();
}

std::uint64_t PrinterUtil::startPing(const std::string& host, CompletionHandler completionHandler) {
    auto client = IcmpEchoClient::create(host, loop_, socketKind_);
    client->setDelegate(this);
    std::shared_ptr<IcmpEchoClient> replaced;
    std::uint64_t number;
    {
        std::lock_guard lock(mutex_);
        replaced = std::move(pinger_);
        pinger_ = client;
        completionHandler_ = std::move(completionHandler);
        number = ++pingCount_;
    }
    // The replaced client stops when released here; it reports nothing more, and events it
    // reported meanwhile are ignored, since it is no longer the pinger.
    if (replaced) replaced->clearDelegate(this);
    replaced.reset();
    client->start();
    return number;
}

void PrinterUtil::pingWithIp(const std::string& host, CompletionHandler completionHandler) {
    startPing(host, std::move(completionHandler));
}

bool PrinterUtil::pingRespondedWithIp(const std::string& host, std::int32_t timeoutSecs) {
    auto check = std::make_shared<CheckResult>();
    pingWithIp(host, [check](bool ok) {
        std::lock_guard lock(check->mutex);
        check->result = ok;
        check->signalled = true;
        check->signal.notify_all();
    });
    // No time to wait means no reply arrived in time, however fast the callback ran.
    if (timeoutSecs <= 0) return false;
    std::unique_lock lock(check->mutex);
    waitForSignal(*check, lock, timeoutSecs);
    return check->result;
}

bool PrinterUtil::pingStoppedRespondingWithIp(const std::string& host, std::int32_t timeoutSecs) {
    auto check = std::make_shared<StoppedCheck>();
    check->host = host;
    check->rounds = timeoutSecs / kSecondsPerRound;
    startRound(check);
    std::unique_lock lock(check->mutex);
    if (timeoutSecs <= 0) {
        check->finished = true;
        return false;
    }
    waitForSignal(*check, lock, timeoutSecs);
    check->finished = true;
    // A ping still unanswered when the time runs out means the printer went silent.
    if (!check->signalled && timeoutSecs > 0 && check->awaitingReply) check->result = true;
    return check->result;
}

void PrinterUtil::startRound(const std::shared_ptr<StoppedCheck>& check) {
    {
        std::lock_guard lock(check->mutex);
        if (check->finished) return;
        check->awaitingReply = true;
    }
    std::weak_ptr<StoppedCheck> weak = check;
    auto number = startPing(check->host, [this, weak](bool ok) { finishRound(weak, ok); });
    std::lock_guard lock(check->mutex);
    check->ping = number;
}

void PrinterUtil::finishRound(const std::weak_ptr<StoppedCheck>& weakCheck, bool ok) {
    auto check = weakCheck.lock();
    if (!check) return;
    std::lock_guard lock(check->mutex);
    if (check->finished) return;
    check->awaitingReply = false;
    std::int32_t old = check->rounds--;
    if (ok && old > 1) {
        loop_->performAfter(kRoundPause, [this, check] {
            {
                // A finished check, or one whose ping a later ping replaced, pings no more.
                std::scoped_lock both(check->mutex, mutex_);
                if (check->finished || check->ping != pingCount_) return;
            }
            startRound(check);
        });
        return;
    }
    check->result = !ok;
    check->signalled = true;
    check->signal.notify_all();
}

PrinterUtil::CompletionHandler PrinterUtil::finishPing(IcmpEchoClient& client) {
    std::shared_ptr<IcmpEchoClient> finished;
    std::lock_guard lock(mutex_);
    if (pinger_.get() != &client) return {};
    // Released once this event is handled: the client keeps itself alive while it reports, but
    // reports nothing more (the completion may drop the last reference to this object).
    client.clearDelegate(this);
    finished = std::move(pinger_);
    return completionHandler_;
}

std::shared_ptr<IcmpEchoClient> PrinterUtil::pinger() const {
    std::lock_guard lock(mutex_);
    return pinger_;
}

void PrinterUtil::setPinger(std::shared_ptr<IcmpEchoClient> pinger) {
    std::shared_ptr<IcmpEchoClient> replaced;
    std::lock_guard lock(mutex_);
    replaced = std::move(pinger_);
    if (replaced) replaced->clearDelegate(this);
    pinger_ = std::move(pinger);
}

PrinterUtil::CompletionHandler PrinterUtil::completionHandler() const {
    std::lock_guard lock(mutex_);
    return completionHandler_;
}

void PrinterUtil::setCompletionHandler(CompletionHandler completionHandler) {
    std::lock_guard lock(mutex_);
    completionHandler_ = std::move(completionHandler);
}

void PrinterUtil::echoClientDidStart(IcmpEchoClient& client, const sockaddr_in&) {
    {
        std::lock_guard lock(mutex_);
        if (pinger_.get() != &client) return;
    }
    client.sendPing();
}

// The ping ends before its line is written: a sink may drop the last reference to this object
// there, and then only what this call holds is used (the client keeps itself alive while it
// reports).
void PrinterUtil::echoClientDidFail(IcmpEchoClient& client, const std::string& error) {
    auto completion = finishPing(client);
    log::line("Ping of " + client.host() + " failed: " + error);
    if (completion) completion(false);
}

void PrinterUtil::echoClientDidSendPacket(IcmpEchoClient&, const Bytes&, std::uint16_t) {
    log::line("已发送 Ping 数据包");
}

void PrinterUtil::echoClientDidFailToSendPacket(IcmpEchoClient& client, const Bytes&, std::uint16_t,
                                                const std::string& error) {
    auto completion = finishPing(client);
    log::line("Ping of " + client.host() + " could not be sent: " + error);
    if (completion) completion(false);
}

void PrinterUtil::echoClientDidReceiveReply(IcmpEchoClient& client, const Bytes&, std::uint16_t) {
    if (auto completion = finishPing(client)) completion(true);
}

void PrinterUtil::echoClientDidReceiveUnexpectedPacket(IcmpEchoClient&, const Bytes&) {
    log::line("收到意外数据包");
}

}  // namespace tarnkit
