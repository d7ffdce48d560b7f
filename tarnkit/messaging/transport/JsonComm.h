#pragma once
// JSON management traffic over one printer link: timed request/reply, and a transceiver thread
// that reads the link in windows for listener channels.
//
// A JsonComm never opens or closes its link; whoever created the link owns it. It runs at most
// one transceiver thread in its life: stop(), stopEx() and dispose() end it for good (a later
// start() starts none). Destroying the transport stops the thread and waits for it, except on
// that thread itself (a log sink dropped the last reference), which then ends without being
// waited for. None of the calls that end the thread waits for it on the thread itself.
// Requests on one transport are serialised: each writes its own text exactly once and collects
// for its whole timeout (at least 0.5 s) everything that arrives on the link; while the
// transceiver runs, its replies (frames addressed to its "From", and frames without addressee
// that are not alerts), also when the transceiver starts or stops during the request. The lines
// a request writes to the log, the link's included, reach the sink when it returns.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarnkit/connections/link/IComm.h"
#include "tarnkit/messaging/core/Conduit.h"
#include "tarnkit/messaging/core/StopSignal.h"
#include "tarnkit/support/Bytes.h"

namespace tarnkit {

class JsonComm {
public:
    using ChannelList = std::vector<std::shared_ptr<Conduit>>;
    using ChannelTable = std::map<std::string, std::shared_ptr<Conduit>>;

    // Listener channel kinds: frames whose "To" is the channel's identifier, frames without a
    // "To", every frame.
    enum ChannelType : long { SOLICITED = 0, UNSOLICITED = 1, ALL_MSGS = 2 };

    // The link (may be null: requests then write nothing and return "" after their timeout)
    // and its kind: CommType::USB_COMM, BT_COMM or TCP_COMM.
    JsonComm(std::shared_ptr<IComm> comm, long commType);
    // Marks the transport disposed (without cancelling the thread's signal), then stops the
    // transceiver thread and waits until it has ended; run on that thread itself, it does not
    // wait, and the thread ends on its own.
    ~JsonComm();
    JsonComm(const JsonComm&) = delete;
    JsonComm& operator=(const JsonComm&) = delete;

    // The outgoing channel, its completed flag cleared.
    std::shared_ptr<Conduit> getConduit();
    std::shared_ptr<IComm> getPtrComm() const;
    void setUsingDataPort(bool usingDataPort);
    bool usingDataPort() const;

    // Writes the text without waiting for a reply.
    void send(const std::string& text);
    // Writes the text and returns everything that arrived on the link within the timeout (ms),
    // decoded as UTF-8: "" when nothing arrived, null when the bytes are not valid UTF-8.
    std::optional<std::string> sendAndWaitForResponse(const std::string& text, std::int32_t timeout);

    // Starts the transceiver thread, unless m_ThIsRunning() is set already or a thread has run on
    // this transport before (stopped, it does not start again); nor on a disposed transport or a
    // lost link.
    void start();
    // Cancels the thread's signal and waits for the thread to end (not on that thread itself).
    void stop();
    // Cancels the thread's signal without waiting.
    void stopEx();
    // Neither waits for the thread: see joinTransceiver().
    void dispose();
    void disposeWithFlag(bool flag);
    // Waits until a transceiver thread whose signal is cancelled (by stopEx or dispose) has
    // ended; returns at once when none was told to stop, and on that thread itself. The
    // registry calls it when it disposes a connection.
    void joinTransceiver();

    // Listener channels. While the transceiver runs, every frame it cuts goes to the all-messages
    // channels; a frame with a "To" to the solicited channel of that identifier; a frame without
    // one to every unsolicited channel, then into the mailbox. Registration and disconnection
    // work whether or not the thread runs.
    //
    // A new channel registered with addListenerChannel (the capacity is not applied).
    std::shared_ptr<Conduit> listenerChannelGetNewWithCapacity(
        long capacity, long channelType, const std::optional<std::string>& solicitedMsgId);
    void listenerChannelReconnect(std::shared_ptr<Conduit> channel, long channelType,
                                  const std::optional<std::string>& solicitedMsgId);
    // Removes the channel from the first list that holds it (and its identifier from the table).
    void listenerChannelDisconnect(const std::shared_ptr<Conduit>& channel);
    // Disconnects the channel, then completes it, which wakes its waiters.
    void listenerChannelDisconnectPermanently(const std::shared_ptr<Conduit>& channel);
    // Registers the channel; any kind but the three registers nothing. A solicited channel needs
    // an identifier not taken yet, else throws "NSInvalidArgumentException". Always true.
    bool addListenerChannel(std::shared_ptr<Conduit> channel, long channelType,
                            const std::optional<std::string>& solicitedMsgId);
    // A copy of the first list (solicited, unsolicited, all-messages) holding the channel.
    std::optional<ChannelList> listWithChannel(const std::shared_ptr<Conduit>& channel) const;
    // The identifier the channel is registered under, or "".
    std::string solicitedChnlKey(const std::shared_ptr<Conduit>& channel) const;
    // Starts the transceiver thread as start() does, whatever m_ThIsRunning() says.
    void jsonMsgTransceiverTask();
    // Cuts the first complete frame out of the text, with everything before it; "" if none.
    std::string getMsgFrame(std::string& buffer);
    // Splits concatenated frames at every "}" followed by white space and "{"; the white space
    // stays at the head of the next piece.
    std::vector<std::string> splitJsonMessages(const std::string& text) const;

    // True once the printer ended the TCP link or the link failed (end of stream, reset, a
    // failed write). Requests on a lost link write nothing and return "" at once with one log
    // line; the transceiver ends once it has routed the link's last frames, and every listener
    // channel is completed then (and at once when registered later), so listeners learn that
    // nothing more will come.
    bool linkLost() const;

    bool disposed() const;
    // Set by start(), cleared by stop(); the flag alone: setting it starts and stops nothing.
    bool m_ThIsRunning() const;
    void setM_ThIsRunning(bool running);
    std::shared_ptr<IComm> commToPtr() const;
    void setCommToPtr(std::shared_ptr<IComm> comm);
    long commType() const;
    void setCommType(long commType);
    std::shared_ptr<Conduit> msgOut() const;
    void setMsgOut(std::shared_ptr<Conduit> channel);
    std::shared_ptr<Conduit> MsgsFromPtr() const;
    void setMsgsFromPtr(std::shared_ptr<Conduit> channel);
    // The last-message mailbox.
    std::string solicitedUnsolicitedMsg() const;
    void setSolicitedUnsolicitedMsg(std::string message);
    long iMsgCount() const;
    void setIMsgCount(long count);
    std::vector<std::string> solicitedUnsolicitedMsgEx() const;
    void setSolicitedUnsolicitedMsgEx(std::vector<std::string> messages);
    ChannelList msgListeners_Solicited() const;
    void setMsgListeners_Solicited(ChannelList channels);
    ChannelList msgListeners_Unsolicited() const;
    void setMsgListeners_Unsolicited(ChannelList channels);
    ChannelList msgListeners_AllMsgs() const;
    void setMsgListeners_AllMsgs(ChannelList channels);
    ChannelTable solicitedListenerTable() const;
    void setSolicitedListenerTable(ChannelTable table);

private:
    struct Core;

    // Everything the transceiver thread touches; the thread holds it too.
    std::shared_ptr<Core> core_;
};

}  // namespace tarnkit
