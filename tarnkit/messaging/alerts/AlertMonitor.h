#pragma once
// What the alert monitors share: how a monitor gets its connection, subscribes with "Alert.Set",
// runs its one listener thread, hands alerts to its handler and keeps a short history.
//
// A monitor listens on an unsolicited channel of its JsonComm and handles each frame queued on
// that channel, one at a time, on its listener thread; callbacks run there. Switching listening
// off completes the channel: the thread hands on what had already arrived, disconnects the
// channel and ends. Switching on again while the thread still runs gives it a new channel
// instead of starting a second thread. Destroying a monitor ends its thread (without waiting
// for itself when the last reference goes on that thread); no callback runs afterwards.
//
// Hold monitors in std::shared_ptr: while a handler runs, the listener keeps its monitor alive.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tarnkit/messaging/core/Conduit.h"
#include "tarnkit/messaging/transport/JsonComm.h"
#include "tarnkit/messaging/core/StopSignal.h"
#include "tarnkit/messaging/core/SynchronizationContext.h"

namespace tarnkit {

class TcpComm;

class AlertMonitor : public std::enable_shared_from_this<AlertMonitor> {
public:
    // What a monitor writes to the system log and where its pause goes.
    struct Style {
        std::string enabledLine;
        std::string disabledLine;
        std::optional<std::string> entryLine;
        std::string exitLine;
        // True: the 0.2 s pause comes before the history; false: after the mailbox is cleared.
        bool pauseBeforeHistory = false;
        // True: the transport's message counter is reset with the mailbox.
        bool resetsMessageCount = false;
    };

    virtual ~AlertMonitor();
    AlertMonitor(const AlertMonitor&) = delete;
    AlertMonitor& operator=(const AlertMonitor&) = delete;

    // Starts or ends listening to match the monitor's listening flags: the first wanted kind
    // starts the transport's transceiver and the listener thread (given the stop signal);
    // none wanted completes the listener channel and empties the history.
    void msgListenerCtrlRefresh(std::shared_ptr<StopSignal> stopSignal);
    // Forgets the listener thread: listenerThread() reports none. The thread itself runs on until
    // listening ends, and the monitor still ends it when it is destroyed.
    void stopListeningThread();

    std::shared_ptr<TcpComm> ptrComm() const;
    void setPtrComm(std::shared_ptr<TcpComm> link);
    std::shared_ptr<JsonComm> mgmtComm() const;
    void setMgmtComm(std::shared_ptr<JsonComm> comm);
    std::string myMgmtId() const;
    void setMyMgmtId(std::string id);
    bool sdkManagedComm() const;
    void setSdkManagedComm(bool managed);
    std::string managedDescriptor() const;
    void setManagedDescriptor(std::string descriptor);
    bool mgmtMsgListening() const;
    // Switching the flag off ends the listener as a switch does, without the log line.
    void setMgmtMsgListening(bool listening);
    std::int32_t maxMsgsFromPtr() const;
    void setMaxMsgsFromPtr(std::int32_t capacity);
    std::int32_t maxSnyMsgs() const;
    void setMaxSnyMsgs(std::int32_t count);
    std::optional<std::string> DONT_CARE_ID() const;
    void setDONT_CARE_ID(std::optional<std::string> id);
    // The listener channel, null while not listening.
    std::shared_ptr<Conduit> msgsFromPtr() const;
    std::shared_ptr<StopSignal> listenerCTS() const;
    void setListenerCTS(std::shared_ptr<StopSignal> signal);
    // The listener thread's identifier; a default identifier when there is none (or it was
    // forgotten).
    std::thread::id listenerThread() const;
    // The last frames handled, oldest first (a copy).
    std::vector<std::string> mgmtFilteredMsgs() const;
    void setMgmtFilteredMsgs(std::vector<std::string> messages);
    bool disposed() const;
    void setDisposed(bool disposed);
    std::shared_ptr<SynchronizationContext> syncContext() const;

protected:
    explicit AlertMonitor(Style style);

    // The three ways to get a connection (each constructor calls one of them after initComm),
    // then the object identifier and the synchronisation context.
    void connectTcpComm(std::shared_ptr<TcpComm> link);
    void connectJsonComm(std::shared_ptr<JsonComm> comm);
    void connectDescriptor(const std::string& descriptor);
    // The starting values that every monitor shares.
    void resetCommonState();

    // The subscription switch: sends "Alert.Set" with the content from myMgmtId and, when the
    // reply says "Success", sets the flag and refreshes listening. Returns the reply.
    std::optional<std::string> switchSubscription(const std::string& content,
                                                  std::atomic<bool>& flag, bool on);

    // Whether any of the monitor's kinds is wanted.
    virtual bool listeningWanted() const = 0;
    // Handles one frame on the listener thread.
    virtual void handleMessage(const std::string& message, const std::string& command) = 0;

    // Ends listening for good: no handler runs once it returns. Every derived destructor calls
    // it first, while the derived members still exist.
    void endListening();
    // Gives a registry connection back, once.
    void releaseManagedComm();
    // Stops the transceiver of a transport this monitor made itself (over a caller's link).
    void stopOwnTransport();

private:
    struct Core;
    static void listenerBody(std::shared_ptr<Core> core);
    // Takes the listener channel out of the core and completes it; the caller holds core_->mutex
    // and disconnects the returned channel from the transport once it has let go of the lock.
    std::shared_ptr<Conduit> closeChannelLocked();

    std::shared_ptr<Core> core_;
    std::thread thread_;
    bool threadForgotten_ = false;
    mutable std::mutex threadMutex_;  // guards thread_ and threadForgotten_

    mutable std::mutex fieldMutex_;   // guards the fields below
    std::shared_ptr<TcpComm> ptrComm_;
    std::string myMgmtId_;
    bool sdkManagedComm_ = false;
    bool managedReleased_ = false;
    bool ownsTransport_ = false;
    std::string managedDescriptor_;
    std::int32_t maxMsgsFromPtr_ = 100;
    std::optional<std::string> dontCareId_;
    std::shared_ptr<StopSignal> listenerCTS_;
    bool disposed_ = false;
    std::shared_ptr<SynchronizationContext> syncContext_;
};

}  // namespace tarnkit
