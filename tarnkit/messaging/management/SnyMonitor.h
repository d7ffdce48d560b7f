#pragma once
// Watches a printer's barcode-verification reports ("Alert.SNY_Report") and hands each one to a
// callback on the monitor's listener thread while verification reports are switched on.
//
//   auto monitor = std::make_shared<tarnkit::SnyMonitor>(std::string("192.168.1.20"));
//   monitor->setCallbackForSnyReport([](const tarnkit::SnyReport& report) { ... });
//   monitor->SetSnyReportListening(true);
//
// cleanupResources() (run again by destruction) ends the listener and waits for it, so no
// callback runs once it returns; it stops the transport's transceiver only when no other
// listener or registry user remains on it, and gives a registry connection back once.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tarnkit/messaging/alerts/AlertMonitor.h"
#include "tarnkit/messaging/management/SnyReport.h"

namespace tarnkit {

class SnyMonitor : public AlertMonitor {
public:
    using Report = std::map<std::string, std::string>;
    using SnyReportCallback = std::function<void(const SnyReport& report)>;

    // Over an open link (the monitor makes its own JsonComm), a caller's transport (shared), or
    // the registry's connection for the descriptor.
    explicit SnyMonitor(std::shared_ptr<TcpComm> link);
    explicit SnyMonitor(std::shared_ptr<JsonComm> comm);
    explicit SnyMonitor(const std::string& descriptor);
    ~SnyMonitor() override;

    // The starting values: listening flags off, history of two.
    void initComm();

    void setCallbackForSnyReport(SnyReportCallback callback);
    // Subscribes with "Alert.Set" and Content {"SNY": true, "Job": true} (for on and off);
    // a "Success" reply sets the flag and starts or ends listening.
    void SetSnyReportListening(bool on);
    // The alert's "Content" members as texts, nested objects and arrays as JSON text.
    static Report msgParser_SnyReport(const std::optional<std::string>& message);
    // Ends listening for good and waits for the listener; cancels the application's stop
    // signal; stops the transceiver unless it is shared; gives a registry connection back once.
    void cleanupResources();

    bool snyReportListening() const { return snyReportListening_.load(); }
    void setSnyReportListening(bool on) { snyReportListening_ = on; }
    bool printerJobReporting() const { return printerJobReporting_.load(); }
    void setPrinterJobReporting(bool on) { printerJobReporting_ = on; }
    SnyReportCallback snyReportCallback() const;
    void setSnyReportCallback(SnyReportCallback callback) { setCallbackForSnyReport(std::move(callback)); }

protected:
    bool listeningWanted() const override;
    void handleMessage(const std::string& message, const std::string& command) override;

private:
    std::atomic<bool> snyReportListening_{false};
    std::atomic<bool> printerJobReporting_{false};
    std::atomic<bool> cleanedUp_{false};
    mutable std::mutex stateMutex_;  // guards the callback
    SnyReportCallback snyReportCallback_;
};

}  // namespace tarnkit
