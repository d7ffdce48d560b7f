#include "tarnkit/messaging/alerts/AlertMonitor.h"

#include <chrono>
#include <condition_variable>
#include <utility>

#include <pthread.h>

#include "tarnkit/connections/link/TcpComm.h"
#include "tarnkit/messaging/core/Debug.h"
#include "tarnkit/messaging/transport/JsonCommController.h"
#include "tarnkit/messaging/core/JsonStringBuilder.h"
#include "tarnkit/messaging/core/KeyScanner.h"
#include "tarnkit/messaging/framing/ReplyFrame.h"
#include "tarnkit/support/Clock.h"
#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Json.h"
#include "tarnkit/support/Threads.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;

constexpr auto kMessagePause = 200ms;
constexpr std::int32_t kSubscriptionTimeout = 3000;

}  // namespace

// The state the listener thread shares with its monitor. The thread holds the core, never the
// monitor: it reaches the monitor only to hand it a frame, and only while the monitor lives.
struct AlertMonitor::Core {
    explicit Core(Style s) : style(std::move(s)) {}

    const Style style;

    std::mutex mutex;  // guards everything below but the history
    std::condition_variable tearingDown;  // ends the pause after a message at once
    std::shared_ptr<JsonComm> comm;
    bool listening = false;
    bool tornDown = false;
    bool threadAlive = false;
    std::shared_ptr<Conduit> channel;
    std::shared_ptr<StopSignal> stopSignal;
    AlertMonitor* monitor = nullptr;
    std::weak_ptr<AlertMonitor> owner;  // set when the monitor is held by a shared_ptr
    bool sharedOwner = false;

    mutable std::mutex historyMutex;
    std::vector<std::string> history;
    std::int32_t maxHistory = 2;

    void remember(const std::string& message) {
        std::lock_guard lock(historyMutex);
        history.push_back(message);
        while (history.size() > static_cast<std::size_t>(maxHistory > 0 ? maxHistory : 0)) {
            history.erase(history.begin());
        }
    }

    bool isTornDown() {
        std::lock_guard lock(mutex);
        return tornDown;
    }

    // The pause after a message; a teardown ends it at once.
    void pauseAfterMessage() {
        std::unique_lock lock(mutex);
        tearingDown.wait_for(lock, Clock::current()->toReal(kMessagePause), [this] { return tornDown; });
    }

    // Hands one frame to the monitor, unless it has been torn down.
    void dispatch(const std::string& message, const std::string& command) {
        std::shared_ptr<AlertMonitor> keep;
        AlertMonitor* target = nullptr;
        {
            std::lock_guard lock(mutex);
            if (tornDown) return;
            if (sharedOwner) {
                keep = owner.lock();
                target = keep.get();
            } else {
                target = monitor;
            }
        }
        if (target) target->handleMessage(message, command);
        // Dropping keep may destroy the monitor here, on this thread; only the core is used after.
    }
};

AlertMonitor::AlertMonitor(Style style) : core_(std::make_shared<Core>(std::move(style))) {}

AlertMonitor::~AlertMonitor() { endListening(); }

void AlertMonitor::resetCommonState() {
    {
        std::lock_guard lock(fieldMutex_);
        sdkManagedComm_ = false;
        managedDescriptor_.clear();
        disposed_ = false;
        maxMsgsFromPtr_ = 100;
    }
    setMgmtMsgListening(false);
    std::lock_guard lock(core_->historyMutex);
    core_->maxHistory = 2;
    core_->history.clear();
}

void AlertMonitor::connectTcpComm(std::shared_ptr<TcpComm> link) {
    auto comm = std::make_shared<JsonComm>(link, CommType::TCP_COMM);
    {
        std::lock_guard lock(fieldMutex_);
        ptrComm_ = std::move(link);
        ownsTransport_ = true;
    }
    setMgmtComm(std::move(comm));
    connectJsonComm(mgmtComm());
}

void AlertMonitor::connectJsonComm(std::shared_ptr<JsonComm> comm) {
    setMgmtComm(std::move(comm));
    std::lock_guard lock(fieldMutex_);
    myMgmtId_ = JsonStringBuilder::getRandomObjectIdJson();
    syncContext_ = std::make_shared<SynchronizationContext>();
}

