#pragma once
// The state of a JsonComm and the code that works on it. The transport and its transceiver
// thread share it: a transport whose last owner goes on that thread (in a log sink) is destroyed
// while the thread runs on, on the core it holds, to its end. The members below say which of
// them the transceiver thread touches.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tarnkit/messaging/framing/FrameCutter.h"
#include "tarnkit/messaging/transport/JsonComm.h"

namespace tarnkit {

struct JsonComm::Core : std::enable_shared_from_this<JsonComm::Core> {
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
    // A request on a TCP link, from its start to its result.
    struct PendingRequest {
        std::string sender;  // its "From": frames addressed to it are its replies
        Bytes received;      // what it has collected
    };
    // One poll pass of a request: takes what the link has delivered into the kind's buffer.
    void collectPass(PendingRequest& request);
    std::optional<std::string> collectedText(PendingRequest& request);

    // --- The transceiver thread's life -------------------------------------------------------
    // A transport runs at most one transceiver thread, ever. Its states, under rxMutex_:
    //   Idle      none has run. launch() starts it (not on a disposed transport or a lost link)
    //             and moves to Running; cancel() moves to Ended, with no thread.
    //   Running   the thread reads the link; on TCP it owns the link (see takeOverLinkLocked).
    //             cancel() (stop, stopEx, dispose, destruction) moves to Stopping; the thread
    //             moves to Ended by itself when the link ends.
    //   Stopping  its signal is cancelled; it ends after its current window.
    //   Ended     final. The thread has given the link back, written its lines and left its
    //             body; nothing of it runs but its return. Its handle may still wait to be joined.
    // Nothing starts a thread again. A wait for the end happens outside every lock of the
    // transport, never on the thread itself; a handle let go on the thread itself (its owner
    // was dropped in a sink) still counts as running here until the thread reaches Ended.
    enum class RxState { Idle, Running, Stopping, Ended };
    // start(): with startFlag, only when m_ThIsRunning was clear, and sets it. True when a thread
    // was launched.
    bool launch(bool startFlag);
    // Cancels the signal: Idle and Running move on as above (cancelLocked: rxMutex_ held).
    void cancel();
    void cancelLocked();
    // stop(): cancels when m_ThIsRunning is set, waits for the end and clears the flag; true
    // when the flag was set.
    bool stop();
    // Waits until a thread that has been told to stop has ended, and joins it; at once when none
    // was told to stop, or on the thread itself. With ownerGoing, the transport's owner is going:
    // on the thread itself the handle is let go.
    void awaitEnd(bool ownerGoing);
    bool startFlag() const;
    void setStartFlag(bool running);
    bool onTransceiverThread() const;
    // Body of the thread. It runs until its stop signal is cancelled or the link ends.
    void transceiverMain();
    void msgFrameSplitterAsync(StopSignal& stop);
    // One window read and the routing of the frames it completes. The thread's own loop sleeps
    // on an idle link (sleepWhileIdle) rather than polling it window after window; a request made
    // on the thread reads one window.
    void sendAndWaitForMsgFrame(Bytes& buffer, std::int32_t responseStartTimeout,
                                std::int32_t responseEndTimeout, StopSignal& stop, bool sleepWhileIdle);
    // Pauses for d unless the stop signal is cancelled meanwhile.
    void pauseUnlessStopped(std::chrono::milliseconds d, StopSignal& stop);
    // The link has ended and its last bytes are read: marks the transport lost and completes
    // every listener channel.
    void endOfLink();
    // During a request on a lost link: true once nothing more can arrive for it.
    bool nothingMoreToCome();
    // Cuts the frames a window completes and routes each of them; the lines go to the log after
    // the frames, so that a slow log sink holds up no frame of the window.
    void cutAndRoute(const Bytes& window);
    // Routes one frame; a line for the log is added to the list.
    void routeFrame(const std::string& frame, std::vector<std::string>& lines);
    // The first list holding the channel, or null; the listener lock must be held.
    const ChannelList* listHolding(const std::shared_ptr<Conduit>& channel) const;

    // --- Who reads a TCP link ------------------------------------------------------------------
    // Either the request in progress or the transceiver, never both. The transceiver takes the
    // link over when it is launched: the request under way keeps the whole frames it has read,
    // and the start of a frame it has not finished goes back to the link's stream, so that the
    // transceiver reads that frame whole. It gives the link back when it ends, with the start of
    // a frame it has not finished. While it reads, the request takes its reply from the frames it
    // cuts: those addressed to the request's "From", and those without addressee that are not
    // alerts. rxMutex_ is held.
    void takeOverLinkLocked();
    void giveBackLinkLocked();
    void giveBackLink();
    bool transceiverOwnsLink();
    // Hands the frame to the request under way; true when it was addressed to it.
    bool offerToRequest(const std::string& frame, const std::string& addressee);

    // --- Touched by callers only ---------------------------------------------------------------
    std::atomic<bool> disposed_{false};  // set under rxMutex_, so that no thread starts after it
    std::atomic<bool> usingDataPort_{false};
    // Serialises requests: one exchange on the link at a time.
    std::mutex requestMutex_;
    std::atomic<long> iMsgCount_{0};

    // --- Touched by the transceiver thread too ------------------------------------------------
    // The listener lock: the three lists, the solicited table and the mailbox writes.
    mutable std::mutex _listenerMutex;
    ChannelList msgListeners_Solicited_;
    ChannelList msgListeners_AllMsgs_;
    ChannelList msgListeners_Unsolicited_;
    ChannelTable solicitedListenerTable_;
    // Receive buffer of the frame reader: used by whoever reads the link (see takeOverLinkLocked).
    FrameCutter _jsonReceived;
    // Set once the link's end has been read (see linkLost()).
    std::atomic<bool> linkEnded_{false};
    // Ends the transceiver thread; cancelled once, never replaced.
    StopSignal _stopSignalSource;
    // The thread's life and who reads the link: the members up to rxRequest_.
    mutable std::mutex rxMutex_;
    std::condition_variable rxEnded_;  // notified when the state reaches Ended
    RxState rxState_ = RxState::Idle;
    bool startFlag_ = false;   // m_ThIsRunning
    std::thread rxHandle_;
    std::thread::id rxId_;     // the thread while it runs (a request made on it reads windows itself)
    bool rxOwnsLink_ = false;
    PendingRequest* rxRequest_ = nullptr;  // the request in progress on a TCP link
    std::atomic<long> commType_;
    mutable std::mutex fieldMutex_;  // guards the shared references and texts below
    std::shared_ptr<IComm> commToPtr_;
    std::shared_ptr<Conduit> MsgsFromPtr_;
    std::string solicitedUnsolicitedMsg_;
    // Not touched by the transceiver thread.
    std::shared_ptr<Conduit> msgOut_;
    std::vector<std::string> solicitedUnsolicitedMsgEx_;
};

}  // namespace tarnkit
