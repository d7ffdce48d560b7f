#include "tarnkit/messaging/transport/JsonComm.h"

#include <algorithm>
#include <chrono>

#include "tarnkit/connections/link/AComm.h"
#include "tarnkit/connections/link/TcpComm.h"
#include "tarnkit/messaging/core/Debug.h"
#include "tarnkit/support/Clock.h"
#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Numbers.h"
#include "tarnkit/support/Utf8.h"
#include "tarnkit/support/Wait.h"

#include <pthread.h>

namespace tarnkit {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kTcpReadChunk = 20000;

// Written by every request that finds its link lost, and once by the transceiver.
constexpr const char* kLinkLostLine = "Printer connection lost.";

double secondsSince(Clock::TimePoint start) {
    return std::chrono::duration<double>(clockNow() - start).count();
}

bool knownKind(long kind) { return kind >= CommType::USB_COMM && kind <= CommType::TCP_COMM; }

std::optional<std::string> decodeUtf8(const Bytes& bytes) {
    std::string text = toString(bytes);
    if (!isValidUtf8(text)) return std::nullopt;
    return text;
}

}  // namespace

JsonComm::JsonComm(std::shared_ptr<IComm> comm, long commType)
    : _stopSignalSource(std::make_shared<StopSignal>()),
      commToPtr_(std::move(comm)),
      commType_(commType),
      msgOut_(std::make_shared<Conduit>()),
      solicitedUnsolicitedMsgEx_(100) {}

JsonComm::~JsonComm() {
    disposeWithFlag(false);
    stop();
    // A thread launched by jsonMsgTransceiverTask() alone, or whose flag was cleared by hand,
    // ends here too: it reads this transport until it has ended.
    _stopSignalSource->cancel();
    joinTransceiver();
}

std::shared_ptr<Conduit> JsonComm::getConduit() {
    auto channel = msgOut();
    channel->reset();
    return channel;
}

std::shared_ptr<IComm> JsonComm::getPtrComm() const { return commToPtr(); }

void JsonComm::setUsingDataPort(bool usingDataPort) { usingDataPort_.store(usingDataPort); }
bool JsonComm::usingDataPort() const { return usingDataPort_.load(); }

void JsonComm::queueAndWrite(const std::string& text) {
    auto out = msgOut();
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
        if (knownKind(kind) && link) link->write(toBytes(item));
    }
}

namespace {

// The text for the log: a request's "Content" (setting values, configurations) is left out.
std::string withoutContent(const std::string& text) {
    const auto content = text.find("\"Content\":");
    const auto close = text.rfind('}');
    if (content == std::string::npos || close == std::string::npos || close < content) return text;
    return text.substr(0, content) + "\"Content\": ***\r\n" + text.substr(close);
}

}  // namespace

void JsonComm::send(const std::string& text) {
    std::lock_guard request(requestMutex_);
    if (linkLost()) {
        Debug::writeLine(kLinkLostLine);
        return;
    }
    if (auto out = msgOut(); !out->isEmpty()) out->setEmpty();
    Debug::writeLine("format message:::::" + withoutContent(text));
    queueAndWrite(text);
}

std::optional<std::string> JsonComm::sendAndWaitForResponse(const std::string& text, std::int32_t timeout) {
    std::lock_guard request(requestMutex_);
    if (linkLost()) {
        Debug::writeLine(kLinkLostLine);
        return "";
    }
    openReplyRoute(text);
    struct CloseRoute {
        JsonComm* comm;
        ~CloseRoute() { comm->closeReplyRoute(); }
    } closeRoute{this};
    queueAndWrite(text);

    const double window = std::max(0.5, timeout / 1000.0);
    const auto deadline = clockNow() + std::chrono::milliseconds(timeout);
    Bytes received;
    const auto start = clockNow();
    pauseFor(100ms);
    auto out = msgOut();
    // At least one pass, even when the first pause overran the whole window.
    double elapsed = secondsSince(start);
    bool lost = false;
    do {
        if (out->waitToReadWithTimeout(std::max(0.0, window - elapsed))) collectPass(received);
        // A lost link brings nothing more: the request ends with what arrived before its end.
        if (linkLost() && nothingMoreToCome()) {
            lost = true;
            break;
        }
        if (clockNow() >= deadline) break;
        pauseFor(100ms);
        elapsed = secondsSince(start);
    } while (elapsed < window);
    if (lost && received.empty()) {
        Debug::writeLine(kLinkLostLine);
        return "";
    }
    return collectedText(received);
}

bool JsonComm::linkLost() const {
    if (linkEnded_.load()) return true;
    auto tcp = std::dynamic_pointer_cast<TcpComm>(commToPtr());
    return tcp && tcp->linkLost();
}

bool JsonComm::nothingMoreToCome() {
    // The transceiver routes the link's last frames, then ends.
    if (transceiverReading_.load()) return false;
    auto tcp = std::dynamic_pointer_cast<TcpComm>(commToPtr());
    auto in = tcp ? tcp->inputStream() : nullptr;
    return !in || !in->hasBytesAvailable();
}