void AlertMonitor::connectDescriptor(const std::string& descriptor) {
    {
        std::lock_guard lock(fieldMutex_);
        sdkManagedComm_ = true;
        managedDescriptor_ = descriptor;
    }
    connectJsonComm(JsonCommController::sharedInstance()->createMgmtCommWithCommDescriptor(descriptor));
}

std::optional<std::string> AlertMonitor::switchSubscription(const std::string& content,
                                                            std::atomic<bool>& flag, bool on) {
    // A log sink may drop the caller's reference while the switch runs: the monitor stays until
    // the switch returns.
    auto self = weak_from_this().lock();
    std::string frame =
        JsonStringBuilder::createMsgFrameWithFromId(myMgmtId(), "init", "Alert.Set", content, "");
    auto comm = mgmtComm();
    std::optional<std::string> reply =
        comm ? replyFrame(comm->sendAndWaitForResponse(frame, kSubscriptionTimeout), myMgmtId())
             : std::optional<std::string>("");
    if (KeyScanner::isCommandSuccessInJson(reply)) {
        flag = on;
        msgListenerCtrlRefresh(listenerCTS());
    }
    return reply;
}

void AlertMonitor::msgListenerCtrlRefresh(std::shared_ptr<StopSignal> stopSignal) {
    // A log sink may drop the caller's reference while this runs: the monitor stays until the end.
    auto self = weak_from_this().lock();
    const bool wanted = listeningWanted();
    std::shared_ptr<JsonComm> comm;
    std::shared_ptr<Conduit> closed;
    {
        std::lock_guard lock(core_->mutex);
        if (core_->tornDown || wanted == core_->listening) return;
        core_->listening = wanted;
        comm = core_->comm;
        if (!wanted) {
            {
                std::lock_guard history(core_->historyMutex);
                core_->history.clear();
            }
            closed = closeChannelLocked();
        }
    }
    // Written under no lock of the monitor: a sink may ask it how it listens, or drop it.
    Debug::writeLine(wanted ? core_->style.enabledLine : core_->style.disabledLine);
    if (!wanted) {
        if (comm && closed) comm->listenerChannelDisconnect(closed);
        return;
    }
    if (!comm) return;
    comm->start();
    auto channel = comm->listenerChannelGetNewWithCapacity(maxMsgsFromPtr(), JsonComm::UNSOLICITED,
                                                           DONT_CARE_ID());
    std::thread ended;
    {
        std::lock_guard threadLock(threadMutex_);
        {
            std::lock_guard lock(core_->mutex);
            if (core_->tornDown || !core_->listening || core_->channel) {
                // Switched off (or on by another caller) meanwhile: this channel is not needed.
                closed = std::move(channel);
            } else {
                core_->channel = channel;
                core_->stopSignal = std::move(stopSignal);
                if (!core_->threadAlive) {
                    core_->threadAlive = true;
                    core_->monitor = this;
                    core_->owner = weak_from_this();
                    core_->sharedOwner = !core_->owner.expired();
                    // The previous listener has ended (it cleared threadAlive as its last step
                    // but its exit line): it is waited for below, outside the locks.
                    ended = std::move(thread_);
                    thread_ = std::thread(&AlertMonitor::listenerBody, core_);
                    threadForgotten_ = false;
                }
                // Otherwise the running listener takes the new channel.
            }
        }
    }
    if (closed) comm->listenerChannelDisconnect(closed);
    joinUnlessCurrent(ended);
}

