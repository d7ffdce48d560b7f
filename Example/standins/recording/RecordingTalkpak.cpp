// Recording Talkpak: logs every call and answers with canned results, without any printer.
// A sent message queues two replies; callbacks are called at once with canned reports.
// RECORDING_REPLY: the reply to a waiting send: "long" (70000 bytes) or "none".
// RECORDING_THROW: "1" makes SetEngineStatusListening throw a std::runtime_error.
#include "../TalkpakExports.h"
#include "CallLog.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

using namespace recording;

namespace {

// Plays the printer's side of a message channel and a status monitor, with all work done inside
// the caller's own call. MessengerSendMsg adds replies to a shared first-in, first-out queue,
// MessengerUnreadMsgCount reports its length and MessengerReadNextMsg removes one reply at a time;
// each holds this mutex, because listener threads poll the queue while others send.
// MessengerSendMsgAndWaitForResponse bypasses the queue. The listening flags are only stored and
// read back: callbacks run when they are set, whatever the flags say.
std::mutex QueueMutex;
std::deque<std::string> Unread;
bool AlertListening = false;
bool EngineListening = false;
bool DisplayListening = false;

// Into the caller's buffer, cut to its size with the terminator; without a reply the buffer
// is released and the pointer set to null.
void deliver(char** reply, const std::string& text)
{
    // Covers both a missing pointer and a pointer to no buffer; in either case the text is
    // dropped.
    if (!reply || !*reply) return;
    if (text.empty()) {
        // The buffer must come from new[], since it is released here with delete[]. Nulling the
        // pointer afterwards keeps the caller from using or releasing it again.
        delete[] *reply;
        *reply = nullptr;
        return;
    }
    // One byte is kept back for the terminator, so the caller's buffer must hold ReplyBufferSize
    // bytes. The 13 characters of {"Speed":"4"} are copied whole if they fit, with the terminator
    // at index 13. The cast gives std::min two arguments of one type.
    const size_t length = std::min(text.size(), static_cast<size_t>(talkpak::ReplyBufferSize - 1));
    std::memcpy(*reply, text.data(), length);
    (*reply)[length] = '\0';
}

// Addresses differ from run to run, so only null or not null is logged, which keeps logs
// comparable.
std::string pointer(const void* p) { return p ? "not null" : "null"; }

}  // namespace

STANDIN_EXPORT bool MessengerGet(void* comm, int linkKind, int maxInputMsgCapacity, int usingDataPort)
{
    record("MessengerGet(" + pointer(comm) + ", " + number(linkKind) + ", " + number(maxInputMsgCapacity) + ", " +
           number(usingDataPort) + ")");
    return true;
}

STANDIN_EXPORT void MessengerRelease() { record("MessengerRelease()"); }

STANDIN_EXPORT bool MessengerSendMsg(const char* command, const char* content)
{
    record("MessengerSendMsg(" + quoted(command) + ", " + quoted(content) + ")");
    // Taken after the log line is written, so file access does not hold up threads polling the
    // queue. Both replies go in under one lock, so a poll sees neither or both: two sends leave
    // four unread.
    std::lock_guard<std::mutex> lock(QueueMutex);
    Unread.push_back("{\"Speed\":\"4\"}");
    Unread.push_back("{\"Label.Sensor\":\"gap\"}");
    return true;
}

STANDIN_EXPORT bool MessengerReadNextMsg(char** reply)
{
    // Logged before deliver can change the pointer. A null reply and a pointer to null both show
    // as null.
    record("MessengerReadNextMsg(" + pointer(reply ? *reply : nullptr) + ")");
    std::lock_guard<std::mutex> lock(QueueMutex);
    if (Unread.empty()) {
        // An empty text makes deliver release the caller's buffer, so after one send the third
        // read returns false with a null pointer.
        deliver(reply, "");
        return false;
    }
    deliver(reply, Unread.front());
    // The message is removed even when deliver had no buffer to copy it to.
    Unread.pop_front();
    return true;
}

STANDIN_EXPORT bool MessengerSendMsgAndWaitForResponse(const char* command, const char* content, int maxWaitSecs,
                                                       char** reply)
{
    record("MessengerSendMsgAndWaitForResponse(" + quoted(command) + ", " + quoted(content) + ", " +
           number(maxWaitSecs) + ", " + pointer(reply ? *reply : nullptr) + ")");
    const std::string mode = setting("RECORDING_REPLY");
    // maxWaitSecs is only logged, as the answer is immediate. With "none" the empty text makes
    // deliver release the buffer, matching the false returned below; any value other than "long"
    // or "none" gives the short reply.
    deliver(reply, mode == "long" ? std::string(70000, 'x') : mode == "none" ? "" : "{\"Speed\":\"4\"}");
    return mode != "none";
}

// Polled by the samples' listener threads, so not logged.
STANDIN_EXPORT int MessengerUnreadMsgCount()
{
    std::lock_guard<std::mutex> lock(QueueMutex);
    return static_cast<int>(Unread.size());
}

STANDIN_EXPORT char* GetPrinterAllValues()
{
    record("GetPrinterAllValues()");
    // Null is the canned answer of the text getters here, so callers go down their path for no
    // result.
    return nullptr;
}

