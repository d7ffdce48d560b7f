/*
 * Sends commands to a printer as JSON frames and finds the answer to each by its track number.
 * Requests go out through a JsonComm, while answers are read straight from the TCP or USB link it
 * was built on, cut into frames and queued, so that one read can serve several calls. One mutex
 * guards the transport, ids and track counter, the other the cutter and frame queue; the methods
 * here never hold both at once.
 */
#include "tarnkit/messaging/management/JsonMessenger.h"

#include <chrono>
#include <future>

#include <pthread.h>

#include "tarnkit/connections/link/TcpComm.h"
#include "tarnkit/connections/usb/UsbComm.h"
#include "tarnkit/messaging/core/Debug.h"
#include "tarnkit/messaging/core/JsonStringBuilder.h"
#include "tarnkit/support/Clock.h"
#include "tarnkit/support/Log.h"
#include "tarnkit/support/Numbers.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;

long elapsedMs(Clock::TimePoint start) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(clockNow() - start).count());
}

// The search resumes at an offset from the start of the last replacement, so matches overlapping
// the new text are found. With offset 1, "\n\t\t" first becomes "\r\n\t", then "\r\r\n". The
// offset must be at least 1 for the search to move on.
void replaceAll(std::string& text, std::string_view what, std::string_view with, std::size_t resumeOffset) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + resumeOffset)) {
        text.replace(at, what.size(), with);
    }
}

}  // namespace

JsonMessenger::JsonMessenger(std::shared_ptr<IComm> commToPtr, long iCommTyp, std::int32_t maxInputMsgCapacity,
                             bool usingDataPort) {
    initializeWithCommToPtr(std::move(commToPtr), iCommTyp, maxInputMsgCapacity, usingDataPort);
}

// With false the messenger is only marked as disposed; the transport's dispose is not called from
// here.
JsonMessenger::~JsonMessenger() { disposeWithFlag(false); }

void JsonMessenger::initializeWithCommToPtr(std::shared_ptr<IComm> commToPtr, long iCommTyp,
                                            std::int32_t maxInputMsgCapacity, bool usingDataPort) {
    auto comm = std::make_shared<JsonComm>(commToPtr, iCommTyp);
    comm->setUsingDataPort(usingDataPort);
    std::string id = JsonStringBuilder::getRandomObjectIdJson();
    auto channel = comm->listenerChannelGetNewWithCapacity(maxInputMsgCapacity, JsonComm::SOLICITED, id);
    {
        // Part of a frame left from a former link must not be joined to the first bytes of the new
        // one.
        std::lock_guard read(readMutex_);
        cutter_.clear();
        frames_.clear();
    }
    std::lock_guard lock(mutex_);
    _tcpComm = std::move(commToPtr);
    _usingDataPort = usingDataPort;
    _MgmtComm = comm;
    _MgmtCommPtr = comm;
    _TrackCount = 1;
    _disposed = false;
    _myMgmtId = std::move(id);
    _MsgsFromPtr = std::move(channel);
}

std::shared_ptr<JsonComm> JsonMessenger::transport() const {
    std::lock_guard lock(mutex_);
    return _MgmtComm;
}

std::string JsonMessenger::nextMsgId() {
    std::lock_guard lock(mutex_);
    // The counter starts at 1 and is raised before use, so the first number given out is "2".
    return formatInt(++_TrackCount);
}

void JsonMessenger::sendMsgRawWithDataToSend(const std::string& dataToSend) {
    std::shared_ptr<JsonComm> comm;
    {
        std::lock_guard lock(mutex_);
        comm = _MgmtCommPtr;
    }
    // Sends outside the lock, so a slow send does not block other callers; the local pointer keeps
    // the transport alive meanwhile.
    comm->send(dataToSend);
}

std::string JsonMessenger::sendMsgWithCommand(const std::optional<std::string>& command,
                                              const std::optional<std::string>& content,
                                              const std::optional<std::string>& trackNo) {
    std::string track = trackNo && !trackNo->empty() ? *trackNo : nextMsgId();
    std::string from;
    bool dataPort = false;
    {
        std::lock_guard lock(mutex_);
        from = _myMgmtId;
        dataPort = _usingDataPort;
    }
    std::string frame = JsonStringBuilder::createMsgFrameWithFromId(from, track, command, content, std::string(),
                                                                    dataPort);
    transport()->send(frame);
    return track;
}

