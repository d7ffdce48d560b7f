// Recording Linkpak: logs every call and answers with canned results, without any printer.
// RECORDING_CONNECTED: "no" (never connected), "once" (connected for the first query only).
// RECORDING_NULL_COMM: "1" leaves the handle of GetComm null.
#include "../LinkpakExports.h"
#include "CallLog.h"

#include <atomic>
#include <string>

using namespace recording;

namespace {
int CommToken = 0;  // its address is the handle GetComm hands out
std::atomic<int> ConnectedQueries{0};
}

STANDIN_EXPORT int BytesAvailable()
{
    record("BytesAvailable()");
    return 0;
}

// Polled by the samples' listener threads, so not logged.
STANDIN_EXPORT bool Connected()
{
    const std::string mode = setting("RECORDING_CONNECTED");
    if (mode == "no") return false;
    if (mode == "once") return ConnectedQueries++ == 0;
    return true;
}

STANDIN_EXPORT int Read(unsigned char* buffer, int capacity)
{
    (void)buffer;
    record("Read(" + number(capacity) + ")");
    return 0;
}

STANDIN_EXPORT int Write(const unsigned char* bytes, int count)
{
    const std::string text(reinterpret_cast<const char*>(bytes), count > 0 ? static_cast<size_t>(count) : 0);
    record("Write(" + quoted(text) + ", " + number(count) + ")");
    return count;
}

STANDIN_EXPORT void Close() { record("Close()"); }

STANDIN_EXPORT bool Open()
{
    record("Open()");
    return true;
}

STANDIN_EXPORT bool TcpConnect(const char* host, int port)
{
    record("TcpConnect(" + quoted(host) + ", " + number(port) + ")");
    return true;
}

STANDIN_EXPORT void GetComm(void** comm)
{
    record(std::string("GetComm(") + (comm && *comm == nullptr ? "null" : "not null") + ")");
    if (comm && setting("RECORDING_NULL_COMM") != "1") *comm = &CommToken;
}

STANDIN_EXPORT bool SendPrintFile(const char* host, const char* fileName)
{
    record("SendPrintFile(" + quoted(host) + ", " + quoted(fileName) + ")");
    return true;
}

STANDIN_EXPORT int WriteAndWaitForResponse(const unsigned char* bytes, int count, int startTimeoutMs,
                                           int endTimeoutMs, const char* completionToken,
                                           unsigned char* reply, int capacity)
{
    (void)bytes;
    (void)reply;
    record("WriteAndWaitForResponse(" + number(count) + ", " + number(startTimeoutMs) + ", " +
           number(endTimeoutMs) + ", " + quoted(completionToken) + ", " + number(capacity) + ")");
    return -1;
}