void AlertMonitor::listenerBody(std::shared_ptr<Core> core) {
    pthread_setname_np(pthread_self(), "tarnkit-listen");
    {
        std::lock_guard lock(core->historyMutex);
        core->history.clear();
    }
    if (core->style.entryLine) Debug::writeLine(*core->style.entryLine);

    std::shared_ptr<Conduit> channel;
    std::shared_ptr<JsonComm> comm;
    std::shared_ptr<StopSignal> stop;
    {
        std::lock_guard lock(core->mutex);
        channel = core->channel;
        comm = core->comm;
        stop = core->stopSignal;
        if (!channel) core->threadAlive = false;  // switched off before the thread got going
    }
    while (channel) {
        bool leave = stop && stop->isCancellationRequested();
        if (!leave) {
            std::string message;
            try {
                message = channel->receive();
            } catch (const Exception&) {
                // Completed and handed on: switched off, or the monitor is being torn down.
                leave = true;
            }
            if (!leave) {
                const std::string command = KeyScanner::getKeyValue("Command", message);
                core->dispatch(message, command);
                const bool tornDown = core->isTornDown();
                if (core->style.pauseBeforeHistory && !tornDown) core->pauseAfterMessage();
                core->remember(message);
                if (comm) {
                    comm->setSolicitedUnsolicitedMsg("");
                    if (core->style.resetsMessageCount) comm->setIMsgCount(0);
                }
                if (!core->style.pauseBeforeHistory && !tornDown) core->pauseAfterMessage();
                continue;
            }
        }
        if (comm) comm->listenerChannelDisconnect(channel);
        // A channel completed by its transport: the printer ended the link, nothing more comes.
        const bool linkLost = comm && comm->linkLost();
        std::lock_guard lock(core->mutex);
        if (!core->tornDown && core->listening && core->channel && core->channel != channel &&
            !(stop && stop->isCancellationRequested())) {
            // Switched on again before this thread ended: carry on with the new channel.
            channel = core->channel;
            comm = core->comm;
            stop = core->stopSignal;
            continue;
        }
        if (core->channel == channel) {
            core->channel.reset();
            if (linkLost) core->listening = false;  // listening ends with the exit line
        }
        // Decided under the same lock that a switch-on looks at: it starts a new thread now.
        core->threadAlive = false;
        channel.reset();
    }
    Debug::writeLine(core->style.exitLine);
}

std::shared_ptr<Conduit> AlertMonitor::closeChannelLocked() {
    // Wakes the listener: it hands on what already arrived, then ends. The channel also leaves
    // the transport here, because a listener that has not picked it up yet never sees it.
    auto channel = std::move(core_->channel);
    if (channel) channel->complete();
    return channel;
}

void AlertMonitor::endListening() {
    std::shared_ptr<JsonComm> comm;
    std::shared_ptr<Conduit> closed;
    {
        std::lock_guard lock(core_->mutex);
        core_->tornDown = true;
        core_->listening = false;
        comm = core_->comm;
        closed = closeChannelLocked();
    }
    core_->tearingDown.notify_all();
    if (comm && closed) comm->listenerChannelDisconnect(closed);
    // Taken out first: a handler still running may call into the monitor while we wait.
    std::thread listener;
    {
        std::lock_guard threadLock(threadMutex_);
        listener = std::move(thread_);
    }
    // The last reference may go on the listener itself: it must not wait for itself. It only
    // touches the shared core from here on and ends at once.
    joinUnlessCurrent(listener);
}

void AlertMonitor::releaseManagedComm() {
    std::string descriptor;
    {
        std::lock_guard lock(fieldMutex_);
        if (!sdkManagedComm_ || managedReleased_) return;
        managedReleased_ = true;
        descriptor = managedDescriptor_;
    }
    JsonCommController::sharedInstance()->releaseMgmtCommWithCommDescriptor(descriptor, mgmtComm());
}

void AlertMonitor::stopOwnTransport() {
    bool owns = false;
    {
        std::lock_guard lock(fieldMutex_);
        owns = ownsTransport_;
    }
    if (auto comm = mgmtComm(); owns && comm) comm->stop();
}

void AlertMonitor::stopListeningThread() {
    std::lock_guard threadLock(threadMutex_);
    bool alive = false;
    {
        std::lock_guard lock(core_->mutex);
        alive = core_->threadAlive;
    }
    if (thread_.joinable() && alive) threadForgotten_ = true;
}

std::shared_ptr<TcpComm> AlertMonitor::ptrComm() const {
    std::lock_guard lock(fieldMutex_);
    return ptrComm_;
}

void AlertMonitor::setPtrComm(std::shared_ptr<TcpComm> link) {
    std::lock_guard lock(fieldMutex_);
    ptrComm_ = std::move(link);
}

std::shared_ptr<JsonComm> AlertMonitor::mgmtComm() const {
    std::lock_guard lock(core_->mutex);
    return core_->comm;
}

