// The functions of the connection library Linkpak as the samples call them. The library keeps
// one current link per process; the functions that act on it take no handle.
#pragma once

namespace linkpak {

using BytesAvailableFn = int (*)();                            // bytes waiting on the current link
using ConnectedFn = bool (*)();                                // the current link is open and usable
using ReadFn = int (*)(unsigned char* buffer, int capacity);   // bytes copied, 0 for none, -1 on failure
using WriteFn = int (*)(const unsigned char* bytes, int count);  // bytes sent, -1 on failure
using CloseFn = void (*)();
using OpenFn = bool (*)();
using TcpConnectFn = bool (*)(const char* host, int port);     // makes host:port the current link
using GetCommFn = void (*)(void** comm);                       // handle of the current link, or null
using SendPrintFileFn = bool (*)(const char* host, const char* fileName);  // to host:9100
// Sends the bytes and collects the reply until the completion token or the end timeout; the
// reply's length, or -1 when none came. At most `capacity` bytes are copied, NUL not added.
using WriteAndWaitForResponseFn = int (*)(const unsigned char* bytes, int count, int startTimeoutMs,
                                          int endTimeoutMs, const char* completionToken,
                                          unsigned char* reply, int capacity);

}  // namespace linkpak