void JsonComm::endOfLink() {
    linkEnded_ = true;
    std::lock_guard lock(_listenerMutex);
    for (const ChannelList* list : {&msgListeners_Solicited_, &msgListeners_Unsolicited_, &msgListeners_AllMsgs_}) {
        for (const auto& channel : *list) channel->complete();
    }
}

void JsonComm::collectPass(Bytes& received) {
    if (takeRoutedReplies(received)) return;
    auto link = commToPtr();
    switch (commType()) {
        case CommType::TCP_COMM: {
            auto tcp = std::dynamic_pointer_cast<TcpComm>(link);
            auto in = tcp ? tcp->inputStream() : nullptr;
            if (!in || !in->hasBytesAvailable()) return;
            Debug::writeLine("Bytes are available to read.");
            std::vector<std::uint8_t> buffer(kTcpReadChunk);
            long n = in->read(buffer.data(), buffer.size());
            Debug::writeLine("Bytes read: " + formatInt(n));
            if (n > 0) {
                received.insert(received.end(), buffer.begin(), buffer.begin() + n);
            } else if (n < 0) {
                Debug::writeLine("Read error: " + in->streamError().value_or("(null)"));
            }
            if (n <= 0) endOfLink();
            return;
        }
        case CommType::BT_COMM: {
            auto bt = std::dynamic_pointer_cast<AComm>(link);
            if (!bt) return;
            bt->runEventLoop(1.0);
            pauseFor(1ms);
            if (auto data = bt->takeReceivedData(); data && !data->empty()) {
                received.insert(received.end(), data->begin(), data->end());
            }
            return;
        }
        case CommType::USB_COMM: {
            if (auto usb = std::dynamic_pointer_cast<AComm>(link)) usb->asyncListenRead();
            return;
        }
        default:
            return;
    }
}

std::optional<std::string> JsonComm::collectedText(Bytes& received) {
    switch (commType()) {
        case CommType::TCP_COMM: {
            if (received.empty()) Debug::writeLine("No bytes available to read.");
            auto text = decodeUtf8(received);
            Debug::writeLine("Received data: " + text.value_or("(null)"));
            return text;
        }
        case CommType::BT_COMM:
            return decodeUtf8(received);
        case CommType::USB_COMM: {
            auto link = commToPtr();
            auto data = link ? link->read() : std::nullopt;
            return data ? decodeUtf8(*data) : std::optional<std::string>("");
        }
        default:
            return "";
    }
}

void JsonComm::start() {
    std::lock_guard lock(threadMutex_);
    if (threadRunning_.load()) return;
    threadRunning_ = true;
    launchTransceiverLocked();
}

void JsonComm::jsonMsgTransceiverTask() {
    std::lock_guard lock(threadMutex_);
    launchTransceiverLocked();
}

void JsonComm::launchTransceiverLocked() {
    // One thread per transport: its stop signal is never renewed.
    if (_asyncJsonMsgTransceiverThread.joinable()) return;
    transceiverReading_ = true;
    // The thread holds no reference to the transport: whoever drops the last one runs the
    // destructor, which waits for the thread.
    _asyncJsonMsgTransceiverThread = std::thread([this] { transceiverMain(); });
    Debug::writeLine("JsonMsgTransceiverTask: Started");
}

void JsonComm::stop() {
    std::lock_guard lock(threadMutex_);
    if (!threadRunning_.load()) return;
    _stopSignalSource->cancel();
    joinTransceiverLocked();
    threadRunning_ = false;
    Debug::writeLine("JsonMsgTransceiverTask: Stopped");
}

void JsonComm::joinTransceiver() {
    std::lock_guard lock(threadMutex_);
    joinTransceiverLocked();
}

void JsonComm::joinTransceiverLocked() {
    // The thread never runs the destructor or a disposal of its transport, so it never waits
    // for itself here.
    if (_asyncJsonMsgTransceiverThread.joinable()) _asyncJsonMsgTransceiverThread.join();
}

void JsonComm::stopEx() {
    if (_stopSignalSource->isRunning()) _stopSignalSource->cancel();
}

void JsonComm::dispose() { disposeWithFlag(true); }

void JsonComm::disposeWithFlag(bool flag) {
    if (disposed_.exchange(true)) return;
    if (flag && _stopSignalSource->isRunning()) _stopSignalSource->cancel();
}

void JsonComm::transceiverMain() {
    pthread_setname_np(pthread_self(), "tarnkit-rx");
    while (!_stopSignalSource->isCancellationRequested() && !linkEnded_.load()) {
        msgFrameSplitterAsync();
        if (!linkEnded_.load()) pauseUnlessStopped(500ms);
    }
    transceiverReading_ = false;
    Debug::writeLine("JsonMsgTransceiverTask: Stopped");
}

