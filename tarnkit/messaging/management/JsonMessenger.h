#pragma once
// A small request client for applications that compose management commands themselves: it
// numbers its envelopes' "TrackNo" itself, reads the next message from the link, and can send a
// command and wait for the message that carries the same "TrackNo".
//
// It owns its own JsonComm over a link that the application created and opened (and closes).
// It never starts the transport's transceiver: it reads the link itself, cuts what arrives into
// frames and hands them back one at a time, so two frames read together are two messages, and a
// waiting call skips other messages until its own reply or the limit.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tarnkit/connections/link/IComm.h"
#include "tarnkit/messaging/core/Conduit.h"
#include "tarnkit/messaging/framing/FrameCutter.h"
#include "tarnkit/messaging/transport/JsonComm.h"
#include "tarnkit/messaging/management/Missive.h"

namespace tarnkit {

class JsonMessenger {
public:
    // The link (TcpComm, UsbComm or BtComm), its kind (CommType), the capacity of the solicited
    // channel it registers, and whether its envelopes go out in the data-port lines.
    JsonMessenger(std::shared_ptr<IComm> commToPtr, long iCommTyp, std::int32_t maxInputMsgCapacity,
                  bool usingDataPort);
    // Marks the messenger disposed without disposing its transport.
    ~JsonMessenger();
    JsonMessenger(const JsonMessenger&) = delete;
    JsonMessenger& operator=(const JsonMessenger&) = delete;

    // Sets the messenger up anew over the link: a new transport, identifier and track count.
    void initializeWithCommToPtr(std::shared_ptr<IComm> commToPtr, long iCommTyp,
                                 std::int32_t maxInputMsgCapacity, bool usingDataPort);

    // Sends the text as it is (no envelope).
    void sendMsgRawWithDataToSend(const std::string& dataToSend);
    // Sends an envelope from this messenger's identifier; an empty or absent track takes the
    // next automatic number. Returns the track used. An empty command throws "InvalidArgument".
    std::string sendMsgWithCommand(const std::optional<std::string>& command,
                                   const std::optional<std::string>& content,
                                   const std::optional<std::string>& trackNo);
    // Sends with the next automatic track number and waits up to the limit for the message with
    // that number, skipping others; null when none came (at once for a limit of 0 or less).
    // The calling thread blocks while the wait runs on a worker thread.
    std::optional<Missive> sendMsgAndWaitForResponseWithCommand(const std::optional<std::string>& command,
                                                                const std::optional<std::string>& content,
                                                                std::int32_t maxWaitTimeSecs);
    // The next message from the link, or null: after a 0.5 s pause, what a TCP or USB link has
    // delivered is cut into frames; the first is returned and the others wait for the next
    // calls (which return them without a pause). Bluetooth links, no bytes, no complete frame
    // and frames that are not valid UTF-8 give null.
    std::optional<Missive> readNextMsg();

    void dispose() { disposeWithFlag(true); }
    // Once: with true, disposes the transport (the link stays open).
    void disposeWithFlag(bool flag);

    // The next automatic track number: "2" first, then "3", and so on.
    std::string nextMsgId();
    // Each "\n\t" becomes "\r\n", then each "}\n}" becomes "}\t}".
    static void replaceNewlineTabInString(std::string& text);

private:
    // One wait for the track: polls the link until the message with it arrives or the limit.
    std::optional<Missive> waitForTrack(const std::string& track, long limitMs);
    // The bytes the link has delivered, by its class; null when there are none.
    std::optional<Bytes> takeLinkBytes(const std::shared_ptr<IComm>& link);
    std::shared_ptr<JsonComm> transport() const;

    mutable std::mutex mutex_;  // guards every field below
    bool _usingDataPort = false;
    bool _disposed = false;
    std::shared_ptr<IComm> _tcpComm;
    std::shared_ptr<JsonComm> _MgmtComm;
    std::shared_ptr<JsonComm> _MgmtCommPtr;
    std::shared_ptr<Conduit> _MsgsFromPtr;
    std::string _myMgmtId;
    std::int64_t _TrackCount = 1;

    std::mutex readMutex_;  // one reader of the link and the frames at a time
    FrameCutter cutter_;
    std::deque<std::string> frames_;  // cut but not handed out yet
};

}  // namespace tarnkit
