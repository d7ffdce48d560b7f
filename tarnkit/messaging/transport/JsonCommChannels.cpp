// The receiving side of JsonComm: listener channels, frame cutting and routing, and the reply
// route through which a request takes its reply while the transceiver reads the link.

#include <algorithm>

#include "tarnkit/messaging/core/Debug.h"
#include "tarnkit/messaging/transport/JsonComm.h"
#include "tarnkit/messaging/transport/JsonCommCore.h"
#include "tarnkit/messaging/core/KeyScanner.h"
#include "tarnkit/support/Clock.h"
#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Json.h"
#include "tarnkit/support/Wait.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;

// "From" of the request's first frame, read quietly (a request may carry data-port lines).
std::string requestSender(const std::string& request) {
    std::string copy = request;
    auto json = parseJson(takeFirstFrame(copy));
    if (!json || !json->is_object()) return "";
    auto from = json->find("From");
    return from != json->end() && from->is_string() ? from->get<std::string>() : "";
}

bool isAlert(const std::string& frame) {
    auto json = parseJson(frame);
    if (!json || !json->is_object()) return false;
    auto command = json->find("Command");
    return command != json->end() && command->is_string() &&
           command->get<std::string>().rfind("Alert.", 0) == 0;
}

}  // namespace

std::shared_ptr<Conduit> JsonComm::Core::listenerChannelGetNewWithCapacity(
    long /*capacity*/, long channelType, const std::optional<std::string>& solicitedMsgId) {
    auto channel = std::make_shared<Conduit>();
    addListenerChannel(channel, channelType, solicitedMsgId);
    return channel;
}

void JsonComm::Core::listenerChannelReconnect(std::shared_ptr<Conduit> channel, long channelType,
                                        const std::optional<std::string>& solicitedMsgId) {
    addListenerChannel(std::move(channel), channelType, solicitedMsgId);
}

bool JsonComm::Core::addListenerChannel(std::shared_ptr<Conduit> channel, long channelType,
                                  const std::optional<std::string>& solicitedMsgId) {
    const std::string id = solicitedMsgId.value_or("");
    switch (channelType) {
    case SOLICITED: {
        if (id.empty()) {
            throw Exception("NSInvalidArgumentException",
                            "Invalid msg id '" + id + "' for solicited msg channel.");
        }
        bool taken = false;
        {
            std::lock_guard lock(_listenerMutex);
            taken = solicitedListenerTable_.count(id) > 0;
            if (!taken) {
                msgListeners_Solicited_.push_back(channel);
                solicitedListenerTable_[id] = channel;
            }
        }
        if (taken) {
            throw Exception("NSInvalidArgumentException",
                            "Only one channel per id allowed. Channel already opened for msg id '" +
                                id + "'.");
        }
        break;
    }
    case UNSOLICITED: {
        std::lock_guard lock(_listenerMutex);
        msgListeners_Unsolicited_.push_back(channel);
        break;
    }
    case ALL_MSGS: {
        std::lock_guard lock(_listenerMutex);
        msgListeners_AllMsgs_.push_back(channel);
        break;
    }
    default:
        return true;
    }
    // Nothing more comes over a link whose end has been read.
    if (linkEnded_.load()) channel->complete();
    return true;
}

const JsonComm::ChannelList* JsonComm::Core::listHolding(const std::shared_ptr<Conduit>& channel) const {
    for (const ChannelList* list : {&msgListeners_Solicited_, &msgListeners_Unsolicited_, &msgListeners_AllMsgs_}) {
        if (std::find(list->begin(), list->end(), channel) != list->end()) return list;
    }
    return nullptr;
}

std::optional<JsonComm::ChannelList> JsonComm::Core::listWithChannel(
    const std::shared_ptr<Conduit>& channel) const {
    std::lock_guard lock(_listenerMutex);
    const ChannelList* list = listHolding(channel);
    if (!list) return std::nullopt;
    return *list;
}

std::string JsonComm::Core::solicitedChnlKey(const std::shared_ptr<Conduit>& channel) const {
    std::lock_guard lock(_listenerMutex);
    for (const auto& [id, registered] : solicitedListenerTable_) {
        if (registered == channel) return id;
    }
    return "";
}

void JsonComm::Core::listenerChannelDisconnect(const std::shared_ptr<Conduit>& channel) {
    std::vector<std::string> lines;
    {
        std::lock_guard lock(_listenerMutex);
        const ChannelList* found = listHolding(channel);
        if (!found) return;
        ChannelList* list = found == &msgListeners_Solicited_     ? &msgListeners_Solicited_
                            : found == &msgListeners_Unsolicited_ ? &msgListeners_Unsolicited_
                                                                  : &msgListeners_AllMsgs_;
        if (list == &msgListeners_Solicited_) {
            lines.emplace_back("Removing Solicited Msg Chnl");
            for (auto it = solicitedListenerTable_.begin(); it != solicitedListenerTable_.end(); ++it) {
                if (it->second == channel) {
                    lines.push_back("Removing Solicited Msg Chnl associated with key '" + it->first + "'");
                    solicitedListenerTable_.erase(it);
                    break;
                }
            }
        }
        list->erase(std::remove(list->begin(), list->end(), channel), list->end());
    }
    for (const auto& line : lines) Debug::writeLine(line);
}

