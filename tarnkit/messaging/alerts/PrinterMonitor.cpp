/*
 * Queries a printer for its status and passes the alerts it sends to application callbacks.
 * Queries go through request(), which sends a frame and waits for the reply, and KeyScanner picks
 * the values out. Alerts are switched on through switchSubscription() in the base class; their
 * frames then arrive at handleMessage() on the listener thread, and processMessage() chooses a
 * handler by command. Application threads and the listener thread share the callbacks, the last
 * texts and the fault table, all guarded by stateMutex_, while the listening flags are atomic.
 */
#include "tarnkit/messaging/alerts/PrinterMonitor.h"

#include "tarnkit/connections/link/TcpComm.h"
#include "tarnkit/messaging/core/Debug.h"
#include "tarnkit/messaging/core/JsonStringBuilder.h"
#include "tarnkit/messaging/core/KeyScanner.h"
#include "tarnkit/messaging/framing/ReplyFrame.h"
#include "tarnkit/support/Json.h"

namespace tarnkit {
namespace {

constexpr std::int32_t kRequestTimeout = 3000;

AlertMonitor::Style printerMonitorStyle() {
    return {"Printer Monitor Listener Enabled", "Printer Monitor Listener Disabled",
            std::string("==> Printer Monitor Listener Entry"), "==> Printer Monitor Listener Exit",
            /*pauseBeforeHistory=*/false, /*resetsMessageCount=*/true};
}

// Never destroyed: listener threads still running while the process exits read it.
const PrinterMonitor::FaultTable& faultTable() {
    static const auto* table = new PrinterMonitor::FaultTable{
        {0, "No Fault"},
        {2001, "Paper Out"},
        {2002, "Paper Jam"},
        {2301, "Barcode Fails Specification"},
        {2407, "Barcode Fails Specification"},
        {2418, "Print Head Open"},
    };
    return *table;
}

// Leading decimal digits after optional blanks and a sign; 0 when there are none.
long leadingInteger(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    // The increment sits inside the comparison, so i moves past '+' as well as '-': "+12" gives 12
    // and "-12" gives -12.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long value = 0;
    constexpr long kLimit = 1000000000000000000L;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value < kLimit) value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// A display line: the member's text, " " when there is none.
std::string displayLine(const Json& content, const char* name) {
    if (!content.is_object()) return " ";
    auto it = content.find(name);
    if (it == content.end() || it->is_null()) return " ";
    // A value that is not a string goes through compactJson instead of being read as one.
    return it->is_string() ? it->get<std::string>() : compactJson(*it);
}

}  // namespace

PrinterMonitor::PrinterMonitor(std::shared_ptr<TcpComm> link) : AlertMonitor(printerMonitorStyle()) {
    // Starting values are put in place before a connection is attached; the other constructors
    // keep the same order.
    initComm();
    connectTcpComm(std::move(link));
}

PrinterMonitor::PrinterMonitor(std::shared_ptr<JsonComm> comm) : AlertMonitor(printerMonitorStyle()) {
    initComm();
    connectJsonComm(std::move(comm));
}

PrinterMonitor::PrinterMonitor(const std::string& descriptor) : AlertMonitor(printerMonitorStyle()) {
    initComm();
    connectDescriptor(descriptor);
}

PrinterMonitor::~PrinterMonitor() {
    // Must come first: the listener thread calls handleMessage(), which uses this class's mutex
    // and callbacks, and these are gone by the time the base destructor runs.
    endListening();
    stopOwnTransport();
    releaseManagedComm();
}

void PrinterMonitor::initComm() {
    resetCommonState();
    std::lock_guard lock(stateMutex_);
    alertLUT_ = faultTable();
    // Two display lines and one alert text, each null until a first alert or a setter fills it.
    displayText_.assign(2, std::nullopt);
    alertText_.assign(1, std::nullopt);
}

std::optional<std::string> PrinterMonitor::request(const std::string& command,
                                                   const std::optional<std::string>& content) {
    // The random sender id goes into the frame and is then given to replyFrame() along with what
    // came back, tying the reply to this request.
    const std::string sender = JsonStringBuilder::getRandomIdJson();
    std::string frame = JsonStringBuilder::createMsgFrameWithFromId(sender, "init", command, content, "");
    auto comm = mgmtComm();
    // Without a connection the result is an empty string, not null, and callers go on to parse it
    // like a reply.
    if (!comm) return "";
    return replyFrame(comm->sendAndWaitForResponse(frame, kRequestTimeout), sender);
}

PrinterInfo::Dictionary PrinterMonitor::msgParser_PrinterInfo(const std::optional<std::string>& reply) {
    return KeyScanner::getKeyValuePairsFromElementList("Content", reply);
}

// Gives two entries, the fault number as text and its description, both empty when the reply holds
// no number. "2001" gives {"2001", "Paper Out"} with the built-in table; a number not in the table
// keeps its text, leaves the description empty and is logged.
std::vector<std::string> PrinterMonitor::getFaultStatus() {
    std::vector<std::string> result(2);
    auto reply = request("Sys.Status", "{\"FaultNum\": null}");
    auto fault = KeyScanner::getKeyValueAtPath("Content.FaultNum", reply);
    if (!fault || fault->empty()) return result;
    result[0] = *fault;
    // Works on a copy, so setAlertLUT() on another thread cannot invalidate the iterator used
    // below.
    FaultTable table = alertLUT();
    auto it = table.find(leadingInteger(*fault));
    if (it != table.end()) {
        result[1] = it->second;
    } else {
        Debug::writeLine("Solicited alert: alertLUT dictionary does not contain entry for key " +
                         *fault + ".");
    }
    return result;
}

// The result is never null, and its record is always set, even if the parser finds no members.
std::shared_ptr<PrinterInfo> PrinterMonitor::getPrinterInfo() {
    auto info = std::make_shared<PrinterInfo>();
    info->setRawInfoWithDictionary(msgParser_PrinterInfo(request("Sys.Info", std::nullopt)));
    return info;
}

std::string PrinterMonitor::getEngineStatus() {
    auto engine = KeyScanner::getKeyValueAtPath("Content.Engine", request("Sys.Status", "{\"Engine\": null}"));
    return engine.value_or("");
}

// An alert already being handled may have copied the previous callback, which can therefore still
// run once after this returns. The same holds for the other two setters.
void PrinterMonitor::SetEngineStatusCallback(EngineCallback callback) {
    std::lock_guard lock(stateMutex_);
    engineStatusCallback_ = std::move(callback);
}

void PrinterMonitor::SetDisplayStatusCallback(DisplayCallback callback) {
    std::lock_guard lock(stateMutex_);
    displayStatusCallback_ = std::move(callback);
}

void PrinterMonitor::SetAlertStatusCallback(AlertCallback callback) {
    std::lock_guard lock(stateMutex_);
    alertStatusCallback_ = std::move(callback);
}

PrinterMonitor::EngineCallback PrinterMonitor::engineStatusCallback() const {
    std::lock_guard lock(stateMutex_);
    return engineStatusCallback_;
}

PrinterMonitor::DisplayCallback PrinterMonitor::displayStatusCallback() const {
    std::lock_guard lock(stateMutex_);
    return displayStatusCallback_;
}

PrinterMonitor::AlertCallback PrinterMonitor::alertStatusCallback() const {
    std::lock_guard lock(stateMutex_);
    return alertStatusCallback_;
}

void PrinterMonitor::SetEngineStatusListening(bool on) {
    // The flag goes by reference: switchSubscription() changes it only after a successful reply,
    // and listeningWanted() reads it when listening is refreshed.
    auto reply = switchSubscription("{\"Engine\": true}", engineStatusListening_, on);
    Debug::writeLine("JSON: engine status '" + reply.value_or("(null)") + "'");
}

void PrinterMonitor::SetDisplayStatusListening(bool on) {
    switchSubscription("{\"Display\": true}", displayStatusListening_, on);
}

void PrinterMonitor::SetAlertStatusListening(bool on) {
    switchSubscription("{\"Fault\": true}", alertStatusListening_, on);
}

// One listener serves all three kinds, so switching one off leaves it running while another is
// still on.
bool PrinterMonitor::listeningWanted() const {
    return engineStatusListening_ || displayStatusListening_ || alertStatusListening_;
}

void PrinterMonitor::handleMessage(const std::string& message, const std::string& command) {
    processMessage(message, command);
}

// Commands must match exactly; a frame with a different one is dropped here without a log line.
void PrinterMonitor::processMessage(const std::string& message, const std::string& command) {
    if (command == "Alert.Display") {
        handleDisplayAlert(message);
    } else if (command == "Alert.Fault") {
        handleFaultAlert(message);
    } else if (command == "Alert.Engine") {
        handleEngineAlert(message);
    }
}

void PrinterMonitor::handleDisplayAlert(const std::string& message) {
    std::string error;
    auto json = parseJson(message, &error);
    if (!json) {
        Debug::writeLine("Error parsing JSON: " + error);
        return;
    }
    auto content = json->find("Content");
    if (content == json->end()) {
        Debug::writeLine("'Content' key not found in the JSON");
        return;
    }
    // Always two entries: content with only "Line1" set to "Ready" gives {"Ready", " "}.
    std::vector<std::string> lines = {displayLine(*content, "Line1"), displayLine(*content, "Line2")};
    DisplayCallback callback;
    {
        // The text is stored before the callback runs, so displayText() called from it already
        // shows this alert. The callback is copied and called after the lock is released, because
        // std::mutex is not recursive and a callback using an accessor would otherwise deadlock.
        std::lock_guard lock(stateMutex_);
        displayText_ = {lines[0], lines[1]};
        callback = displayStatusCallback_;
    }
    if (callback) callback(lines);
}

void PrinterMonitor::handleFaultAlert(const std::string& message) {
    // There is no early return as for display alerts: whatever getKeyValue() yields is stored and
    // passed on. The fault table is not consulted.
    std::vector<std::string> text = {KeyScanner::getKeyValue("Content", message)};
    AlertCallback callback;
    {
        std::lock_guard lock(stateMutex_);
        alertText_ = {text[0]};
        callback = alertStatusCallback_;
    }
    if (callback) callback(text);
}

// Engine text is not kept; it reaches only the callback, and getEngineStatus() asks the printer
// afresh.
void PrinterMonitor::handleEngineAlert(const std::string& message) {
    std::string text = KeyScanner::getKeyValue("Content", message);
    EngineCallback callback = engineStatusCallback();
    if (callback) callback(text);
}

std::vector<std::optional<std::string>> PrinterMonitor::displayText() const {
    std::lock_guard lock(stateMutex_);
    return displayText_;
}

// The vector is taken at any length; the next display alert replaces it with two entries.
void PrinterMonitor::setDisplayText(std::vector<std::optional<std::string>> lines) {
    std::lock_guard lock(stateMutex_);
    displayText_ = std::move(lines);
}

std::vector<std::optional<std::string>> PrinterMonitor::alertText() const {
    std::lock_guard lock(stateMutex_);
    return alertText_;
}

void PrinterMonitor::setAlertText(std::vector<std::optional<std::string>> text) {
    std::lock_guard lock(stateMutex_);
    alertText_ = std::move(text);
}

PrinterMonitor::FaultTable PrinterMonitor::alertLUT() const {
    std::lock_guard lock(stateMutex_);
    return alertLUT_;
}

// Replaces the whole table rather than merging, so built-in entries absent from the new one are
// lost to getFaultStatus().
void PrinterMonitor::setAlertLUT(FaultTable table) {
    std::lock_guard lock(stateMutex_);
    alertLUT_ = std::move(table);
}

}  // namespace tarnkit
