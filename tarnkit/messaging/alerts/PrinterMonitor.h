#pragma once
// The printer's identity and state: three direct requests (fault, information record, engine
// state) on the caller's thread, and the display, fault and engine alerts delivered to callbacks
// on the monitor's listener thread.
//
//   auto monitor = std::make_shared<tarnkit::PrinterMonitor>(std::string("192.168.1.20"));
//   monitor->SetDisplayStatusCallback([](const std::vector<std::string>& lines) { ... });
//   monitor->SetDisplayStatusListening(true);
//
// Every property may be read from any thread; getters return copies.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tarnkit/messaging/alerts/AlertMonitor.h"
#include "tarnkit/messaging/alerts/PrinterInfo.h"

namespace tarnkit {

class PrinterMonitor : public AlertMonitor {
public:
    using EngineCallback = std::function<void(const std::string& content)>;
    using DisplayCallback = std::function<void(const std::vector<std::string>& lines)>;
    using AlertCallback = std::function<void(const std::vector<std::string>& content)>;
    using FaultTable = std::map<long, std::string>;

    // Over an open link: the monitor makes its own JsonComm (and stops its transceiver when it
    // goes).
    explicit PrinterMonitor(std::shared_ptr<TcpComm> link);
    // Over a caller's transport, shared.
    explicit PrinterMonitor(std::shared_ptr<JsonComm> comm);
    // Over the registry's connection for the descriptor (the printer's host); given back when
    // the monitor goes.
    explicit PrinterMonitor(const std::string& descriptor);
    ~PrinterMonitor() override;

    // The starting values: fault table, listening flags and texts.
    void initComm();

    // The members of a reply's "Content" that are texts or numbers, as texts.
    PrinterInfo::Dictionary msgParser_PrinterInfo(const std::optional<std::string>& reply);
    // {fault number, fault text}: "" and "" when the reply has no "FaultNum".
    std::vector<std::string> getFaultStatus();
    std::shared_ptr<PrinterInfo> getPrinterInfo();
    std::string getEngineStatus();

    void SetEngineStatusCallback(EngineCallback callback);
    void SetDisplayStatusCallback(DisplayCallback callback);
    void SetAlertStatusCallback(AlertCallback callback);
    void setEngineStatusCallback(EngineCallback callback) { SetEngineStatusCallback(std::move(callback)); }
    void setDisplayStatusCallback(DisplayCallback callback) { SetDisplayStatusCallback(std::move(callback)); }
    void setAlertStatusCallback(AlertCallback callback) { SetAlertStatusCallback(std::move(callback)); }
    EngineCallback engineStatusCallback() const;
    DisplayCallback displayStatusCallback() const;
    AlertCallback alertStatusCallback() const;

    // Subscription switches ("Alert.Set" with the kind's Content, the same for on and off).
    void SetEngineStatusListening(bool on);
    void SetDisplayStatusListening(bool on);
    void SetAlertStatusListening(bool on);

    // Dispatch of one alert by its command.
    void processMessage(const std::string& message, const std::string& command);
    void handleDisplayAlert(const std::string& message);
    void handleFaultAlert(const std::string& message);
    void handleEngineAlert(const std::string& message);

    bool engineStatusListening() const { return engineStatusListening_.load(); }
    void setEngineStatusListening(bool on) { engineStatusListening_ = on; }
    bool displayStatusListening() const { return displayStatusListening_.load(); }
    void setDisplayStatusListening(bool on) { displayStatusListening_ = on; }
    bool alertStatusListening() const { return alertStatusListening_.load(); }
    void setAlertStatusListening(bool on) { alertStatusListening_ = on; }
    // The last display lines ("Line1", "Line2"); null entries before the first display alert.
    std::vector<std::optional<std::string>> displayText() const;
    void setDisplayText(std::vector<std::optional<std::string>> lines);
    // The last fault alert's "Content" text; a null entry before the first fault alert.
    std::vector<std::optional<std::string>> alertText() const;
    void setAlertText(std::vector<std::optional<std::string>> text);
    FaultTable alertLUT() const;
    void setAlertLUT(FaultTable table);

protected:
    bool listeningWanted() const override;
    void handleMessage(const std::string& message, const std::string& command) override;

private:
    std::optional<std::string> request(const std::string& command,
                                       const std::optional<std::string>& content);

    std::atomic<bool> engineStatusListening_{false};
    std::atomic<bool> displayStatusListening_{false};
    std::atomic<bool> alertStatusListening_{false};

    mutable std::mutex stateMutex_;  // guards the callbacks, texts and table
    EngineCallback engineStatusCallback_;
    DisplayCallback displayStatusCallback_;
    AlertCallback alertStatusCallback_;
    std::vector<std::optional<std::string>> displayText_;
    std::vector<std::optional<std::string>> alertText_;
    FaultTable alertLUT_;
};

}  // namespace tarnkit
