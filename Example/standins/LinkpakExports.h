// The functions a Linkpak stand-in exports, checked against the types the samples call them by.
#pragma once

#include "Export.h"
#include "LinkpakApi.h"

#include <type_traits>

// Declares the exported link functions and checks each against the pointer type the samples use,
// since a lookup by unmangled name cannot notice a wrong signature.
STANDIN_EXPORT int BytesAvailable();
STANDIN_EXPORT bool Connected();
// Returns the number of bytes copied, 0 when nothing has arrived, or -1 without a link or with bad
// arguments.
STANDIN_EXPORT int Read(unsigned char* buffer, int capacity);
STANDIN_EXPORT int Write(const unsigned char* bytes, int count);
STANDIN_EXPORT void Close();
STANDIN_EXPORT bool Open();
STANDIN_EXPORT bool TcpConnect(const char* host, int port);
// The handle stays owned by the library and must not be used after Close or another TcpConnect.
STANDIN_EXPORT void GetComm(void** comm);
STANDIN_EXPORT bool SendPrintFile(const char* host, const char* fileName);
// Returns the full answer length even if it exceeds capacity: a 500-byte answer with capacity 200
// copies 200 bytes and returns 500.
STANDIN_EXPORT int WriteAndWaitForResponse(const unsigned char* bytes, int count, int startTimeoutMs,
                                           int endTimeoutMs, const char* completionToken,
                                           unsigned char* reply, int capacity);

static_assert(std::is_same_v<decltype(&BytesAvailable), linkpak::BytesAvailableFn>);
static_assert(std::is_same_v<decltype(&Connected), linkpak::ConnectedFn>);
static_assert(std::is_same_v<decltype(&Read), linkpak::ReadFn>);
static_assert(std::is_same_v<decltype(&Write), linkpak::WriteFn>);
static_assert(std::is_same_v<decltype(&Close), linkpak::CloseFn>);
static_assert(std::is_same_v<decltype(&Open), linkpak::OpenFn>);
static_assert(std::is_same_v<decltype(&TcpConnect), linkpak::TcpConnectFn>);
static_assert(std::is_same_v<decltype(&GetComm), linkpak::GetCommFn>);
static_assert(std::is_same_v<decltype(&SendPrintFile), linkpak::SendPrintFileFn>);
static_assert(std::is_same_v<decltype(&WriteAndWaitForResponse), linkpak::WriteAndWaitForResponseFn>);