void JsonComm::msgFrameSplitterAsync() {
    Debug::writeLine("--------->>>> NEW MsgFrameSplitterAsync started <<<<<-----------");
    while (!_stopSignalSource->isCancellationRequested() && !linkEnded_.load()) {
        Bytes buffer;
        sendAndWaitForMsgFrame(buffer, 400, 400);
    }
    Debug::writeLine("--------->>>> MsgFrameSplitterAsync stopped <<<<<-----------");
}

void JsonComm::sendAndWaitForMsgFrame(Bytes& buffer, std::int32_t responseStartTimeout,
                                      std::int32_t responseEndTimeout) {
    if (!knownKind(commType())) {
        Debug::writeLine("Unknown communication type");
        pauseUnlessStopped(100ms);
        return;
    }
    auto link = commToPtr();
    // Only the TCP link has the window read; a link that is down is polled with a pause.
    auto tcp = std::dynamic_pointer_cast<TcpComm>(link);
    if (!tcp || !tcp->isConnected()) {
        pauseUnlessStopped(100ms);
        return;
    }
    // The window writes nothing and has no start wait; its pause and its wait for bytes end at
    // once when the transport is stopped, and an idle link is slept on rather than polled
    // window after window.
    (void)buffer;
    (void)responseStartTimeout;
    auto window = tcp->readJsonWindow(responseEndTimeout, std::string("}"), _stopSignalSource->wakeHandle(), true);
    if (window.ended) {
        Debug::writeLine(kLinkLostLine);
        endOfLink();
        return;
    }
    if (!window.bytes) return;
    cutAndRoute(*window.bytes);
}

std::shared_ptr<IComm> JsonComm::commToPtr() const {
    std::lock_guard lock(fieldMutex_);
    return commToPtr_;
}

void JsonComm::setCommToPtr(std::shared_ptr<IComm> comm) {
    std::lock_guard lock(fieldMutex_);
    commToPtr_ = std::move(comm);
}

std::shared_ptr<Conduit> JsonComm::msgOut() const {
    std::lock_guard lock(fieldMutex_);
    return msgOut_;
}

void JsonComm::setMsgOut(std::shared_ptr<Conduit> channel) {
    std::lock_guard lock(fieldMutex_);
    msgOut_ = std::move(channel);
}

std::shared_ptr<Conduit> JsonComm::MsgsFromPtr() const {
    std::lock_guard lock(fieldMutex_);
    return MsgsFromPtr_;
}

void JsonComm::setMsgsFromPtr(std::shared_ptr<Conduit> channel) {
    std::lock_guard lock(fieldMutex_);
    MsgsFromPtr_ = std::move(channel);
}

std::string JsonComm::solicitedUnsolicitedMsg() const {
    std::lock_guard lock(fieldMutex_);
    return solicitedUnsolicitedMsg_;
}

void JsonComm::setSolicitedUnsolicitedMsg(std::string message) {
    std::lock_guard lock(fieldMutex_);
    solicitedUnsolicitedMsg_ = std::move(message);
}

std::vector<std::string> JsonComm::solicitedUnsolicitedMsgEx() const {
    std::lock_guard lock(fieldMutex_);
    return solicitedUnsolicitedMsgEx_;
}

void JsonComm::setSolicitedUnsolicitedMsgEx(std::vector<std::string> messages) {
    std::lock_guard lock(fieldMutex_);
    solicitedUnsolicitedMsgEx_ = std::move(messages);
}

JsonComm::ChannelList JsonComm::msgListeners_Solicited() const {
    std::lock_guard lock(_listenerMutex);
    return msgListeners_Solicited_;
}

void JsonComm::setMsgListeners_Solicited(ChannelList channels) {
    std::lock_guard lock(_listenerMutex);
    msgListeners_Solicited_ = std::move(channels);
}

JsonComm::ChannelList JsonComm::msgListeners_Unsolicited() const {
    std::lock_guard lock(_listenerMutex);
    return msgListeners_Unsolicited_;
}

void JsonComm::setMsgListeners_Unsolicited(ChannelList channels) {
    std::lock_guard lock(_listenerMutex);
    msgListeners_Unsolicited_ = std::move(channels);
}

JsonComm::ChannelList JsonComm::msgListeners_AllMsgs() const {
    std::lock_guard lock(_listenerMutex);
    return msgListeners_AllMsgs_;
}

void JsonComm::setMsgListeners_AllMsgs(ChannelList channels) {
    std::lock_guard lock(_listenerMutex);
    msgListeners_AllMsgs_ = std::move(channels);
}

JsonComm::ChannelTable JsonComm::solicitedListenerTable() const {
    std::lock_guard lock(_listenerMutex);
    return solicitedListenerTable_;
}

void JsonComm::setSolicitedListenerTable(ChannelTable table) {
    std::lock_guard lock(_listenerMutex);
    solicitedListenerTable_ = std::move(table);
}

}  // namespace tarnkit
