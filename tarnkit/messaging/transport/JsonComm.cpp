/*
 * Carries JSON messages over a printer link, both as requests that wait for their answer and as
 * frames that a background transceiver thread reads and routes. JsonComm forwards to a shared
 * Core, which the thread holds too, so the Core can outlive the transport. Requests take
 * requestMutex_ and so run one at a time. The link has one reader at a time: the transceiver while
 * it owns the link, otherwise the waiting request; rxMutex_ guards that ownership, the thread's
 * state and the pending request. The thread's state moves from Idle through Running and Stopping
 * to Ended.
 */
#include "tarnkit/messaging/transport/JsonComm.h"
#include "tarnkit/messaging/transport/JsonCommCore.h"

#include <algorithm>
#include <chrono>

#include "tarnkit/connections/link/AComm.h"
#include "tarnkit/connections/link/TcpComm.h"
#include "tarnkit/messaging/core/Debug.h"
#include "tarnkit/support/Clock.h"
#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Json.h"
#include "tarnkit/support/Log.h"
#include "tarnkit/support/Numbers.h"
#include "tarnkit/support/Utf8.h"
#include "tarnkit/support/Wait.h"

#include <pthread.h>

namespace tarnkit {
namespace {

using namespace std::chrono_literals;

// The most that one pass of a request reads from a TCP link; a longer answer is gathered over
// several passes.
constexpr std::size_t kTcpReadChunk = 20000;

// Written by every request that finds its link lost, and once by the transceiver.
constexpr const char* kLinkLostLine = "Printer connection lost.";

double secondsSince(Clock::TimePoint start) {
    return std::chrono::duration<double>(clockNow() - start).count();
}

// The range test relies on the CommType values between USB_COMM and TCP_COMM being the known kinds
// and nothing else.
bool knownKind(long kind) { return kind >= CommType::USB_COMM && kind <= CommType::TCP_COMM; }

// "From" of the request's first frame, read quietly (a request may carry data-port lines).
std::string requestSender(const std::string& request) {
    // The frame is taken from a copy, so the request itself stays whole for writing.
    std::string copy = request;
    auto json = parseJson(takeFirstFrame(copy));
    if (!json || !json->is_object()) return "";
    auto from = json->find("From");
    return from != json->end() && from->is_string() ? from->get<std::string>() : "";
}

std::optional<std::string> decodeUtf8(const Bytes& bytes) {
    std::string text = toString(bytes);
    if (!isValidUtf8(text)) return std::nullopt;
    return text;
}

}  // namespace

JsonComm::Core::Core(std::shared_ptr<IComm> comm, long commType)
    : commType_(commType),
      commToPtr_(std::move(comm)),
      msgOut_(std::make_shared<Conduit>()),
      solicitedUnsolicitedMsgEx_(100) {}

JsonComm::JsonComm(std::shared_ptr<IComm> comm, long commType)
    : core_(std::make_shared<Core>(std::move(comm), commType)) {}

JsonComm::~JsonComm() {
    // Marking the core disposed comes first, so that no launch can succeed between the steps
    // below. With false it cancels nothing yet; stop() and cancel() do that.
    core_->disposeWithFlag(false);
    stop();
    // A thread launched by jsonMsgTransceiverTask() alone, or whose flag was cleared by hand,
    // ends here too.
    core_->cancel();
    core_->awaitEnd(true);
}

std::shared_ptr<Conduit> JsonComm::Core::getConduit() {
    auto channel = msgOut();
    channel->reset();
    return channel;
}

std::shared_ptr<IComm> JsonComm::Core::getPtrComm() const { return commToPtr(); }

void JsonComm::Core::setUsingDataPort(bool usingDataPort) { usingDataPort_.store(usingDataPort); }
bool JsonComm::Core::usingDataPort() const { return usingDataPort_.load(); }

void JsonComm::Core::queueAndWrite(const std::string& text) {
    auto out = msgOut();
    // The loop below walks the channel by index from 0, so leftovers of an earlier request would
    // be written again in front of this one.
    if (!out->isEmpty()) out->setEmpty();
    out->send(text);
    auto link = commToPtr();
    const long kind = commType();
    for (std::uint64_t i = 0; i < out->size(); ++i) {
        std::string item;
        try {
            item = out->getAt(i);
        } catch (const Exception&) {
            break;  // emptied meanwhile by someone holding the channel
        }
        // With an unknown kind or no link the item is passed over silently; the caller gets no
        // error.
        if (knownKind(kind) && link) link->write(toBytes(item));
    }
}

namespace {

// The text for the log: a request's "Content" (setting values, configurations) is left out.
std::string withoutContent(const std::string& text) {
    // Everything from the first "Content" name to the last brace is replaced, members after
    // "Content" included. {"Command": "X", "Content": {"a": 1}} is logged as {"Command": "X",
    // "Content": ***, a line break and the closing brace.
    const auto content = text.find("\"Content\":");
    const auto close = text.rfind('}');
    if (content == std::string::npos || close == std::string::npos || close < content) return text;
    return text.substr(0, content) + "\"Content\": ***\r\n" + text.substr(close);
}

}  // namespace

void JsonComm::Core::send(const std::string& text) {
    // Lines written during the exchange (the link's too) reach the sink once the lock is released.
    log::LockHoldingLines request(requestMutex_);
    if (linkLost()) {
        Debug::writeLine(kLinkLostLine);
        return;
    }
    if (auto out = msgOut(); !out->isEmpty()) out->setEmpty();
    Debug::writeLine("format message:::::" + withoutContent(text));
    queueAndWrite(text);
}

// Writes the request and gathers whatever arrives until the time is up or the link is lost; a
// first answer does not end the wait early, as more frames may follow. The result is "" when the
// link is lost with nothing received, and null when the bytes received are not UTF-8.
std::optional<std::string> JsonComm::Core::sendAndWaitForResponse(const std::string& text, std::int32_t timeout) {
    // Lines written during the exchange (the link's too) reach the sink once the lock is released.
    log::LockHoldingLines requestLock(requestMutex_);
    if (linkLost()) {
        Debug::writeLine(kLinkLostLine);
        return "";
    }
    PendingRequest request;
    request.sender = requestSender(text);
    {
        // The request is registered before it is written, so the transceiver can already route to
        // it an answer that comes back at once.
        std::lock_guard lock(rxMutex_);
        rxRequest_ = &request;
    }
    // rxRequest_ points to a local variable, so it must be cleared on every way out, exceptions
    // included. The call after the loop clears it early, before the bytes are read; the destructor
    // then repeats it harmlessly.
    struct EndRequest {
        Core* comm;
        void operator()() {
            std::lock_guard lock(comm->rxMutex_);
            comm->rxRequest_ = nullptr;
        }
        ~EndRequest() { (*this)(); }
    } endRequest{this};
    queueAndWrite(text);

    // The window is at least half a second, but the deadline keeps to the timeout as given. With
    // 200 the window is 0.5 s, yet the loop ends after the first pass that finishes 200 ms or more
    // from the start; with 2000 both are 2 s.
    const double window = std::max(0.5, timeout / 1000.0);
    const auto deadline = clockNow() + std::chrono::milliseconds(timeout);
    const auto start = clockNow();
    pauseFor(100ms);
    auto out = msgOut();
    // At least one pass, even when the first pause overran the whole window.
    double elapsed = secondsSince(start);
    bool lost = false;
    do {
        if (out->waitToReadWithTimeout(std::max(0.0, window - elapsed))) collectPass(request);
        // A lost link brings nothing more: the request ends with what arrived before its end.
        if (linkLost() && nothingMoreToCome()) {
            lost = true;
            break;
        }
        if (clockNow() >= deadline) break;
        pauseFor(100ms);
        elapsed = secondsSince(start);
    } while (elapsed < window);
    endRequest();  // nothing is routed to it from here on
    // If something did arrive before the link was lost, it is returned as the answer like any
    // other.
    if (lost && request.received.empty()) {
        Debug::writeLine(kLinkLostLine);
        return "";
    }
    return collectedText(request);
}

// The flag records an end seen while reading; failing that, a TCP link is asked itself. Other
// kinds of link have no such question to answer and count as live unless the flag is up.
bool JsonComm::Core::linkLost() const {
    if (linkEnded_.load()) return true;
    auto tcp = std::dynamic_pointer_cast<TcpComm>(commToPtr());
    return tcp && tcp->linkLost();
}

bool JsonComm::Core::nothingMoreToCome() {
    // The transceiver routes the link's last frames, then ends.
    if (transceiverOwnsLink()) return false;
    auto tcp = std::dynamic_pointer_cast<TcpComm>(commToPtr());
    auto in = tcp ? tcp->inputStream() : nullptr;
    // No TCP link or no input stream also counts as nothing to come, so the waiting request can
    // end.
    return !in || !in->hasBytesAvailable();
}

void JsonComm::Core::endOfLink() {
    // The flag goes up before the channels are completed, so a listener woken by the completion
    // already finds linkLost() true. The transceiver's loops end on it and launch() refuses to
    // start.
    linkEnded_ = true;
    std::lock_guard lock(_listenerMutex);
    for (const ChannelList* list : {&msgListeners_Solicited_, &msgListeners_Unsolicited_, &msgListeners_AllMsgs_}) {
        for (const auto& channel : *list) channel->complete();
    }
}

// One round of gathering for the waiting request. TCP bytes are read here or delivered by the
// transceiver, Bluetooth bytes are taken from the link after its event loop has run, and for USB a
// read is merely set off, its data being fetched in collectedText().
void JsonComm::Core::collectPass(PendingRequest& request) {
    auto link = commToPtr();
    switch (commType()) {
        case CommType::TCP_COMM: {
            auto tcp = std::dynamic_pointer_cast<TcpComm>(link);
            auto in = tcp ? tcp->inputStream() : nullptr;
            if (!in) return;
            if (transceiverOwnsLink()) {
                // The transceiver hands the request its replies; on the transceiver's own thread
                // (a log sink made the request) nobody else reads the link, so the request does.
                if (onTransceiverThread()) {
                    Bytes unused;
                    sendAndWaitForMsgFrame(unused, 400, 400, _stopSignalSource, false);
                }
                return;
            }
            long n = 0;
            {
                // Ownership is tested again under the lock, because launch() may have taken the
                // link since the test above. Reading under the same lock keeps two readers from
                // each getting part of one message. The test for available bytes comes first, so
                // that the lock is not held waiting for data to arrive.
                std::lock_guard lock(rxMutex_);
                if (rxOwnsLink_ || !in->hasBytesAvailable()) return;
                std::vector<std::uint8_t> buffer(kTcpReadChunk);
                n = in->read(buffer.data(), buffer.size());
                if (n > 0) request.received.insert(request.received.end(), buffer.begin(), buffer.begin() + n);
            }
            Debug::writeLine("Bytes are available to read.");
            Debug::writeLine("Bytes read: " + formatInt(n));
            if (n < 0) Debug::writeLine("Read error: " + in->streamError().value_or("(null)"));
            // Bytes were announced, so a read of 0 means that the other side has closed; a
            // negative count is an error. Both end the link for requests and listeners alike.
            if (n <= 0) endOfLink();
            return;
        }
        case CommType::BT_COMM: {
            auto bt = std::dynamic_pointer_cast<AComm>(link);
            if (!bt) return;
            bt->runEventLoop(1.0);
            pauseFor(1ms);
            if (auto data = bt->takeReceivedData(); data && !data->empty()) {
                request.received.insert(request.received.end(), data->begin(), data->end());
            }
            return;
        }
        case CommType::USB_COMM: {
            // Nothing is added to request.received for USB.
            if (auto usb = std::dynamic_pointer_cast<AComm>(link)) usb->asyncListenRead();
            return;
        }
        default:
            return;
    }
}

std::optional<std::string> JsonComm::Core::collectedText(PendingRequest& request) {
    switch (commType()) {
        case CommType::TCP_COMM: {
            if (request.received.empty()) Debug::writeLine("No bytes available to read.");
            // Decoding waits until all passes are done, because a read may stop inside a
            // character: "é" is the two bytes C3 A9, and neither is valid UTF-8 alone.
            auto text = decodeUtf8(request.received);
            Debug::writeLine("Received data: " + text.value_or("(null)"));
            return text;
        }
        case CommType::BT_COMM:
            return decodeUtf8(request.received);
        case CommType::USB_COMM: {
            auto link = commToPtr();
            auto data = link ? link->read() : std::nullopt;
            return data ? decodeUtf8(*data) : std::optional<std::string>("");
        }
        default:
            return "";
    }
}

// Raises the start flag as well as launching the thread, which is what lets stop() act later.
void JsonComm::start() {
    if (core_->launch(true)) Debug::writeLine("JsonMsgTransceiverTask: Started");
}

// Launches the thread without raising the start flag, so stop() passes over it; stopEx(),
// dispose() or the destructor ends it.
void JsonComm::jsonMsgTransceiverTask() {
    if (core_->launch(false)) Debug::writeLine("JsonMsgTransceiverTask: Started");
}

void JsonComm::stop() {
    if (core_->stop()) Debug::writeLine("JsonMsgTransceiverTask: Stopped");
}

// Returns at once unless the thread has been told to stop or has ended; it does not itself ask for
// a stop.
void JsonComm::joinTransceiver() { core_->awaitEnd(false); }

bool JsonComm::Core::launch(bool startFlag) {
    std::lock_guard lock(rxMutex_);
    if (startFlag) {
        if (startFlag_) return false;
        startFlag_ = true;
    }
    // A launch needs the Idle state, and no step here leads back to Idle, so a core that was
    // stopped or whose thread has ended cannot be started again.
    if (rxState_ != RxState::Idle || disposed_.load() || linkEnded_.load()) return false;
    // The link is taken before the thread exists, so a request cannot read from it while the
    // thread is starting. If the thread cannot be created, the link goes back and the state stays
    // Idle.
    takeOverLinkLocked();
    try {
        // The thread holds the core, not the transport: whoever drops the last reference to the
        // transport runs the destructor, which stops the thread and waits for it.
        rxHandle_ = std::thread([core = shared_from_this()] { core->transceiverMain(); });
    } catch (...) {
        giveBackLinkLocked();
        throw;
    }
    // The lock is still held, so even a thread that ends at once cannot set Ended before Running
    // is stored here; its exit waits for rxMutex_.
    rxId_ = rxHandle_.get_id();
    rxState_ = RxState::Running;
    return true;
}

void JsonComm::Core::cancel() {
    std::lock_guard lock(rxMutex_);
    cancelLocked();
}

// The caller holds rxMutex_. Without a thread the state goes straight to Ended, as nobody else
// would set it, and later launches are refused. A running thread is marked Stopping and sets Ended
// itself on leaving.
void JsonComm::Core::cancelLocked() {
    if (_stopSignalSource.isRunning()) _stopSignalSource.cancel();
    if (rxState_ == RxState::Idle) {
        rxState_ = RxState::Ended;
    } else if (rxState_ == RxState::Running) {
        rxState_ = RxState::Stopping;
    }
}

bool JsonComm::Core::stop() {
    {
        std::lock_guard lock(rxMutex_);
        if (!startFlag_) return false;
        cancelLocked();
    }
    // The wait is made without the lock, since the thread needs rxMutex_ to reach Ended. The start
    // flag falls after it, so it reads true throughout the wait. On the transceiver's own thread
    // the wait returns at once and the flag falls while the thread still runs.
    awaitEnd(false);
    std::lock_guard lock(rxMutex_);
    startFlag_ = false;
    return true;
}

void JsonComm::Core::awaitEnd(bool ownerGoing) {
    std::thread ended;
    {
        std::unique_lock lock(rxMutex_);
        if (rxState_ == RxState::Idle || rxState_ == RxState::Running) return;  // not told to stop
        if (rxId_ == std::this_thread::get_id()) {
            // A thread cannot wait for itself. Its owner going, it runs on, detached, over this
            // core, which it holds, and reaches Ended as it leaves.
            if (ownerGoing && rxHandle_.joinable()) rxHandle_.detach();
            return;
        }
        rxEnded_.wait(lock, [this] { return rxState_ == RxState::Ended; });
        // Several callers may wait here together. The first to wake takes the handle; the others
        // move out an empty one, which is not joinable, so the thread is joined once.
        ended = std::move(rxHandle_);
    }
    // Outside the lock: all that is left of the thread is its return.
    if (ended.joinable()) ended.join();
}

bool JsonComm::Core::startFlag() const {
    std::lock_guard lock(rxMutex_);
    return startFlag_;
}

// Sets the flag alone and neither starts nor stops a thread. Clearing it makes the next stop() do
// nothing.
void JsonComm::Core::setStartFlag(bool running) {
    std::lock_guard lock(rxMutex_);
    startFlag_ = running;
}

bool JsonComm::Core::onTransceiverThread() const {
    std::lock_guard lock(rxMutex_);
    // Without a thread rxId_ is the default id, which equals no running thread's id, so the answer
    // is false.
    return rxId_ == std::this_thread::get_id();
}

void JsonComm::Core::dispose() { disposeWithFlag(true); }

void JsonComm::Core::disposeWithFlag(bool flag) {
    // launch() tests disposed_ under this same lock, so a launch either sees the mark or has
    // finished and can be cancelled here. The first call decides: after one with false, a later
    // call with true cancels nothing.
    std::lock_guard lock(rxMutex_);
    if (disposed_.exchange(true)) return;
    if (flag) cancelLocked();
}

void JsonComm::Core::transceiverMain() {
    // Linux allows 15 characters for a thread's name; this one has 10.
    pthread_setname_np(pthread_self(), "tarnkit-rx");
    // However the thread leaves (a sink may end it), the link goes back and the state to Ended.
    struct Leaving {
        Core& core;
        ~Leaving() {
            {
                std::lock_guard lock(core.rxMutex_);
                core.giveBackLinkLocked();
                core.rxState_ = RxState::Ended;
                // System thread ids can be reused, so the old one is cleared lest a later thread
                // be taken for the transceiver.
                core.rxId_ = std::thread::id();
            }
            // Waiters are woken after the lock is released and can take it straight away. The core
            // is still alive here, because the thread's function holds a reference to it.
            core.rxEnded_.notify_all();
        }
    } leaving{*this};
    StopSignal& stop = _stopSignalSource;
    while (!stop.isCancellationRequested() && !linkEnded_.load()) {
        msgFrameSplitterAsync(stop);
        if (!linkEnded_.load()) pauseUnlessStopped(500ms, stop);
    }
    // The link goes back before the last line is logged, so a request made by the log sink on that
    // line reads the link directly. Leaving repeats the step for the case that an exception
    // skipped this one.
    giveBackLink();
    Debug::writeLine("JsonMsgTransceiverTask: Stopped");
}

void JsonComm::Core::msgFrameSplitterAsync(StopSignal& stop) {
    Debug::writeLine("--------->>>> NEW MsgFrameSplitterAsync started <<<<<-----------");
    while (!stop.isCancellationRequested() && !linkEnded_.load()) {
        Bytes buffer;
        sendAndWaitForMsgFrame(buffer, 400, 400, stop, true);
    }
    Debug::writeLine("--------->>>> MsgFrameSplitterAsync stopped <<<<<-----------");
}

// One pass over the link: reads for one window and routes what came. The transceiver calls it in a
// loop, and collectPass() calls it when a request is made on the transceiver's own thread. A pass
// that brings nothing simply returns, and the caller decides whether to try again.
void JsonComm::Core::sendAndWaitForMsgFrame(Bytes& buffer, std::int32_t responseStartTimeout,
                                            std::int32_t responseEndTimeout, StopSignal& stop,
                                            bool sleepWhileIdle) {
    if (!knownKind(commType())) {
        Debug::writeLine("Unknown communication type");
        pauseUnlessStopped(100ms, stop);
        return;
    }
    auto link = commToPtr();
    // Only the TCP link has the window read; a link that is down is polled with a pause.
    auto tcp = std::dynamic_pointer_cast<TcpComm>(link);
    if (!tcp || !tcp->isConnected()) {
        pauseUnlessStopped(100ms, stop);
        return;
    }
    // The window writes nothing and has no start wait; its pause and its wait for bytes end at
    // once when the transport is stopped.
    (void)buffer;
    (void)responseStartTimeout;
    auto window = tcp->readJsonWindow(responseEndTimeout, std::string("}"), stop.wakeHandle(), sleepWhileIdle);
    if (window.ended) {
        Debug::writeLine(kLinkLostLine);
        endOfLink();
        return;
    }
    if (!window.bytes) return;
    cutAndRoute(*window.bytes);
}

// Returns a shared reference taken under the lock, so a caller's link stays alive even if
// setCommToPtr() replaces it meanwhile. Requests and the transceiver fetch it anew for each pass
// and so move to a new link at their next one.
std::shared_ptr<IComm> JsonComm::Core::commToPtr() const {
    std::lock_guard lock(fieldMutex_);
    return commToPtr_;
}

void JsonComm::Core::setCommToPtr(std::shared_ptr<IComm> comm) {
    std::lock_guard lock(fieldMutex_);
    commToPtr_ = std::move(comm);
}

std::shared_ptr<Conduit> JsonComm::Core::msgOut() const {
    std::lock_guard lock(fieldMutex_);
    return msgOut_;
}

void JsonComm::Core::setMsgOut(std::shared_ptr<Conduit> channel) {
    std::lock_guard lock(fieldMutex_);
    msgOut_ = std::move(channel);
}

std::shared_ptr<Conduit> JsonComm::Core::MsgsFromPtr() const {
    std::lock_guard lock(fieldMutex_);
    return MsgsFromPtr_;
}

void JsonComm::Core::setMsgsFromPtr(std::shared_ptr<Conduit> channel) {
    std::lock_guard lock(fieldMutex_);
    MsgsFromPtr_ = std::move(channel);
}

std::string JsonComm::Core::solicitedUnsolicitedMsg() const {
    std::lock_guard lock(fieldMutex_);
    return solicitedUnsolicitedMsg_;
}

void JsonComm::Core::setSolicitedUnsolicitedMsg(std::string message) {
    std::lock_guard lock(fieldMutex_);
    solicitedUnsolicitedMsg_ = std::move(message);
}

std::vector<std::string> JsonComm::Core::solicitedUnsolicitedMsgEx() const {
    std::lock_guard lock(fieldMutex_);
    return solicitedUnsolicitedMsgEx_;
}

void JsonComm::Core::setSolicitedUnsolicitedMsgEx(std::vector<std::string> messages) {
    std::lock_guard lock(fieldMutex_);
    solicitedUnsolicitedMsgEx_ = std::move(messages);
}

// The channel lists and the table have a lock of their own, the one endOfLink() holds while it
// completes the channels.
JsonComm::ChannelList JsonComm::Core::msgListeners_Solicited() const {
    std::lock_guard lock(_listenerMutex);
    return msgListeners_Solicited_;
}

void JsonComm::Core::setMsgListeners_Solicited(ChannelList channels) {
    std::lock_guard lock(_listenerMutex);
    msgListeners_Solicited_ = std::move(channels);
}

JsonComm::ChannelList JsonComm::Core::msgListeners_Unsolicited() const {
    std::lock_guard lock(_listenerMutex);
    return msgListeners_Unsolicited_;
}

void JsonComm::Core::setMsgListeners_Unsolicited(ChannelList channels) {
    std::lock_guard lock(_listenerMutex);
    msgListeners_Unsolicited_ = std::move(channels);
}

JsonComm::ChannelList JsonComm::Core::msgListeners_AllMsgs() const {
    std::lock_guard lock(_listenerMutex);
    return msgListeners_AllMsgs_;
}

void JsonComm::Core::setMsgListeners_AllMsgs(ChannelList channels) {
    std::lock_guard lock(_listenerMutex);
    msgListeners_AllMsgs_ = std::move(channels);
}

JsonComm::ChannelTable JsonComm::Core::solicitedListenerTable() const {
    std::lock_guard lock(_listenerMutex);
    return solicitedListenerTable_;
}

// Replaces the whole table. Reading it, changing the copy and setting it are separate steps under
// separate locks, so a change made by another thread in between is overwritten.
void JsonComm::Core::setSolicitedListenerTable(ChannelTable table) {
    std::lock_guard lock(_listenerMutex);
    solicitedListenerTable_ = std::move(table);
}

// --- The transport's operations, done by its core --------------------------------------------

std::shared_ptr<Conduit> JsonComm::getConduit() { return core_->getConduit(); }
std::shared_ptr<IComm> JsonComm::getPtrComm() const { return core_->getPtrComm(); }
void JsonComm::setUsingDataPort(bool usingDataPort) { core_->setUsingDataPort(usingDataPort); }
bool JsonComm::usingDataPort() const { return core_->usingDataPort(); }
void JsonComm::send(const std::string& text) { core_->send(text); }
std::optional<std::string> JsonComm::sendAndWaitForResponse(const std::string& text, std::int32_t timeout) {
    return core_->sendAndWaitForResponse(text, timeout);
}
// Asks the thread to stop and returns without waiting, unlike stop(); joinTransceiver() can wait
// for the end afterwards.
void JsonComm::stopEx() { core_->cancel(); }
// Reports the start flag, not the thread: it stays true after a lost link has ended the thread,
// until stop() is called, and jsonMsgTransceiverTask() does not raise it.
bool JsonComm::m_ThIsRunning() const { return core_->startFlag(); }
void JsonComm::setM_ThIsRunning(bool running) { core_->setStartFlag(running); }
void JsonComm::dispose() { core_->dispose(); }
void JsonComm::disposeWithFlag(bool flag) { core_->disposeWithFlag(flag); }
std::shared_ptr<Conduit> JsonComm::listenerChannelGetNewWithCapacity(
    long capacity, long channelType, const std::optional<std::string>& solicitedMsgId) {
    return core_->listenerChannelGetNewWithCapacity(capacity, channelType, solicitedMsgId);
}
void JsonComm::listenerChannelReconnect(std::shared_ptr<Conduit> channel, long channelType,
                                        const std::optional<std::string>& solicitedMsgId) {
    core_->listenerChannelReconnect(std::move(channel), channelType, solicitedMsgId);
}
void JsonComm::listenerChannelDisconnect(const std::shared_ptr<Conduit>& channel) {
    core_->listenerChannelDisconnect(channel);
}
void JsonComm::listenerChannelDisconnectPermanently(const std::shared_ptr<Conduit>& channel) {
    core_->listenerChannelDisconnectPermanently(channel);
}
bool JsonComm::addListenerChannel(std::shared_ptr<Conduit> channel, long channelType,
                                  const std::optional<std::string>& solicitedMsgId) {
    return core_->addListenerChannel(std::move(channel), channelType, solicitedMsgId);
}
std::optional<JsonComm::ChannelList> JsonComm::listWithChannel(const std::shared_ptr<Conduit>& channel) const {
    return core_->listWithChannel(channel);
}
std::string JsonComm::solicitedChnlKey(const std::shared_ptr<Conduit>& channel) const {
    return core_->solicitedChnlKey(channel);
}
std::string JsonComm::getMsgFrame(std::string& buffer) { return core_->getMsgFrame(buffer); }
std::vector<std::string> JsonComm::splitJsonMessages(const std::string& text) const {
    return core_->splitJsonMessages(text);
}
bool JsonComm::linkLost() const { return core_->linkLost(); }
bool JsonComm::disposed() const { return core_->disposed(); }
std::shared_ptr<IComm> JsonComm::commToPtr() const { return core_->commToPtr(); }
void JsonComm::setCommToPtr(std::shared_ptr<IComm> comm) { core_->setCommToPtr(std::move(comm)); }
long JsonComm::commType() const { return core_->commType(); }
// The kind and the link are set separately and have to match: with TCP_COMM over a link that is
// not a TcpComm the cast gives null, and a request receives nothing.
void JsonComm::setCommType(long commType) { core_->setCommType(commType); }
std::shared_ptr<Conduit> JsonComm::msgOut() const { return core_->msgOut(); }
void JsonComm::setMsgOut(std::shared_ptr<Conduit> channel) { core_->setMsgOut(std::move(channel)); }
std::shared_ptr<Conduit> JsonComm::MsgsFromPtr() const { return core_->MsgsFromPtr(); }
void JsonComm::setMsgsFromPtr(std::shared_ptr<Conduit> channel) { core_->setMsgsFromPtr(std::move(channel)); }
std::string JsonComm::solicitedUnsolicitedMsg() const { return core_->solicitedUnsolicitedMsg(); }
void JsonComm::setSolicitedUnsolicitedMsg(std::string message) { core_->setSolicitedUnsolicitedMsg(std::move(message)); }
long JsonComm::iMsgCount() const { return core_->iMsgCount(); }
void JsonComm::setIMsgCount(long count) { core_->setIMsgCount(count); }
std::vector<std::string> JsonComm::solicitedUnsolicitedMsgEx() const { return core_->solicitedUnsolicitedMsgEx(); }
void JsonComm::setSolicitedUnsolicitedMsgEx(std::vector<std::string> messages) {
    core_->setSolicitedUnsolicitedMsgEx(std::move(messages));
}
// The list is a copy made at the time of the call; adding a channel to it registers nothing until
// the list is set again.
JsonComm::ChannelList JsonComm::msgListeners_Solicited() const { return core_->msgListeners_Solicited(); }
void JsonComm::setMsgListeners_Solicited(ChannelList channels) { core_->setMsgListeners_Solicited(std::move(channels)); }
JsonComm::ChannelList JsonComm::msgListeners_Unsolicited() const { return core_->msgListeners_Unsolicited(); }
void JsonComm::setMsgListeners_Unsolicited(ChannelList channels) {
    core_->setMsgListeners_Unsolicited(std::move(channels));
}
JsonComm::ChannelList JsonComm::msgListeners_AllMsgs() const { return core_->msgListeners_AllMsgs(); }
void JsonComm::setMsgListeners_AllMsgs(ChannelList channels) { core_->setMsgListeners_AllMsgs(std::move(channels)); }
JsonComm::ChannelTable JsonComm::solicitedListenerTable() const { return core_->solicitedListenerTable(); }
void JsonComm::setSolicitedListenerTable(ChannelTable table) { core_->setSolicitedListenerTable(std::move(table)); }

}  // namespace tarnkit
