/*
 * Turns setting reads and writes into framed JSON requests, and the answering frames into maps,
 * Settings or a success flag. Operations that take caller text first refuse anything that is not
 * UTF-8, then build the content and pass it to request(), which adds a new id, sends the frame and
 * picks the answer by that id. Values and success flags are read through KeyScanner, while
 * properties are parsed as JSON and handed to Setting::fromProperties(). The constructor used
 * decides how the destructor lets go of the transport.
 */
#include "tarnkit/messaging/transport/SettingsReadWrite.h"

#include "tarnkit/messaging/core/Debug.h"
#include "tarnkit/messaging/framing/ReplyFrame.h"
#include "tarnkit/messaging/transport/JsonCommController.h"
#include "tarnkit/messaging/core/JsonStringBuilder.h"
#include "tarnkit/messaging/core/KeyScanner.h"
#include "tarnkit/support/Utf8.h"

namespace tarnkit {

// The extern declarations in the header give these constants external linkage; a const array at
// namespace scope is otherwise local to its source file.
const char CMD_ITEM[] = "Cfg.Item";
const char CMD_PROP[] = "Cfg.Prop";

namespace {

constexpr std::int32_t kTimeout = 3000;
constexpr std::int32_t kAllTimeout = 6000;
// Written in the log in place of a value sent to the printer.
constexpr const char* kHiddenValue = "\"***\"";

// A caller text that is not valid UTF-8 would make a request that no JSON parser reads, and the
// printer would never answer: it is refused before anything is written, with one log line that
// names the field, never the value.
bool namesAreUtf8(const char* operation, const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
        if (!isValidUtf8(key)) {
            Debug::writeLine(std::string(operation) + ": a setting name is not valid UTF-8; nothing was sent.");
            return false;
        }
    }
    return true;
}

bool pairsAreUtf8(const char* operation, const SettingsReadWrite::Dictionary& values) {
    for (const auto& [key, value] : values) {
        // The name is checked before the value, so the log line below can print the key knowing
        // that it is valid UTF-8.
        if (!namesAreUtf8(operation, {key})) return false;
        if (!isValidUtf8(value)) {
            Debug::writeLine(std::string(operation) + ": the value of setting '" + key +
                             "' is not valid UTF-8; nothing was sent.");
            return false;
        }
    }
    return true;
}

// Builds the content that asks for several names: "a" and "b" give {"a":null,"b":null}, and an
// empty list gives {}. Names are quoted with jsonQuote(), so a quote or backslash in one cannot
// break the JSON.
std::string namesContent(const std::vector<std::string>& keys) {
    std::string content = "{";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) content += ",";
        content += jsonQuote(keys[i]) + ":null";
    }
    return content + "}";
}

}  // namespace

// ptrComm_ must stay declared before mgmtComm_: members are initialised in declaration order, and
// the second initialiser moves tcpComm away after the first has copied it.
SettingsReadWrite::SettingsReadWrite(std::shared_ptr<TcpComm> tcpComm)
    : ptrComm_(tcpComm), mgmtComm_(std::make_shared<JsonComm>(std::move(tcpComm), CommType::TCP_COMM)) {}

// ptrComm_ stays null here and in the descriptor constructor, so ptrComm() returns a link only for
// an object built over one.
SettingsReadWrite::SettingsReadWrite(std::shared_ptr<JsonComm> jsonComm) : mgmtComm_(std::move(jsonComm)) {}

SettingsReadWrite::SettingsReadWrite(const std::string& commDescriptor)
    : sdkManagedComm_(true), managedDescriptor_(commDescriptor) {
    mgmtComm_ = JsonCommController::sharedInstance()->createMgmtCommWithCommDescriptor(commDescriptor);
}

// A managed transport goes back to the controller under the descriptor it was requested with,
// since other users may share the connection. Otherwise the transport is disposed here, even if
// the caller still holds a pointer to it.
SettingsReadWrite::~SettingsReadWrite() {
    Debug::writeLine("Deallocating instance of SettingsReadWrite");
    if (sdkManagedComm_) {
        JsonCommController::sharedInstance()->releaseMgmtCommWithCommDescriptor(managedDescriptor_.value_or(""), mgmtComm_);
    } else if (mgmtComm_) {
        mgmtComm_->dispose();
    }
}

void SettingsReadWrite::initComm() {
    managedDescriptor_ = "";
    sdkManagedComm_ = false;
}

// The one path by which the operations reach the transport. It blocks in sendAndWaitForResponse()
// and leaves reply null when there is no transport, which callers treat like a failed read.
SettingsReadWrite::Exchange SettingsReadWrite::request(const std::string& trackNo, const char* command,
                                                       const std::string& content, std::int32_t timeout,
                                                       bool objectId, bool logFrame,
                                                       const std::optional<std::string>& logContent) {
    Exchange exchange;
    // The id is kept because the same one must go into the frame and into replyFrame(); a second
    // generated id would match no answer.
    exchange.fromId = objectId ? JsonStringBuilder::getRandomObjectIdJson() : JsonStringBuilder::getRandomIdJson();
    std::string frame = JsonStringBuilder::createMsgFrameWithFromId(exchange.fromId, trackNo, command, content, "");
    if (logFrame) {
        // The log frame is rebuilt with the same id and track number, so it can be matched to the
        // frame sent although its content differs.
        Debug::writeLine(logContent ? JsonStringBuilder::createMsgFrameWithFromId(exchange.fromId, trackNo, command,
                                                                                  *logContent, "")
                                    : frame);
    }
    if (!mgmtComm_) return exchange;
    exchange.reply = replyFrame(mgmtComm_->sendAndWaitForResponse(frame, timeout), exchange.fromId);
    return exchange;
}