STANDIN_EXPORT char* GetPrinterValue(const char* name)
{
    record("GetPrinterValue(" + quoted(name) + ")");
    return nullptr;
}

STANDIN_EXPORT char* GetPrinterValues(const char* namesJson)
{
    record("GetPrinterValues(" + quoted(namesJson) + ")");
    return nullptr;
}

// Only logs, which fits getters that return null and so leave nothing to release.
STANDIN_EXPORT void FreeString(char* text) { record("FreeString(" + pointer(text) + ")"); }

STANDIN_EXPORT bool SetPrinterValue(const char* name, const char* value)
{
    record("SetPrinterValue(" + quoted(name) + ", " + quoted(value) + ")");
    return false;
}

STANDIN_EXPORT bool SetPrinterValues(const char* valuesJson)
{
    record("SetPrinterValues(" + quoted(valuesJson) + ")");
    return false;
}

STANDIN_EXPORT char* GetPrinterProperties(const char* name)
{
    record("GetPrinterProperties(" + quoted(name) + ")");
    return nullptr;
}

STANDIN_EXPORT char* GetPrinterPropertiesEx(const char* namesJson)
{
    record("GetPrinterPropertiesEx(" + quoted(namesJson) + ")");
    return nullptr;
}

STANDIN_EXPORT char* GetPrinterAllProperties()
{
    record("GetPrinterAllProperties()");
    return nullptr;
}

STANDIN_EXPORT char* GetPrinterConfig(int number)
{
    // The parameter number hides the function of that name, so the call has to be qualified to
    // compile.
    record("GetPrinterConfig(" + recording::number(number) + ")");
    return nullptr;
}

STANDIN_EXPORT bool SetPrinterConfig(const char* configText)
{
    record("SetPrinterConfig(" + quoted(configText) + ")");
    return false;
}

STANDIN_EXPORT char* GetPrinterAllConfig()
{
    record("GetPrinterAllConfig()");
    return nullptr;
}

STANDIN_EXPORT bool PrinterMonitorConnection(const char* host, int linkKind)
{
    record("PrinterMonitorConnection(" + quoted(host) + ", " + number(linkKind) + ")");
    return true;
}

STANDIN_EXPORT bool GetPrinterInfo(PrinterInfoRecord* info, int linkKind)
{
    record("GetPrinterInfo(" + pointer(info) + ", " + number(linkKind) + ")");
    // The call is logged first, so a null record still leaves a line before the refusal.
    if (!info) return false;
    info->model = "RX-4";
    info->serialNumber = "SN0042";
    info->firmwarePartNumber = "FW-77";
    info->firmwareVersion = "1.2.3";
    info->printheadResolution = "300";
    info->hasRfid = true;
    info->hasSny = false;
    return true;
}

STANDIN_EXPORT void PrinterMonitorDispose(int linkKind) { record("PrinterMonitorDispose(" + number(linkKind) + ")"); }

STANDIN_EXPORT bool GetEngineStatusListening()
{
    record("GetEngineStatusListening()");
    return EngineListening;
}

STANDIN_EXPORT void SetEngineStatusListening(bool on)
{
    record("SetEngineStatusListening(" + flag(on) + ")");
    // Thrown after logging but before the assignment, so the call appears in the log and the flag
    // keeps its earlier value.
    if (setting("RECORDING_THROW") == "1") throw std::runtime_error("engine reports refused");
    EngineListening = on;
}

STANDIN_EXPORT bool GetDisplayStatusListening()
{
    record("GetDisplayStatusListening()");
    return DisplayListening;
}

STANDIN_EXPORT void SetDisplayStatusListening(bool on)
{
    record("SetDisplayStatusListening(" + flag(on) + ")");
    DisplayListening = on;
}

STANDIN_EXPORT void SetAlertStatusListening(bool on)
{
    record("SetAlertStatusListening(" + flag(on) + ")");
    AlertListening = on;
}

STANDIN_EXPORT bool GetAlertStatusListening()
{
    record("GetAlertStatusListening()");
    return AlertListening;
}

STANDIN_EXPORT void SetEngineStatusCallback(EngineStatusCallback callback)
{
    record("SetEngineStatusCallback(" + pointer(reinterpret_cast<const void*>(callback)) + ")");
    // Runs on the caller's thread before the setter returns, so a caller must not hold a
    // non-recursive lock that its callback also takes. The pointer is not kept, so there is just
    // this one report.
    if (callback) callback("Idle");
}

STANDIN_EXPORT void SetDisplayStatusCallback(DisplayStatusCallback callback)
{
    record("SetDisplayStatusCallback(" + pointer(reinterpret_cast<const void*>(callback)) + ")");
    if (!callback) return;
    // The empty report comes first, so a receiver must cope with no lines before it gets three.
    callback({});
    callback({"READY", "Speed 4", "Darkness 10"});
}

STANDIN_EXPORT void SetAlertStatusCallback(AlertStatusCallback callback)
{
    record("SetAlertStatusCallback(" + pointer(reinterpret_cast<const void*>(callback)) + ")");
    if (!callback) return;
    // The order is the reverse of the display reports: two alerts, then none, so a receiver that
    // keeps only the latest report ends with an empty one.
    callback({{"1043", "Paper out"}, {"2001", "Ribbon low"}});
    callback({});
}
