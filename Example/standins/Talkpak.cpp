// Talkpak over Tarnkit: the printer monitor, settings over the messenger's link, and (when the
// library has it) the messenger. One messenger and one monitor per process.
#include "LinkHandle.h"
#include "TalkpakExports.h"

#include "tarnkit/messaging/management/Config.h"
#include "tarnkit/messaging/management/JsonMessenger.h"
#include "tarnkit/messaging/alerts/PrinterMonitor.h"
#include "tarnkit/messaging/management/ProfileStore.h"
#include "tarnkit/messaging/transport/SettingsReadWrite.h"
#include "tarnkit/support/Json.h"
#include "tarnkit/support/Utf8.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using tarnkit::Json;

// ---- Texts handed out across the boundary: malloc'd copies, released by FreeString.
char* handOut(const std::string& text)
{
    // The extra byte holds the terminator, so "abc" takes four bytes. An empty text still yields a
    // non-null pointer, which keeps it distinct from the null that signals failure.
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Accepts only a JSON array made up of strings. One element of another kind refuses the whole
// list, so ["a", 1] gives no result, while [] gives an empty list.
std::optional<std::vector<std::string>> namesFrom(const char* namesJson)
{
    if (!namesJson) return std::nullopt;
    std::optional<Json> parsed = tarnkit::parseJson(namesJson);
    if (!parsed || !parsed->is_array()) return std::nullopt;
    std::vector<std::string> names;
    for (const Json& name : *parsed) {
        if (!name.is_string()) return std::nullopt;
        names.push_back(name.get<std::string>());
    }
    return names;
}

// Keeps a missing text apart from an empty one: the first becomes JSON null, the second "".
Json textOrNull(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// Writes the same seven keys for any setting, so readers can rely on them being present; a missing
// Type, Perm, Value or Options shows as null.
Json propertiesJson(const tarnkit::Setting& setting)
{
    Json out = Json::object();
    out["Type"] = textOrNull(setting.type());
    out["Perm"] = textOrNull(setting.permission());
    out["Value"] = textOrNull(setting.value());
    out["Min"] = setting.minimum();
    out["Max"] = setting.maximum();
    out["Inc"] = setting.increment();
    out["Options"] = setting.options() ? Json(*setting.options()) : Json(nullptr);
    return out;
}

// ---- The messenger and its link, which the settings functions use as well.
std::mutex MessengerMutex;
// Set and cleared together with MessengerLink under MessengerMutex. The link is kept separately so
// that settings calls can reach it without going through the messenger.
std::shared_ptr<tarnkit::JsonMessenger> Messenger;
std::shared_ptr<tarnkit::TcpComm> MessengerLink;

// Returns a copy of the shared pointer, so the lock is free again before any traffic with the
// printer, and a release on another thread cannot destroy the link while it is in use.
std::shared_ptr<tarnkit::TcpComm> messengerLink()
{
    std::lock_guard<std::mutex> lock(MessengerMutex);
    return MessengerLink;
}

std::shared_ptr<tarnkit::JsonMessenger> messenger()
{
    std::lock_guard<std::mutex> lock(MessengerMutex);
    return Messenger;
}

// A reply into the caller's buffer of ReplyBufferSize bytes (made with new[]), cut at a
// character boundary to leave room for the terminator. Without a reply the buffer is released
// here with delete[] and the pointer set to null, as the caller expects.
bool deliver(char** reply, const std::optional<std::string>& text)
{
    // Without a buffer there is nothing to fill or release.
    if (!reply || !*reply) return false;
    if (!text) {
        delete[] *reply;
        *reply = nullptr;
        return false;
    }
    std::string_view cut(text->data(), std::min(text->size(), static_cast<size_t>(talkpak::ReplyBufferSize - 1)));
    // Only a shortened text needs this. If the limit falls after two bytes of a three-byte
    // character, those two bytes are dropped as well, so the caller gets valid UTF-8.
    if (cut.size() < text->size()) cut = cut.substr(0, tarnkit::utf8CompletePrefix(cut));
    std::memcpy(*reply, cut.data(), cut.size());
    (*reply)[cut.size()] = '\0';
    return true;
}

// Passes a missing message on as a missing text, which makes deliver release the caller's buffer.
std::optional<std::string> replyText(const std::optional<tarnkit::Missive>& message)
{
    if (!message) return std::nullopt;
    return message->strResponse();
}

// Set while the messenger may hold frames it has cut but not handed out yet.
std::atomic<bool> MessagesPending{false};

// Runs the work with a settings reader over the messenger's link; the fallback without one.
template <typename Result, typename Work>
Result withSettings(Result fallback, Work work)
{
    auto link = messengerLink();
    if (!link) return fallback;
    try {
        // A new reader is made for each call, and the local link pointer keeps the connection
        // object alive until the work is done.
        tarnkit::SettingsReadWrite settings(link);
        return work(settings);
    } catch (const std::exception&) {
        // The same value as for a missing link, so callers cannot tell the two cases apart.
        return fallback;
    }
}

// The same with a stored-configuration manager, disposed afterwards.
template <typename Result, typename Work>
Result withProfiles(Result fallback, Work work)
{
    auto link = messengerLink();
    if (!link) return fallback;
    try {
        tarnkit::ProfileStore store(link);
        // The result is taken while the store is still usable and held until dispose has run.
        Result result = work(store);
        store.dispose();
        return result;
    } catch (const std::exception&) {
        return fallback;
    }
}

// ---- The monitor and the sample's callbacks. A callback runs under CallbackMutex, so once
// PrinterMonitorDispose has cleared them under that lock no callback is running or will run.
std::mutex MonitorMutex;
std::shared_ptr<tarnkit::PrinterMonitor> Monitor;

// Held while a sample callback runs, and not recursive: a callback must not call the
// Set...Callback functions or PrinterMonitorDispose. The listening functions take only
// MonitorMutex.
std::mutex CallbackMutex;
talkpak::AlertStatusCallback AlertCallback = nullptr;
talkpak::EngineStatusCallback EngineCallback = nullptr;
talkpak::DisplayStatusCallback DisplayCallback = nullptr;

std::shared_ptr<tarnkit::PrinterMonitor> monitor()
{
    std::lock_guard<std::mutex> lock(MonitorMutex);
    return Monitor;
}

// A fault alert's Content text as one entry: the fault number and its text from the monitor's
// fault table, or no number and the whole Content when it holds none.
std::vector<talkpak::AlertEntry> alertEntries(const std::vector<std::string>& contents,
                                              const tarnkit::PrinterMonitor::FaultTable& table)
{
    std::vector<talkpak::AlertEntry> entries;
    for (const std::string& content : contents) {
        talkpak::AlertEntry entry{"", content};
        std::optional<Json> parsed = tarnkit::parseJson(content);
        if (parsed && parsed->is_object() && parsed->contains("FaultNum")) {
            const Json& number = (*parsed)["FaultNum"];
            // FaultNum may arrive as a string or a number. dump() on a string would add quotes, so
            // "12" is read directly and 12 is dumped, and both give the text 12.
            entry.number = number.is_string() ? number.get<std::string>() : number.dump();
            // The table is keyed by number, so "0012" looks up 12 while the entry keeps its
            // original spelling. Text without leading digits looks up 0.
            const long key = std::strtol(entry.number.c_str(), nullptr, 10);
            auto found = table.find(key);
            // An unknown fault keeps its number and gets an empty text.
            entry.text = found != table.end() ? found->second : "";
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// An engine alert's Content text: its "Engine" member when it has one, else the whole text.
std::string engineStatus(const std::string& content)
{
    // {"Engine":"idle"} gives idle, while text that is not a JSON object comes back unchanged.
    std::optional<Json> parsed = tarnkit::parseJson(content);
    if (!parsed || !parsed->is_object() || !parsed->contains("Engine")) return content;
    const Json& engine = (*parsed)["Engine"];
    return engine.is_string() ? engine.get<std::string>() : engine.dump();
}

void connectCallbacks(const std::shared_ptr<tarnkit::PrinterMonitor>& target)
{
    // A shared pointer captured in the monitor's own callback would keep the monitor alive for
    // good, and resetting Monitor would no longer end it.
    std::weak_ptr<tarnkit::PrinterMonitor> weak = target;
    target->SetAlertStatusCallback([weak](const std::vector<std::string>& contents) {
        // Holds the monitor for the length of the alert, since its fault table is read below.
        auto self = weak.lock();
        if (!self) return;
        // Built before taking the lock, so CallbackMutex covers only the test and the call.
        const auto entries = alertEntries(contents, self->alertLUT());
        std::lock_guard<std::mutex> lock(CallbackMutex);
        // The pointer is read when the alert arrives, so a callback set after connecting takes
        // effect, and it carries over when a new monitor replaces the old one.
        if (AlertCallback) AlertCallback(entries);
    });
    target->SetEngineStatusCallback([](const std::string& content) {
        const std::string status = engineStatus(content);
        std::lock_guard<std::mutex> lock(CallbackMutex);
        if (EngineCallback) EngineCallback(status);
    });
    target->SetDisplayStatusCallback([](const std::vector<std::string>& lines) {
        std::lock_guard<std::mutex> lock(CallbackMutex);
        if (DisplayCallback) DisplayCallback(lines);
    });
}

// The only link kind that PrinterMonitorConnection and GetPrinterInfo accept.
constexpr int TcpLinkKind = 2;

}  // namespace

// ---------------------------------------------------------------- messenger

STANDIN_EXPORT bool MessengerGet(void* comm, int linkKind, int maxInputMsgCapacity, int usingDataPort)
{
    if (!comm) return false;
    // The pointer must come from Linkpak's GetComm, because the cast cannot check it. Copying the
    // shared pointer lets the link object outlive the handle.
    auto link = static_cast<standins::LinkHandle*>(comm)->link;
    if (!link) return false;
    std::shared_ptr<tarnkit::JsonMessenger> previous;
    try {
        // Constructed before anything is replaced, so a throw leaves the earlier messenger and
        // link in use.
        auto created = std::make_shared<tarnkit::JsonMessenger>(link, linkKind, maxInputMsgCapacity, usingDataPort != 0);
        std::lock_guard<std::mutex> lock(MessengerMutex);
        previous = std::exchange(Messenger, created);
        MessengerLink = link;
        // The flag spoke of frames held by the previous messenger.
        MessagesPending = false;
    } catch (const std::exception&) {
        return false;
    }
    // Runs after the lock is released, so other calls need not wait for the old messenger to shut
    // down.
    if (previous) previous->dispose();
    return true;
}

STANDIN_EXPORT void MessengerRelease()
{
    std::shared_ptr<tarnkit::JsonMessenger> released;
    {
        std::lock_guard<std::mutex> lock(MessengerMutex);
        released = std::move(Messenger);
        // From here on the settings functions find no link and return their fallbacks. This drops
        // a reference and does not itself close the link.
        MessengerLink.reset();
    }
    if (released) released->dispose();
}

STANDIN_EXPORT bool MessengerSendMsg(const char* command, const char* content)
{
    auto current = messenger();
    if (!current || !command || !content) return false;
    try {
        current->sendMsgWithCommand(std::string(command), std::string(content), std::string());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

STANDIN_EXPORT bool MessengerSendMsgAndWaitForResponse(const char* command, const char* content, int maxWaitSecs,
                                                       char** reply)
{
    // There is no early return for bad arguments, unlike in MessengerSendMsg: each path has to
    // reach deliver, which fills the caller's buffer or releases it.
    auto current = messenger();
    std::optional<std::string> text;
    if (current && command && content) {
        try {
            text = replyText(current->sendMsgAndWaitForResponseWithCommand(std::string(command),
                                                                          std::string(content), maxWaitSecs));
        } catch (const std::exception&) {
            text.reset();
        }
    }
    return deliver(reply, text);
}

// One while bytes wait on the link or the last read may have left cut frames behind.
STANDIN_EXPORT int MessengerUnreadMsgCount()
{
    // One read may take several frames off the link and hand out only the first. The link then
    // shows no bytes, and this flag is what tells the caller to keep reading.
    if (MessagesPending) return 1;
    auto link = messengerLink();
    if (!link) return 0;
    auto input = link->inputStream();
    return input && input->hasBytesAvailable() ? 1 : 0;
}

STANDIN_EXPORT bool MessengerReadNextMsg(char** reply)
{
    auto current = messenger();
    std::optional<std::string> text;
    if (current) {
        try {
            text = replyText(current->readNextMsg());
        } catch (const std::exception&) {
            text.reset();
        }
    }
    // A successful read sets the flag and an empty one clears it, so a caller looping until the
    // count is zero makes one extra read. That read releases its buffer and nulls the pointer, so
    // a new buffer is needed for the next one.
    MessagesPending = text.has_value();
    return deliver(reply, text);
}

// ---------------------------------------------------------------- settings

STANDIN_EXPORT void FreeString(char* text) { std::free(text); }

STANDIN_EXPORT char* GetPrinterAllValues()
{
    // The result type is spelled out because nullptr alone would be deduced as std::nullptr_t. The
    // caller releases the returned text with FreeString; null means no link or a failure.
    return withSettings<char*>(nullptr, [](tarnkit::SettingsReadWrite& s) {
        return handOut(Json(s.getAllValues()).dump());
    });
}

STANDIN_EXPORT char* GetPrinterValue(const char* name)
{
    if (!name) return nullptr;
    return withSettings<char*>(nullptr, [name](tarnkit::SettingsReadWrite& s) {
        // Returns the bare value, not JSON, in contrast to GetPrinterValues.
        return handOut(s.getValueForKey(name));
    });
}

STANDIN_EXPORT char* GetPrinterValues(const char* namesJson)
{
    auto names = namesFrom(namesJson);
    if (!names) return nullptr;
    // Capturing names by reference works because withSettings runs the lambda before it returns.
    return withSettings<char*>(nullptr, [&names](tarnkit::SettingsReadWrite& s) {
        return handOut(Json(s.getValuesForKeys(*names)).dump());
    });
}

STANDIN_EXPORT bool SetPrinterValue(const char* name, const char* value)
{
    if (!name || !value) return false;
    // setValue takes the value first and the name second, the reverse of this function.
    return withSettings(false, [&](tarnkit::SettingsReadWrite& s) { return s.setValue(value, name); });
}

STANDIN_EXPORT bool SetPrinterValues(const char* valuesJson)
{
    if (!valuesJson) return false;
    std::optional<Json> parsed = tarnkit::parseJson(valuesJson);
    if (!parsed || !parsed->is_object()) return false;
    tarnkit::SettingsReadWrite::Dictionary values;
    for (const auto& [name, value] : parsed->items()) {
        // The whole object is checked before anything is sent, so {"a":"1","b":2} changes neither
        // setting. Numbers have to be passed as strings.
        if (!value.is_string()) return false;
        values[name] = value.get<std::string>();
    }
    return withSettings(false, [&](tarnkit::SettingsReadWrite& s) { return s.setValues(values); });
}

STANDIN_EXPORT char* GetPrinterProperties(const char* name)
{
    if (!name) return nullptr;
    return withSettings<char*>(nullptr, [name](tarnkit::SettingsReadWrite& s) {
        // A single setting gives its properties object directly; the two functions below wrap such
        // objects under the setting names.
        return handOut(propertiesJson(s.getPropertiesForKey(name)).dump());
    });
}

STANDIN_EXPORT char* GetPrinterPropertiesEx(const char* namesJson)
{
    auto names = namesFrom(namesJson);
    if (!names) return nullptr;
    return withSettings<char*>(nullptr, [&names](tarnkit::SettingsReadWrite& s) {
        Json out = Json::object();
        for (const auto& [name, setting] : s.getPropertiesForKeys(*names)) out[name] = propertiesJson(setting);
        return handOut(out.dump());
    });
}

STANDIN_EXPORT char* GetPrinterAllProperties()
{
    return withSettings<char*>(nullptr, [](tarnkit::SettingsReadWrite& s) {
        Json out = Json::object();
        for (const auto& [name, setting] : s.getAllProperties()) out[name] = propertiesJson(setting);
        return handOut(out.dump());
    });
}

// ---------------------------------------------------------------- stored configurations

STANDIN_EXPORT char* GetPrinterConfig(int number)
{
    return withProfiles<char*>(nullptr, [number](tarnkit::ProfileStore& store) -> char* {
        std::optional<tarnkit::Config> config;
        // Fills config through the reference. If it stays empty the result is null, the same as
        // for a failure.
        store.getConfigWithNumber(number, config);
        return config ? handOut(config->toString()) : nullptr;
    });
}

// The stored configurations as one JSON array of their texts.
STANDIN_EXPORT char* GetPrinterAllConfig()
{
    return withProfiles<char*>(nullptr, [](tarnkit::ProfileStore& store) {
        Json all = Json::array();
        // Each element is a JSON string holding the configuration's text, not a nested object.
        // With nothing stored the result is [].
        for (const tarnkit::Config& config : store.getAllConfig()) all.push_back(config.toString());
        return handOut(all.dump());
    });
}

STANDIN_EXPORT bool SetPrinterConfig(const char* configText)
{
    if (!configText) return false;
    return withProfiles(false, [configText](tarnkit::ProfileStore& store) {
        // An exception from building the Config ends up as false through withProfiles, just like
        // one from storing it.
        return store.setConfig(tarnkit::Config(configText));
    });
}

// ---------------------------------------------------------------- monitor

// A new monitor replaces the previous one, which is ended (after the new one holds the shared
// connection, so the printer link stays open between the two).
STANDIN_EXPORT bool PrinterMonitorConnection(const char* host, int linkKind)
{
    if (!host || linkKind != TcpLinkKind) return false;
    std::shared_ptr<tarnkit::PrinterMonitor> previous;
    try {
        auto created = std::make_shared<tarnkit::PrinterMonitor>(std::string(host));
        // Connected before the monitor is published in Monitor, so no other thread can obtain one
        // without its callbacks.
        connectCallbacks(created);
        std::lock_guard<std::mutex> lock(MonitorMutex);
        previous = std::exchange(Monitor, created);
    } catch (const std::exception&) {
        return false;
    }
    // Done after MonitorMutex is released: a callback still running may call a listening function
    // that needs that lock, and waiting for the listener while holding it could then never end.
    previous.reset();  // its listener has ended when this returns
    return true;
}

STANDIN_EXPORT bool GetPrinterInfo(PrinterInfoRecord* record, int linkKind)
{
    auto current = monitor();
    if (!record || !current || linkKind != TcpLinkKind) return false;
    try {
        auto info = current->getPrinterInfo();
        // The fields are written one by one, so a throw partway leaves some already changed. The
        // record is meaningful only when the result is true.
        record->model = info->model();
        record->serialNumber = info->serialNumber();
        record->firmwarePartNumber = info->firmwarePartNumber();
        record->firmwareVersion = info->firmwareVersion();
        record->printheadResolution = info->printheadResolution();
        record->hasRfid = info->hasRfidOption();
        record->hasSny = info->hasSnyOption();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

STANDIN_EXPORT void PrinterMonitorDispose(int linkKind)
{
    (void)linkKind;  // one monitor, whatever its link
    std::shared_ptr<tarnkit::PrinterMonitor> ended;
    {
        // This lock is released before CallbackMutex is taken. A callback holds CallbackMutex and
        // may ask for MonitorMutex, so holding both here in the opposite order could deadlock.
        std::lock_guard<std::mutex> lock(MonitorMutex);
        ended = std::move(Monitor);
    }
    {
        std::lock_guard<std::mutex> lock(CallbackMutex);
        // Unlike a replacement by PrinterMonitorConnection, disposal forgets the callbacks, so
        // they must be set again before a later monitor can report to the sample.
        AlertCallback = nullptr;
        EngineCallback = nullptr;
        DisplayCallback = nullptr;
    }
    // Both locks are free by now, because the listener may need CallbackMutex to finish its last
    // delivery.
    ended.reset();  // its listener has ended when this returns
}

STANDIN_EXPORT bool GetEngineStatusListening()
{
    auto current = monitor();
    // Without a monitor the answer is false.
    return current && current->engineStatusListening();
}

STANDIN_EXPORT void SetEngineStatusListening(bool on)
{
    // Without a monitor the request is dropped, not remembered, so connect first. A replacement
    // monitor is not given the previous one's setting here either.
    if (auto current = monitor()) current->SetEngineStatusListening(on);
}

STANDIN_EXPORT bool GetDisplayStatusListening()
{
    auto current = monitor();
    return current && current->displayStatusListening();
}

STANDIN_EXPORT void SetDisplayStatusListening(bool on)
{
    if (auto current = monitor()) current->SetDisplayStatusListening(on);
}

STANDIN_EXPORT void SetAlertStatusListening(bool on)
{
    // Switches listening on the monitor only; the function that receives the alerts is set
    // separately through SetAlertStatusCallback.
    if (auto current = monitor()) current->SetAlertStatusListening(on);
}

STANDIN_EXPORT bool GetAlertStatusListening()
{
    auto current = monitor();
    return current && current->alertStatusListening();
}

STANDIN_EXPORT void SetEngineStatusCallback(EngineStatusCallback callback)
{
    std::lock_guard<std::mutex> lock(CallbackMutex);
    // Waits for a callback in progress, so the old function is no longer running when this
    // returns. Null stops delivery to the sample.
    EngineCallback = callback;
}

STANDIN_EXPORT void SetDisplayStatusCallback(DisplayStatusCallback callback)
{
    std::lock_guard<std::mutex> lock(CallbackMutex);
    DisplayCallback = callback;
}

STANDIN_EXPORT void SetAlertStatusCallback(AlertStatusCallback callback)
{
    std::lock_guard<std::mutex> lock(CallbackMutex);
    // Stored for the process and not in the monitor, so it may be set before
    // PrinterMonitorConnection.
    AlertCallback = callback;
}
