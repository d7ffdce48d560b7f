// The receiving side of JsonComm: listener channels, frame cutting and routing, and the reply
// route through which a request takes its reply while the transceiver reads the link.

#include <algorithm>

#include "tarnkit/messaging/core/Debug.h"
#include "tarnkit/messaging/transport/JsonComm.h"
#include "tarnkit/messaging/transport/JsonCommCore.h"
#include "tarnkit/messaging/core/KeyScanner.h"
#include "tarnkit/connections/link/TcpComm.h"
#include "tarnkit/support/Clock.h"
#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Json.h"
#include "tarnkit/support/Wait.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;

// Text that does not parse, is no object or has no string under "Command" counts as no alert, so
// offerToRequest still gives it to the request.
bool isAlert(const std::string& frame) {
    auto json = parseJson(frame);
    if (!json || !json->is_object()) return false;
    auto command = json->find("Command");
    // The type check must precede get. Searching back from position 0 matches at the start only:
    // "Alert.X" passes, "MyAlert.X" does not.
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

// Takes no account of earlier registrations. The unsolicited and all-messages lists accept
// duplicates: a channel added twice to one of them gets each frame twice, until a disconnect
// removes both entries.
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
            // Lookup and insertion share one hold of the lock, so two threads registering the same
            // identifier cannot both find it free. List and table are filled together because
            // routing uses the table while listHolding searches the list.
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
    // Leaves before the check below, so a channel of an unknown kind is not completed even on an
    // ended link.
    default:
        return true;
    }
    // Nothing more comes over a link whose end has been read.
    if (linkEnded_.load()) channel->complete();
    return true;
}

// The pointer leads into the live lists, so it is good only while the caller holds the lock. A
// channel in both the unsolicited and the all-messages list yields the unsolicited one.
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

// Searches by channel, so it walks the table. addListenerChannel refuses empty identifiers, so ""
// cannot be one it registered.
std::string JsonComm::Core::solicitedChnlKey(const std::shared_ptr<Conduit>& channel) const {
    std::lock_guard lock(_listenerMutex);
    for (const auto& [id, registered] : solicitedListenerTable_) {
        if (registered == channel) return id;
    }
    return "";
}

// Log lines are gathered under the lock and written after it: a sink calling back into the
// listener functions would otherwise block on a mutex its own thread holds. An unregistered
// channel changes and logs nothing.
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
    // The disconnect has already released this non-recursive lock. routeFrame sends under it too,
    // so none of its sends overlaps the completion. A channel found in no list is completed as
    // well.
    std::lock_guard lock(_listenerMutex);
    if (channel) channel->complete();
}

std::string JsonComm::Core::getMsgFrame(std::string& buffer) {
    std::vector<std::string> notices;
    std::string frame = takeFirstFrame(buffer, &notices);
    for (const auto& notice : notices) Debug::writeLine(notice);
    return frame;
}

// For {"a":1} {"b":2} the first "}" is at 6 and the next "{" at 8, so positions 0 to 6 form the
// first piece and from becomes 7. The "}" at 14 has nothing behind it, so the rest, with its
// leading space, is the last piece. Text without a boundary comes back whole; empty text gives no
// pieces.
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

void JsonComm::Core::pauseUnlessStopped(std::chrono::milliseconds d, StopSignal& stop) {
    pauseOrWake(d, stop.wakeHandle());
}

// A frame may span windows: its unfinished start stays in _jsonReceived until a later window
// completes it.
void JsonComm::Core::cutAndRoute(const Bytes& window) {
    FrameCut cut = _jsonReceived.feed(
        std::string_view(reinterpret_cast<const char*>(window.data()), window.size()));
    std::vector<std::string> lines = std::move(cut.notices);
    for (const auto& frame : cut.frames) routeFrame(frame, lines);
    for (const auto& line : lines) Debug::writeLine(line);
}

// offerToRequest takes rxMutex_, so it is called between the two holds of the listener lock, never
// inside one. Log lines are only collected here; cutAndRoute writes them.
void JsonComm::Core::routeFrame(const std::string& frame, std::vector<std::string>& lines) {
    {
        std::lock_guard lock(_listenerMutex);
        for (const auto& channel : msgListeners_AllMsgs_) channel->send(frame);
    }
    const std::string addressee = KeyScanner::getMessageIdFromJson(frame);
    const bool forRequest = offerToRequest(frame, addressee);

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
        // Being taken by the request counts as delivery, so a reply without a solicited channel is
        // not reported as discarded.
        if (!delivered && !forRequest) {
            lines.push_back("Discarding msg. No solicited Msgs listener for id: '" + addressee + "' msg: '" +
                            frame + "'");
        }
        return;
    }
    std::lock_guard lock(_listenerMutex);
    // Without an unsolicited listener the frame reaches neither the mailbox nor the extra channel.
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

// If a request has read {"a":1}{"b so far, the first 7 bytes stay with it and the last 3 go back
// to the stream. On other kinds of link rxOwnsLink_ stays false, so offerToRequest hands over
// nothing.
void JsonComm::Core::takeOverLinkLocked() {
    auto tcp = std::dynamic_pointer_cast<TcpComm>(commToPtr());
    if (!tcp) return;  // the transceiver reads TCP links only
    rxOwnsLink_ = true;
    if (!rxRequest_) return;
    Bytes& received = rxRequest_->received;
    const std::size_t whole =
        wholeFramesLength(std::string_view(reinterpret_cast<const char*>(received.data()), received.size()));
    if (auto in = tcp->inputStream(); in && whole < received.size()) {
        in->unread(received.data() + whole, received.size() - whole);
    }
    received.resize(whole);
}

// The ownership flag makes a second call do nothing, so the unfinished bytes go back only once.
void JsonComm::Core::giveBackLinkLocked() {
    if (!rxOwnsLink_) return;
    rxOwnsLink_ = false;
    auto tcp = std::dynamic_pointer_cast<TcpComm>(commToPtr());
    auto in = tcp ? tcp->inputStream() : nullptr;
    const std::string_view unfinished = _jsonReceived.pending();
    if (in && !unfinished.empty()) {
        in->unread(reinterpret_cast<const std::uint8_t*>(unfinished.data()), unfinished.size());
    }
    // Cleared last, because unfinished is a view whose bytes must last until unread has taken
    // them.
    _jsonReceived.clear();
}

void JsonComm::Core::giveBackLink() {
    std::lock_guard lock(rxMutex_);
    giveBackLinkLocked();
}

bool JsonComm::Core::transceiverOwnsLink() {
    std::lock_guard lock(rxMutex_);
    return rxOwnsLink_;
}

// The result says whether the frame was addressed to the request, not whether it was collected: a
// frame without addressee may be added to the reply and still return false, and routeFrame then
// passes it to the unsolicited listeners too.
bool JsonComm::Core::offerToRequest(const std::string& frame, const std::string& addressee) {
    std::lock_guard lock(rxMutex_);
    if (!rxRequest_ || !rxOwnsLink_) return false;
    if (!addressee.empty() && addressee != rxRequest_->sender) return false;
    if (addressee.empty() && isAlert(frame)) return false;
    rxRequest_->received.insert(rxRequest_->received.end(), frame.begin(), frame.end());
    return !addressee.empty();
}

}  // namespace tarnkit
