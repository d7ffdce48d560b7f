/*
 * Turns "Alert.SNY_Report" messages into SnyReport objects and hands them to one callback. Every
 * constructor resets the flags and then connects its kind of transport. Switching the subscription
 * sets the listening flag, which both keeps the listener wanted and lets handleMessage deliver.
 * The flags are atomic and the callback sits behind a mutex, since callers and the listener thread
 * use them at once.
 */
#include "tarnkit/messaging/management/SnyMonitor.h"

#include "tarnkit/messaging/management/MonitorTeardown.h"
#include "tarnkit/messaging/management/ReportContent.h"

namespace tarnkit {
namespace {

AlertMonitor::Style snyMonitorStyle() {
    AlertMonitor::Style style;
    style.enabledLine = "SNY Report Listener Enabled";
    style.disabledLine = "SNY Report Listener Disabled";
    style.entryLine = "==> SNY Report Listener Entry";
    style.exitLine = "==> SNY Report Listener Exit";
    style.pauseBeforeHistory = true;
    return style;
}

}  // namespace

SnyMonitor::SnyMonitor(std::shared_ptr<TcpComm> link) : AlertMonitor(snyMonitorStyle()) {
    initComm();
    connectTcpComm(std::move(link));
}

SnyMonitor::SnyMonitor(std::shared_ptr<JsonComm> comm) : AlertMonitor(snyMonitorStyle()) {
    initComm();
    connectJsonComm(std::move(comm));
}

SnyMonitor::SnyMonitor(const std::string& descriptor) : AlertMonitor(snyMonitorStyle()) {
    initComm();
    connectDescriptor(descriptor);
}

// The listener has to end here, while this class's handleMessage and listeningWanted still exist;
// in the base destructor the overrides are already gone.
SnyMonitor::~SnyMonitor() { cleanupResources(); }

void SnyMonitor::initComm() {
    resetCommonState();
    snyReportListening_ = false;
    printerJobReporting_ = false;
}

void SnyMonitor::setCallbackForSnyReport(SnyReportCallback callback) {
    std::lock_guard lock(stateMutex_);
    snyReportCallback_ = std::move(callback);
}

SnyMonitor::SnyReportCallback SnyMonitor::snyReportCallback() const {
    std::lock_guard lock(stateMutex_);
    return snyReportCallback_;
}

void SnyMonitor::SetSnyReportListening(bool on) {
    switchSubscription("{\"SNY\": true, \"Job\": true}", snyReportListening_, on);
}

bool SnyMonitor::listeningWanted() const { return printerJobReporting_.load() || snyReportListening_.load(); }

SnyMonitor::Report SnyMonitor::msgParser_SnyReport(const std::optional<std::string>& message) {
    return reportFromContent(message);
}

void SnyMonitor::cleanupResources() {
    auto own = msgsFromPtr();
    if (auto signal = listenerCTS(); signal && signal->isRunning()) signal->cancel();
    endListening();
    // Once torn down the monitor cannot listen again: a second call has nothing left to do.
    if (cleanedUp_.exchange(true)) return;
    // This runs once, and before the connection is released, while mgmtComm() still names the
    // transport to be checked.
    if (!transceiverStillNeeded(mgmtComm(), own)) stopOwnTransport();
    releaseManagedComm();
}

void SnyMonitor::handleMessage(const std::string& message, const std::string& command) {
    // The flag is tested for each message, so a report that arrives after switching off is
    // dropped.
    if (command != "Alert.SNY_Report" || !snyReportListening_.load()) return;
    SnyReport record;
    record.setRawReport(msgParser_SnyReport(message));
    // The callback is copied under the lock and called without it, so it may itself set another
    // callback without a deadlock.
    SnyReportCallback callback = snyReportCallback();
    if (callback) callback(record);
}

}  // namespace tarnkit