SettingsReadWrite::Dictionary SettingsReadWrite::getAllValues() {
    auto exchange = request("GetAllValues", CMD_ITEM, "{\"all\": null}", kAllTimeout, false, true);
    auto pairs = KeyScanner::getKeyValuePairsFromElementList("Content", exchange.reply);
    // An answer whose content holds no pairs also ends here, so callers must look for the "Error"
    // key rather than for an empty map.
    if (pairs.empty()) return {{"Error", "No Response From Printer"}};
    return pairs;
}

std::string SettingsReadWrite::getValueForKey(const std::string& key) {
    if (!namesAreUtf8("GetValue", {key})) return "";
    auto exchange = request("GetValue", CMD_ITEM, "{" + jsonQuote(key) + ": null}", kTimeout, false, true);
    auto pairs = KeyScanner::getKeyValuePairsFromElementList("Content", exchange.reply);
    auto it = pairs.find(key);
    // A setting the printer left out and one whose value is empty both give "", so the caller
    // cannot tell them apart.
    return it == pairs.end() ? "" : it->second;
}

SettingsReadWrite::Dictionary SettingsReadWrite::getValuesForKeys(const std::vector<std::string>& keys) {
    if (!namesAreUtf8("GetValues", keys)) return {};
    auto exchange = request("GetValues", CMD_ITEM, namesContent(keys), kTimeout, false, true);
    return KeyScanner::getKeyValuePairsFromElementList("Content", exchange.reply);
}

// The value comes first in the parameters, but the pair checked below is key first. Content and
// log text are built side by side: key "a" with value "b" sends {"a": "b"} and logs {"a": "***"}.
bool SettingsReadWrite::setValue(const std::string& value, const std::string& key) {
    if (!pairsAreUtf8("SetValue", {{key, value}})) return false;
    std::string content = "{" + jsonQuote(key) + ": " + jsonQuote(value) + "}";
    std::string logged = "{" + jsonQuote(key) + ": " + kHiddenValue + "}";
    auto exchange = request("SetValue", CMD_ITEM, content, kTimeout, false, true, logged);
    return KeyScanner::isCommandSuccessInJson(exchange.reply);
}

bool SettingsReadWrite::setValues(const Dictionary& values) {
    if (!pairsAreUtf8("SetValues", values)) return false;
    std::string content = "{";
    std::string logged = "{";
    bool first = true;
    // The map yields names in sorted order and each once, so the request holds no duplicate
    // member. An empty map still sends {}.
    for (const auto& [name, value] : values) {
        if (!first) {
            content += ", ";
            logged += ", ";
        }
        first = false;
        content += jsonQuote(name) + ":" + jsonQuote(value);
        logged += jsonQuote(name) + ":" + kHiddenValue;
    }
    content += "}";
    logged += "}";
    auto exchange = request("SetValues", CMD_ITEM, content, kTimeout, false, true, logged);
    return KeyScanner::isCommandSuccessInJson(exchange.reply);
}

Setting SettingsReadWrite::getPropertiesForKey(const std::string& key) {
    // Failures go through fromProperties() with an empty object, not through a default Setting:
    // the texts and options are then null, where a default Setting has "" and an empty list.
    if (!namesAreUtf8("GetProp", {key})) return Setting::fromProperties(Json::object());
    auto exchange = request("GetProp", CMD_PROP, "{" + jsonQuote(key) + ":null}", kTimeout, false, true);
    std::string text = KeyScanner::getKeyValue("Content", exchange.reply);
    auto content = parseJson(text);
    if (!content || !content->is_object()) return Setting::fromProperties(Json::object());
    // Printers answer either with the properties at the top of "Content" or, as for several
    // names, with one properties object under the setting's name.
    auto named = content->find(key);
    // The nested form is chosen only when the member is an object. A setting whose name equals a
    // property word, such as "Type", with a plain text under it is therefore still read from the
    // top level.
    if (named != content->end() && named->is_object()) return Setting::fromProperties(*named);
    return Setting::fromProperties(*content);
}

std::map<std::string, Setting> SettingsReadWrite::getPropertiesForKeys(const std::vector<std::string>& keys) {
    if (!namesAreUtf8("GetProp", keys)) return {};
    auto exchange = request("GetProp", CMD_PROP, namesContent(keys), kTimeout, true, false);
    return readPropertyObjects(exchange.reply);
}

std::map<std::string, Setting> SettingsReadWrite::getAllProperties() {
    auto exchange = request("GetAllProp", CMD_PROP, "{\"all\": null}", kAllTimeout, true, true);
    return readPropertyObjects(exchange.reply);
}

// Reads the reply to a request for several settings into one Setting per name. A missing reply,
// unreadable JSON or absent "Content" is logged and gives an empty map.
std::map<std::string, Setting> SettingsReadWrite::readPropertyObjects(const std::optional<std::string>& reply) {
    std::map<std::string, Setting> result;
    std::string error;
    auto root = reply ? parseJson(*reply, &error) : std::nullopt;
    if (!root) {
        Debug::writeLine("Error parsing JSON: " + (reply ? error : std::string("No JSON text (the data was not valid UTF-8).")));
        return result;
    }
    // parseJson() also accepts an array as root, so the root's kind is tested before "Content" is
    // looked up.
    auto content = root->is_object() ? root->find("Content") : root->end();
    if (!root->is_object() || content == root->end()) {
        Debug::writeLine("Error: Element 'Content' not found in JSON data.");
        return result;
    }
    if (!content->is_object()) return result;
    for (const auto& [name, value] : content->items()) {
        // Members that are not objects are skipped, so one odd entry does not cost the caller the
        // others.
        if (value.is_object()) result.emplace(name, Setting::fromProperties(value));
    }
    return result;
}

}  // namespace tarnkit
