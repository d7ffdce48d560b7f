// The functions a Talkpak stand-in exports, checked against the types the samples call them by.
#pragma once

#include "Export.h"
#include "TalkpakApi.h"

#include <type_traits>

using talkpak::AlertStatusCallback;
using talkpak::DisplayStatusCallback;
using talkpak::EngineStatusCallback;
using talkpak::PrinterInfoRecord;

STANDIN_EXPORT bool MessengerGet(void* comm, int linkKind, int maxInputMsgCapacity, int usingDataPort);
STANDIN_EXPORT void MessengerRelease();
STANDIN_EXPORT bool MessengerSendMsg(const char* command, const char* content);
// The double pointer lets the callee change the caller's pointer as well as fill the buffer behind
// it. A caller must look at the pointer again after the call, since the recording implementation
// sets it to null when there is no reply.
STANDIN_EXPORT bool MessengerReadNextMsg(char** reply);
STANDIN_EXPORT bool MessengerSendMsgAndWaitForResponse(const char* command, const char* content, int maxWaitSecs,
                                                       char** reply);
STANDIN_EXPORT int MessengerUnreadMsgCount();

STANDIN_EXPORT char* GetPrinterAllValues();
STANDIN_EXPORT char* GetPrinterValue(const char* name);
STANDIN_EXPORT char* GetPrinterValues(const char* namesJson);
// Takes a non-const pointer, the same type the text getters return, so a result can be passed here
// without a cast.
STANDIN_EXPORT void FreeString(char* text);
STANDIN_EXPORT bool SetPrinterValue(const char* name, const char* value);
STANDIN_EXPORT bool SetPrinterValues(const char* valuesJson);
STANDIN_EXPORT char* GetPrinterProperties(const char* name);
STANDIN_EXPORT char* GetPrinterPropertiesEx(const char* namesJson);
STANDIN_EXPORT char* GetPrinterAllProperties();
STANDIN_EXPORT char* GetPrinterConfig(int number);
STANDIN_EXPORT bool SetPrinterConfig(const char* configText);
STANDIN_EXPORT char* GetPrinterAllConfig();

STANDIN_EXPORT bool PrinterMonitorConnection(const char* host, int linkKind);
STANDIN_EXPORT bool GetPrinterInfo(PrinterInfoRecord* record, int linkKind);
STANDIN_EXPORT void PrinterMonitorDispose(int linkKind);
STANDIN_EXPORT bool GetEngineStatusListening();
STANDIN_EXPORT void SetEngineStatusListening(bool on);
STANDIN_EXPORT bool GetDisplayStatusListening();
STANDIN_EXPORT void SetDisplayStatusListening(bool on);
STANDIN_EXPORT void SetAlertStatusListening(bool on);
STANDIN_EXPORT bool GetAlertStatusListening();
// The setter has no parameter for user data, so a receiver has to reach its own state through
// something that outlives the call, such as a static object.
STANDIN_EXPORT void SetEngineStatusCallback(EngineStatusCallback callback);
STANDIN_EXPORT void SetDisplayStatusCallback(DisplayStatusCallback callback);
STANDIN_EXPORT void SetAlertStatusCallback(AlertStatusCallback callback);

// Taking the address yields the whole function pointer type, so a changed return or parameter type
// stops the build here instead of causing undefined behaviour when a sample calls through the
// pointer. Making usingDataPort a bool, for example, would fail this check although callers could
// still pass 0 or 1.
static_assert(std::is_same_v<decltype(&MessengerGet), talkpak::MessengerGetFn>);
static_assert(std::is_same_v<decltype(&MessengerRelease), talkpak::MessengerReleaseFn>);
static_assert(std::is_same_v<decltype(&MessengerSendMsg), talkpak::MessengerSendMsgFn>);
static_assert(std::is_same_v<decltype(&MessengerReadNextMsg), talkpak::MessengerReadNextMsgFn>);
static_assert(std::is_same_v<decltype(&MessengerSendMsgAndWaitForResponse),
                             talkpak::MessengerSendMsgAndWaitForResponseFn>);
static_assert(std::is_same_v<decltype(&MessengerUnreadMsgCount), talkpak::MessengerUnreadMsgCountFn>);
static_assert(std::is_same_v<decltype(&GetPrinterAllValues), talkpak::GetPrinterAllValuesFn>);
// Functions of the same shape are not told apart: this one and GetPrinterProperties both take a
// const char* and return a char*, so swapping their names in these checks would still compile. The
// pairing of names has to be kept right by hand.
static_assert(std::is_same_v<decltype(&GetPrinterValue), talkpak::GetPrinterValueFn>);
static_assert(std::is_same_v<decltype(&GetPrinterValues), talkpak::GetPrinterValuesFn>);
static_assert(std::is_same_v<decltype(&FreeString), talkpak::FreeStringFn>);
static_assert(std::is_same_v<decltype(&SetPrinterValue), talkpak::SetPrinterValueFn>);
static_assert(std::is_same_v<decltype(&SetPrinterValues), talkpak::SetPrinterValuesFn>);
static_assert(std::is_same_v<decltype(&GetPrinterProperties), talkpak::GetPrinterPropertiesFn>);
static_assert(std::is_same_v<decltype(&GetPrinterPropertiesEx), talkpak::GetPrinterPropertiesExFn>);
static_assert(std::is_same_v<decltype(&GetPrinterAllProperties), talkpak::GetPrinterAllPropertiesFn>);
static_assert(std::is_same_v<decltype(&GetPrinterConfig), talkpak::GetPrinterConfigFn>);
static_assert(std::is_same_v<decltype(&SetPrinterConfig), talkpak::SetPrinterConfigFn>);
static_assert(std::is_same_v<decltype(&GetPrinterAllConfig), talkpak::GetPrinterAllConfigFn>);
static_assert(std::is_same_v<decltype(&PrinterMonitorConnection), talkpak::PrinterMonitorConnectionFn>);
// Parameter names are not part of the type, so the recording implementation can call the record
// info and still match.
static_assert(std::is_same_v<decltype(&GetPrinterInfo), talkpak::GetPrinterInfoFn>);
static_assert(std::is_same_v<decltype(&PrinterMonitorDispose), talkpak::PrinterMonitorDisposeFn>);
static_assert(std::is_same_v<decltype(&GetEngineStatusListening), talkpak::GetEngineStatusListeningFn>);
static_assert(std::is_same_v<decltype(&SetEngineStatusListening), talkpak::SetEngineStatusListeningFn>);
static_assert(std::is_same_v<decltype(&GetDisplayStatusListening), talkpak::GetDisplayStatusListeningFn>);
static_assert(std::is_same_v<decltype(&SetDisplayStatusListening), talkpak::SetDisplayStatusListeningFn>);
static_assert(std::is_same_v<decltype(&SetAlertStatusListening), talkpak::SetAlertStatusListeningFn>);
static_assert(std::is_same_v<decltype(&GetAlertStatusListening), talkpak::GetAlertStatusListeningFn>);
// The callback's own signature is part of the setter's type, so a setter taking a callback with
// other arguments fails here too.
static_assert(std::is_same_v<decltype(&SetEngineStatusCallback), talkpak::SetEngineStatusCallbackFn>);
static_assert(std::is_same_v<decltype(&SetDisplayStatusCallback), talkpak::SetDisplayStatusCallbackFn>);
static_assert(std::is_same_v<decltype(&SetAlertStatusCallback), talkpak::SetAlertStatusCallbackFn>);
