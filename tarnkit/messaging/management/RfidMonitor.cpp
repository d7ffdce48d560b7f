/*
 * Receives alert messages from the AlertMonitor base, keeps those that are RFID reports, and
 * passes each finished one to the callback. A message is parsed into a map of texts; its "Chain"
 * member then decides whether the map is stored as the partial report or wrapped in an RfidReport
 * and delivered. The listening flags are atomic, while the callback and the partial report share
 * stateMutex_. Each constructor resets the state before it connects, and the destructor ends
 * listening before it touches the transport.
 */
#include "tarnkit/messaging/management/RfidMonitor.h"

#include "tarnkit/messaging/core/Debug.h"
#include "tarnkit/messaging/management/MonitorTeardown.h"
#include "tarnkit/messaging/management/ReportContent.h"

namespace tarnkit {
namespace {

AlertMonitor::Style rfidMonitorStyle() {
    AlertMonitor::Style style;
    style.enabledLine = "Rfid Monitor Listener Enabled";
    style.disabledLine = "RFID Report Listener Disabled";
    style.exitLine = "==> RFID Report Listener Exit";
    style.pauseBeforeHistory = true;
    return style;
}

// The pointer leads into the report's own map, so it holds only while that entry exists; null
// means the name is absent.
const std::string* member(const RfidMonitor::Report& report, const char* name) {
    auto found = report.find(name);
    return found == report.end() ? nullptr : &found->second;
}

}  // namespace

RfidMonitor::RfidMonitor(std::shared_ptr<TcpComm> link) : AlertMonitor(rfidMonitorStyle()) {
    initComm();
    connectTcpComm(std::move(link));
}

RfidMonitor::RfidMonitor(std::shared_ptr<JsonComm> comm) : AlertMonitor(rfidMonitorStyle()) {
    initComm();
    connectJsonComm(std::move(comm));
}

RfidMonitor::RfidMonitor(const std::string& descriptor) : AlertMonitor(rfidMonitorStyle()) {
    initComm();
    connectDescriptor(descriptor);
}

// Listening must end here and not only in the base destructor, because handleMessage uses members
// that are gone by then. The channel is fetched before listening ends so that the check can leave
// it out, and the managed connection is released last because the steps above still use the
// transport.
RfidMonitor::~RfidMonitor() {
    Debug::writeLine("Deallocating RfidMonitor");
    auto own = msgsFromPtr();
    endListening();
    if (!transceiverStillNeeded(mgmtComm(), own)) stopOwnTransport();
    releaseManagedComm();
}

// Leaves a callback that is already set in place.
void RfidMonitor::initComm() {
    resetCommonState();
    rfidReportListening_ = false;
    printerJobReporting_ = false;
    std::lock_guard lock(stateMutex_);
    partialReport_.clear();
}

void RfidMonitor::setCallbackForRfidReport(RfidReportCallback callback) {
    std::lock_guard lock(stateMutex_);
    rfidReportCallback_ = std::move(callback);
}

RfidMonitor::RfidReportCallback RfidMonitor::rfidReportCallback() const {
    std::lock_guard lock(stateMutex_);
    return rfidReportCallback_;
}

RfidMonitor::Report RfidMonitor::partialReport() const {
    std::lock_guard lock(stateMutex_);
    return partialReport_;
}

void RfidMonitor::setPartialReport(Report report) {
    std::lock_guard lock(stateMutex_);
    partialReport_ = std::move(report);
}

void RfidMonitor::SetRfidReportListening(bool on) {
    switchSubscription("{\"RFID\": true, \"Job\": true}", rfidReportListening_, on);
}

bool RfidMonitor::listeningWanted() const { return printerJobReporting_.load() || rfidReportListening_.load(); }

bool RfidMonitor::printRptToCheck(const Report& report) {
    const std::string* chain = member(report, "Chain");
    return chain && (*chain == "Single" || *chain == "Last");
}

bool RfidMonitor::isReportPartOfChain(const Report& report) {
    const std::string* chain = member(report, "Chain");
    return chain && *chain != "Single";
}

// For example, a report with "Data" "AB" and a new one with "Chain" "Last" and "Data" "CD" becomes
// "Last" with "ABCD". If either lacks "Data", only "Chain" changes.
void RfidMonitor::concatenateReports(Report& report, const Report& newReportData) {
    const std::string* newChain = member(newReportData, "Chain");
    if (!member(report, "Chain") || !newChain || *newChain == "Single") return;
    report["Chain"] = *newChain;
    const std::string* newData = member(newReportData, "Data");
    if (newData && member(report, "Data")) report["Data"] += *newData;
}

RfidMonitor::Report RfidMonitor::msgParser_RfidReport(const std::optional<std::string>& message) {
    return reportFromContent(message);
}

void RfidMonitor::dispose(bool) {
    if (!disposed()) setDisposed(true);
}

void RfidMonitor::handleMessage(const std::string& message, const std::string& command) {
    if (command != "Alert.Rfid_Report") return;
    Report report = msgParser_RfidReport(message);
    // A report without "Chain", such as the empty one from a message that is not JSON, also counts
    // as not complete and replaces the stored partial report.
    if (!isReportComplete(report)) {
        setPartialReport(std::move(report));
        return;
    }
    RfidReport record;
    record.setRawReport(report);
    RfidReportCallback callback;
    {
        std::lock_guard lock(stateMutex_);
        partialReport_.clear();
        callback = rfidReportCallback_;
    }
    // Runs on a copy after the lock is released, so the callback may itself call
    // setCallbackForRfidReport or partialReport without deadlocking on stateMutex_.
    if (callback) callback(record);
}

}  // namespace tarnkit
