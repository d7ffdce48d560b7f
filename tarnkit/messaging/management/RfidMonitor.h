#pragma once
// Watches a printer's RFID write reports ("Alert.Rfid_Report") and hands each complete report
// (a "Chain" of "Single" or "Last") to a callback on the monitor's listener thread.
//
//   auto monitor = std::make_shared<tarnkit::RfidMonitor>(std::string("192.168.1.20"));
//   monitor->setCallbackForRfidReport([](const tarnkit::RfidReport& report) { ... });
//   monitor->SetRfidReportListening(true);
//
// When the monitor goes, it ends its listener (no callback runs afterwards), stops the
// transport's transceiver only when no other listener or registry user remains on it, and gives
// a registry connection back.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tarnkit/messaging/alerts/AlertMonitor.h"
#include "tarnkit/messaging/management/RfidReport.h"

namespace tarnkit {

class RfidMonitor : public AlertMonitor {
public:
    using Report = std::map<std::string, std::string>;
    using RfidReportCallback = std::function<void(const RfidReport& report)>;

    // Over an open link (the monitor makes its own JsonComm), a caller's transport (shared), or
    // the registry's connection for the descriptor.
    explicit RfidMonitor(std::shared_ptr<TcpComm> link);
    explicit RfidMonitor(std::shared_ptr<JsonComm> comm);
    explicit RfidMonitor(const std::string& descriptor);
    ~RfidMonitor() override;

    // The starting values: listening flags off, no partial report, history of two.
    void initComm();

    void setCallbackForRfidReport(RfidReportCallback callback);
    // Subscribes with "Alert.Set" and Content {"RFID": true, "Job": true} (for on and off);
    // a "Success" reply sets the flag and starts or ends listening.
    void SetRfidReportListening(bool on);

    // Whether "Chain" is "Single" or "Last".
    static bool isReportComplete(const Report& report) { return printRptToCheck(report); }
    static bool printRptToCheck(const Report& report);
    // Whether there is a "Chain" other than "Single".
    static bool isReportPartOfChain(const Report& report);
    // When both have "Chain" and the new one's is not "Single": takes the new "Chain" and, when
    // both have "Data", appends the new "Data".
    static void concatenateReports(Report& report, const Report& newReportData);
    static void concatenateReportsInPartialReport(Report& report, const Report& newReportData) {
        concatenateReports(report, newReportData);
    }
    // The alert's "Content" members as texts, nested objects and arrays as JSON text.
    static Report msgParser_RfidReport(const std::optional<std::string>& message);

    // Marks the monitor disposed, once; nothing else.
    void dispose(bool flag);

    bool rfidReportListening() const { return rfidReportListening_.load(); }
    void setRfidReportListening(bool on) { rfidReportListening_ = on; }
    bool printerJobReporting() const { return printerJobReporting_.load(); }
    void setPrinterJobReporting(bool on) { printerJobReporting_ = on; }
    RfidReportCallback rfidReportCallback() const;
    void setRfidReportCallback(RfidReportCallback callback) { setCallbackForRfidReport(std::move(callback)); }
    // The members of the last report that was not complete.
    Report partialReport() const;
    void setPartialReport(Report report);

protected:
    bool listeningWanted() const override;
    void handleMessage(const std::string& message, const std::string& command) override;

private:
    std::atomic<bool> rfidReportListening_{false};
    std::atomic<bool> printerJobReporting_{false};
    mutable std::mutex stateMutex_;  // guards the callback and the partial report
    RfidReportCallback rfidReportCallback_;
    Report partialReport_;
};

}  // namespace tarnkit
