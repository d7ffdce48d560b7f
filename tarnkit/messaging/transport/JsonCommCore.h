#pragma once
// The state of a JsonComm and the code that works on it. The transport and its transceiver
// thread share it: a transport whose last owner goes on that thread (in a log sink) is destroyed
// while the thread runs on, on the core it holds, to its end.

#include "tarnkit/messaging/framing/FrameCutter.h"
#include "tarnkit/messaging/transport/JsonComm.h"

namespace tarnkit {

struct JsonComm::Core {
    using ChannelList = JsonComm::ChannelList;
    using ChannelTable = JsonComm::ChannelTable;

    Core(std::shared_ptr<IComm> comm, long commType);
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // The operations of JsonComm of the same names (see JsonComm.h).
    std::shared_ptr<Conduit> getConduit();
    std::shared_ptr<IComm> getPtrComm() const;
    void setUsingDataPort(bool usingDataPort);
    bool usingDataPort() const;
    void send(const std::string& text);
    std::optional<std::string> sendAndWaitForResponse(const std::string& text, std::int32_t timeout);
    void stopEx();
    void dispose();
    void disposeWithFlag(bool flag);
    std::shared_ptr<Conduit> listenerChannelGetNewWithCapacity(
        long capacity, long channelType, const std::optional<std::string>& solicitedMsgId);
    void listenerChannelReconnect(std::shared_ptr<Conduit> channel, long channelType,
                                  const std::optional<std::string>& solicitedMsgId);
    void listenerChannelDisconnect(const std::shared_ptr<Conduit>& channel);
    void listenerChannelDisconnectPermanently(const std::shared_ptr<Conduit>& channel);
    bool addListenerChannel(std::shared_ptr<Conduit> channel, long channelType,
                            const std::optional<std::string>& solicitedMsgId);
    std::optional<ChannelList> listWithChannel(const std::shared_ptr<Conduit>& channel) const;
    std::string solicitedChnlKey(const std::shared_ptr<Conduit>& channel) const;
    std::string getMsgFrame(std::string& buffer);
    std::vector<std::string> splitJsonMessages(const std::string& text) const;
    bool linkLost() const;
    bool disposed() const { return disposed_.load(); }
    std::shared_ptr<IComm> commToPtr() const;
    void setCommToPtr(std::shared_ptr<IComm> comm);
    long commType() const { return commType_.load(); }
    void setCommType(long commType) { commType_.store(commType); }
    std::shared_ptr<Conduit> msgOut() const;
    void setMsgOut(std::shared_ptr<Conduit> channel);
    std::shared_ptr<Conduit> MsgsFromPtr() const;
    void setMsgsFromPtr(std::shared_ptr<Conduit> channel);
    std::string solicitedUnsolicitedMsg() const;
    void setSolicitedUnsolicitedMsg(std::string message);
    long iMsgCount() const { return iMsgCount_.load(); }
    void setIMsgCount(long count) { iMsgCount_.store(count); }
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

    // The transport's own steps.
    void queueAndWrite(const std::string& text);
    // One poll pass of a request: takes what the link has delivered into the kind's buffer.
    void collectPass(Bytes& received);
    std::optional<std::string> collectedText(Bytes& received);
    // Body of the transceiver thread.
    void transceiverMain();
    void msgFrameSplitterAsync();
    void sendAndWaitForMsgFrame(Bytes& buffer, std::int32_t responseStartTimeout,
                                std::int32_t responseEndTimeout);
    // Pauses for d unless the stop signal is cancelled meanwhile.
    void pauseUnlessStopped(std::chrono::milliseconds d);
    // The link has ended and its last bytes are read: marks the transport lost and completes
    // every listener channel.
    void endOfLink();
    // During a request on a lost link: true once nothing more can arrive for it.
    bool nothingMoreToCome();
    // Cuts the frames a window completes and routes each of them.
    void cutAndRoute(const Bytes& window);
    void routeFrame(const std::string& frame);
    // The first list holding the channel, or null; the listener lock must be held.
    const ChannelList* listHolding(const std::shared_ptr<Conduit>& channel) const;

    // While the transceiver reads the link, a request takes its reply from the frames it cuts:
    // frames addressed to the request's "From", and frames without addressee that are not
    // alerts. Opened before the request is written, closed when it returns.
    void openReplyRoute(const std::string& request);
    void closeReplyRoute();
    // Gives the request what was routed to it; false when the request must read the link itself.
    bool takeRoutedReplies(Bytes& received);
    // Hands the frame to an open reply route; true when it was addressed to it.
    bool offerToReplyRoute(const std::string& frame, const std::string& addressee);

    std::atomic<bool> disposed_{false};
    // The listener lock: the three lists, the solicited table and the mailbox writes.
    mutable std::mutex _listenerMutex;
    ChannelList msgListeners_Solicited_;
    std::shared_ptr<StopSignal> _stopSignalSource;
    ChannelList msgListeners_AllMsgs_;
    ChannelList msgListeners_Unsolicited_;
    // Receive buffer of the frame reader (used by the transceiver thread only).
    FrameCutter _jsonReceived;
    // True while the transceiver thread's body runs.
    std::atomic<bool> transceiverReading_{false};
    // Set once the link's end has been read (see linkLost()).
    std::atomic<bool> linkEnded_{false};
    // The reply route of the request in progress (requests are serialised).
    std::mutex replyRouteMutex_;
    std::shared_ptr<Conduit> replyRoute_;
    std::string replyRouteId_;
    std::atomic<bool> usingDataPort_{false};
    mutable std::mutex fieldMutex_;  // guards the shared references and texts below
    std::shared_ptr<IComm> commToPtr_;
    std::atomic<long> commType_;
    ChannelTable solicitedListenerTable_;
    std::shared_ptr<Conduit> msgOut_;
    std::shared_ptr<Conduit> MsgsFromPtr_;
    std::string solicitedUnsolicitedMsg_;
    std::atomic<long> iMsgCount_{0};
    std::vector<std::string> solicitedUnsolicitedMsgEx_;
    // Serialises requests: one exchange on the link at a time.
    std::mutex requestMutex_;
};

}  // namespace tarnkit