void AlertMonitor::setMgmtComm(std::shared_ptr<JsonComm> comm) {
    // The transport replaced goes after the lock: its last reference ends its thread.
    std::shared_ptr<JsonComm> replaced;
    std::lock_guard lock(core_->mutex);
    replaced = std::exchange(core_->comm, std::move(comm));
}

std::string AlertMonitor::myMgmtId() const {
    std::lock_guard lock(fieldMutex_);
    return myMgmtId_;
}

void AlertMonitor::setMyMgmtId(std::string id) {
    std::lock_guard lock(fieldMutex_);
    myMgmtId_ = std::move(id);
}

bool AlertMonitor::sdkManagedComm() const {
    std::lock_guard lock(fieldMutex_);
    return sdkManagedComm_;
}

void AlertMonitor::setSdkManagedComm(bool managed) {
    std::lock_guard lock(fieldMutex_);
    sdkManagedComm_ = managed;
}

std::string AlertMonitor::managedDescriptor() const {
    std::lock_guard lock(fieldMutex_);
    return managedDescriptor_;
}

void AlertMonitor::setManagedDescriptor(std::string descriptor) {
    std::lock_guard lock(fieldMutex_);
    managedDescriptor_ = std::move(descriptor);
}

bool AlertMonitor::mgmtMsgListening() const {
    std::lock_guard lock(core_->mutex);
    return core_->listening;
}

void AlertMonitor::setMgmtMsgListening(bool listening) {
    std::lock_guard lock(core_->mutex);
    core_->listening = listening;
    if (!listening && core_->channel) {
        core_->channel->complete();
        core_->channel.reset();
    }
}

std::int32_t AlertMonitor::maxMsgsFromPtr() const {
    std::lock_guard lock(fieldMutex_);
    return maxMsgsFromPtr_;
}

void AlertMonitor::setMaxMsgsFromPtr(std::int32_t capacity) {
    std::lock_guard lock(fieldMutex_);
    maxMsgsFromPtr_ = capacity;
}

std::int32_t AlertMonitor::maxSnyMsgs() const {
    std::lock_guard lock(core_->historyMutex);
    return core_->maxHistory;
}

void AlertMonitor::setMaxSnyMsgs(std::int32_t count) {
    std::lock_guard lock(core_->historyMutex);
    core_->maxHistory = count;
}

std::optional<std::string> AlertMonitor::DONT_CARE_ID() const {
    std::lock_guard lock(fieldMutex_);
    return dontCareId_;
}

void AlertMonitor::setDONT_CARE_ID(std::optional<std::string> id) {
    std::lock_guard lock(fieldMutex_);
    dontCareId_ = std::move(id);
}

std::shared_ptr<Conduit> AlertMonitor::msgsFromPtr() const {
    std::lock_guard lock(core_->mutex);
    return core_->channel;
}

std::shared_ptr<StopSignal> AlertMonitor::listenerCTS() const {
    std::lock_guard lock(fieldMutex_);
    return listenerCTS_;
}

void AlertMonitor::setListenerCTS(std::shared_ptr<StopSignal> signal) {
    std::lock_guard lock(fieldMutex_);
    listenerCTS_ = std::move(signal);
}

std::thread::id AlertMonitor::listenerThread() const {
    std::lock_guard threadLock(threadMutex_);
    if (threadForgotten_ || !thread_.joinable()) return {};
    return thread_.get_id();
}

std::vector<std::string> AlertMonitor::mgmtFilteredMsgs() const {
    std::lock_guard lock(core_->historyMutex);
    return core_->history;
}

void AlertMonitor::setMgmtFilteredMsgs(std::vector<std::string> messages) {
    std::lock_guard lock(core_->historyMutex);
    core_->history = std::move(messages);
}

bool AlertMonitor::disposed() const {
    std::lock_guard lock(fieldMutex_);
    return disposed_;
}

void AlertMonitor::setDisposed(bool disposed) {
    std::lock_guard lock(fieldMutex_);
    disposed_ = disposed;
}

std::shared_ptr<SynchronizationContext> AlertMonitor::syncContext() const {
    std::lock_guard lock(fieldMutex_);
    return syncContext_;
}

}  // namespace tarnkit
