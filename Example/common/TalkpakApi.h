// The functions of the messaging and monitoring library Talkpak as the samples call them.
#pragma once

#include <string>
#include <vector>

namespace talkpak {

// The size of a reply buffer the caller makes with new[] and releases with delete[]; a reply is
// written into it as a NUL-terminated text of at most this many bytes, terminator included.
constexpr int ReplyBufferSize = 65536;

// Filled by GetPrinterInfo; the strings belong to the runtime the sample shares with Talkpak.
struct PrinterInfoRecord {
    std::string model;
    std::string serialNumber;
    std::string firmwarePartNumber;
    std::string firmwareVersion;
    std::string printheadResolution;
    bool hasRfid = false;
    bool hasSny = false;
};

struct AlertEntry {
    std::string number;
    std::string text;
};

using AlertStatusCallback = void (*)(const std::vector<AlertEntry>& alerts);
using EngineStatusCallback = void (*)(const std::string& status);
using DisplayStatusCallback = void (*)(const std::vector<std::string>& lines);

// Messenger over a link handle of Linkpak: link kind, queue capacity, data-port flag.
using MessengerGetFn = bool (*)(void* comm, int linkKind, int maxInputMsgCapacity, int usingDataPort);
using MessengerReleaseFn = void (*)();
using MessengerSendMsgFn = bool (*)(const char* command, const char* content);
using MessengerReadNextMsgFn = bool (*)(char** reply);
using MessengerSendMsgAndWaitForResponseFn = bool (*)(const char* command, const char* content,
                                                       int maxWaitSecs, char** reply);
using MessengerUnreadMsgCountFn = int (*)();

// Settings and stored configurations over the messenger's link. Texts handed out are freed
// with FreeString; name and value lists are JSON arrays and objects.
using GetPrinterAllValuesFn = char* (*)();
using GetPrinterValueFn = char* (*)(const char* name);
using GetPrinterValuesFn = char* (*)(const char* namesJson);
using FreeStringFn = void (*)(char* text);
using SetPrinterValueFn = bool (*)(const char* name, const char* value);
using SetPrinterValuesFn = bool (*)(const char* valuesJson);
using GetPrinterPropertiesFn = char* (*)(const char* name);
using GetPrinterPropertiesExFn = char* (*)(const char* namesJson);
using GetPrinterAllPropertiesFn = char* (*)();
using GetPrinterConfigFn = char* (*)(int number);
using SetPrinterConfigFn = bool (*)(const char* configText);
using GetPrinterAllConfigFn = char* (*)();

// Printer monitor; the link kind is 2 (TCP) for a host address.
using PrinterMonitorConnectionFn = bool (*)(const char* host, int linkKind);
using GetPrinterInfoFn = bool (*)(PrinterInfoRecord* record, int linkKind);
using PrinterMonitorDisposeFn = void (*)(int linkKind);
using GetEngineStatusListeningFn = bool (*)();
using SetEngineStatusListeningFn = void (*)(bool on);
using GetDisplayStatusListeningFn = bool (*)();
using SetDisplayStatusListeningFn = void (*)(bool on);
using SetAlertStatusListeningFn = void (*)(bool on);
using GetAlertStatusListeningFn = bool (*)();
using SetEngineStatusCallbackFn = void (*)(EngineStatusCallback callback);
using SetDisplayStatusCallbackFn = void (*)(DisplayStatusCallback callback);
using SetAlertStatusCallbackFn = void (*)(AlertStatusCallback callback);

}  // namespace talkpak