std::optional<Missive> JsonMessenger::sendMsgAndWaitForResponseWithCommand(
    const std::optional<std::string>& command, const std::optional<std::string>& content,
    std::int32_t maxWaitTimeSecs) {
    const std::string track = sendMsgWithCommand(command, content, std::string());
    pauseFor(500ms);
    // Widened before multiplying, since 3000000 seconds already exceed 32 bits as milliseconds.
    // The limit counts from the start of waitForTrack, so the pause above comes on top of it.
    const long limitMs = static_cast<long>(maxWaitTimeSecs) * 1000;
    // The wait runs on a worker while this thread blocks for its result.
    return std::async(std::launch::async, [this, &track, limitMs] {
               pthread_setname_np(pthread_self(), "tarnkit-msgr");
               return waitForTrack(track, limitMs);
           }).get();
}

std::optional<Missive> JsonMessenger::waitForTrack(const std::string& track, long limitMs) {
    const auto start = clockNow();
    while (elapsedMs(start) < limitMs) {
        auto message = readNextMsg();
        // Messages with another track number are consumed and not put back. The limit is checked
        // only between reads, so a read under way can run past it.
        if (message && message->trackNo() == track) {
            Debug::writeLine("same:::");
            return message;
        }
    }
    return std::nullopt;
}

std::optional<Bytes> JsonMessenger::takeLinkBytes(const std::shared_ptr<IComm>& link) {
    if (auto tcp = std::dynamic_pointer_cast<TcpComm>(link)) {
        pauseFor(500ms);
        auto in = tcp->inputStream();
        if (!in || !in->hasBytesAvailable()) return std::nullopt;
        return tcp->read();
    }
    if (auto usb = std::dynamic_pointer_cast<UsbComm>(link)) {
        usb->asyncListenRead();
        pauseFor(500ms);
        // Waits until the interface reports no more bytes before reading; it is fetched anew each
        // round, so the loop also ends when there is none.
        while (auto matched = usb->matchedInterfaces()) {
            if (!matched->bytesAvailable()) break;
            pauseFor(100ms);
        }
        auto bytes = usb->read();
        if (!bytes || bytes->empty()) return std::nullopt;
        return bytes;
    }
    return std::nullopt;
}

std::optional<Missive> JsonMessenger::readNextMsg() {
    std::shared_ptr<IComm> link;
    std::shared_ptr<JsonComm> comm;
    {
        std::lock_guard lock(mutex_);
        link = _tcpComm;
        comm = _MgmtComm;
    }
    std::string text;
    {
        // The link and the frame cutter write lines under the read lock: the sinks see them
        // afterwards, and may read from this messenger too.
        log::LockHoldingLines read(readMutex_);
        // Frames left from an earlier read go first: a window holding three frames serves three
        // calls, and the link is touched again only on the fourth.
        if (frames_.empty()) {
            auto bytes = takeLinkBytes(link);
            if (!bytes) return std::nullopt;
            auto cut = cutter_.feed(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
            for (const auto& notice : cut.notices) Debug::writeLine(notice);
            for (auto& frame : cut.frames) frames_.push_back(std::move(frame));
            // The bytes may hold only part of a frame; the cutter keeps that part and a later call
            // completes it.
            if (frames_.empty()) return std::nullopt;
        }
        text = std::move(frames_.front());
        frames_.pop_front();
    }
    // A message read empties the transport's outgoing channel, which drops the request text
    // still held there (so the next wait blocks until the limit), but never goes onto it: a send
    // on the transport writes what the channel holds, and would write the message back to the
    // printer.
    comm->getConduit()->setEmpty();
    // Built from the frame as it arrived, before the replacements below change the text stored as
    // the response.
    Missive missive(text);
    replaceNewlineTabInString(text);
    missive.setStrResponse(std::move(text));
    return missive;
}

void JsonMessenger::disposeWithFlag(bool flag) {
    std::shared_ptr<JsonComm> comm;
    {
        std::lock_guard lock(mutex_);
        // Only the first call has an effect: after a call with false, a later one with true no
        // longer disposes the transport, unless the messenger is initialized again.
        if (_disposed) return;
        _disposed = true;
        if (flag) comm = _MgmtComm;
    }
    if (comm) comm->dispose();
}

void JsonMessenger::replaceNewlineTabInString(std::string& text) {
    // A replacement can complete a new match one character on ("\n\t\t"), or share its last
    // brace with the next ("}\n}\n}").
    replaceAll(text, "\n\t", "\r\n", 1);
    replaceAll(text, "}\n}", "}\t}", 2);
}

}  // namespace tarnkit