void JsonComm::Core::listenerChannelDisconnectPermanently(const std::shared_ptr<Conduit>& channel) {
    listenerChannelDisconnect(channel);
    std::lock_guard lock(_listenerMutex);
    if (channel) channel->complete();
}

std::string JsonComm::Core::getMsgFrame(std::string& buffer) {
    std::vector<std::string> notices;
    std::string frame = takeFirstFrame(buffer, &notices);
    for (const auto& notice : notices) Debug::writeLine(notice);
    return frame;
}

std::vector<std::string> JsonComm::Core::splitJsonMessages(const std::string& text) const {
    // White space as the C locale knows it: space, \t, \n, \v, \f, \r.
    auto isBlank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::vector<std::string> pieces;
    std::size_t from = 0;
    std::size_t i = 0;
    while ((i = text.find('}', i)) != std::string::npos) {
        std::size_t next = i + 1;
        while (next < text.size() && isBlank(text[next])) ++next;
        if (next == text.size() || text[next] != '{') {
            ++i;
            continue;
        }
        pieces.push_back(text.substr(from, i + 1 - from));  // through the "}"
        from = i + 1;
        i = next + 1;
    }
    if (from < text.size()) pieces.push_back(text.substr(from));
    return pieces;
}

void JsonComm::Core::pauseUnlessStopped(std::chrono::milliseconds d) {
    pauseOrWake(d, _stopSignalSource->wakeHandle());
}

void JsonComm::Core::cutAndRoute(const Bytes& window) {
    FrameCut cut = _jsonReceived.feed(
        std::string_view(reinterpret_cast<const char*>(window.data()), window.size()));
    for (const auto& notice : cut.notices) Debug::writeLine(notice);
    for (const auto& frame : cut.frames) routeFrame(frame);
}

void JsonComm::Core::routeFrame(const std::string& frame) {
    {
        std::lock_guard lock(_listenerMutex);
        for (const auto& channel : msgListeners_AllMsgs_) channel->send(frame);
    }
    const std::string addressee = KeyScanner::getMessageIdFromJson(frame);
    const bool forRequest = offerToReplyRoute(frame, addressee);

    if (!addressee.empty()) {
        bool delivered = false;
        {
            std::lock_guard lock(_listenerMutex);
            auto it = solicitedListenerTable_.find(addressee);
            if (it != solicitedListenerTable_.end()) {
                it->second->send(frame);
                delivered = true;
            }
        }
        // Written under no lock of the transport: the log's sink may call into it.
        if (!delivered && !forRequest) {
            Debug::writeLine("Discarding msg. No solicited Msgs listener for id: '" + addressee +
                             "' msg: '" + frame + "'");
        }
        return;
    }
    std::lock_guard lock(_listenerMutex);
    if (msgListeners_Unsolicited_.empty()) return;
    // Each listener takes the frame from its own channel, so nothing waits here for the mailbox
    // to be read: a pause per listener would hold back every later frame, replies included.
    for (const auto& channel : msgListeners_Unsolicited_) {
        channel->send(frame);
        setSolicitedUnsolicitedMsg(frame);
    }
    // The extra channel gets each frame once, however many listeners there are.
    if (auto extra = MsgsFromPtr()) extra->send(frame);
}

void JsonComm::Core::openReplyRoute(const std::string& request) {
    if (!transceiverReading_.load() || _stopSignalSource->isCancellationRequested()) return;
    std::string sender = requestSender(request);
    std::lock_guard lock(replyRouteMutex_);
    replyRoute_ = std::make_shared<Conduit>();
    replyRouteId_ = std::move(sender);
}

void JsonComm::Core::closeReplyRoute() {
    std::lock_guard lock(replyRouteMutex_);
    replyRoute_.reset();
    replyRouteId_.clear();
}

bool JsonComm::Core::takeRoutedReplies(Bytes& received) {
    std::shared_ptr<Conduit> route;
    {
        std::lock_guard lock(replyRouteMutex_);
        route = replyRoute_;
    }
    if (!route) return false;
    std::string frame;
    while (route->tryRead(frame)) received.insert(received.end(), frame.begin(), frame.end());
    // Once the transceiver has ended, whatever is left on the link is the request's to read.
    return transceiverReading_.load();
}

bool JsonComm::Core::offerToReplyRoute(const std::string& frame, const std::string& addressee) {
    std::lock_guard lock(replyRouteMutex_);
    if (!replyRoute_) return false;
    if (!addressee.empty()) {
        if (addressee != replyRouteId_) return false;
        replyRoute_->send(frame);
        return true;
    }
    if (!isAlert(frame)) replyRoute_->send(frame);
    return false;
}

}  // namespace tarnkit
