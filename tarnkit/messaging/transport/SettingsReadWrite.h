#pragma once
// Reads and writes printer settings, and reads their properties, over a JSON transport.
//
// Built over an open TcpComm (it makes its own JsonComm), over a JsonComm (shared with the
// caller, and disposed when this object goes), or from a descriptor ("host" or "host:port"),
// whose shared connection it takes from JsonCommController and gives back when it goes.
// Every operation blocks for its request's whole timeout (3 s; 6 s for the "all" reads) and
// never throws: failures give empty results and log lines.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarnkit/connections/link/TcpComm.h"
#include "tarnkit/messaging/transport/JsonComm.h"
#include "tarnkit/messaging/transport/Setting.h"

namespace tarnkit {

// The command words of settings requests.
extern const char CMD_ITEM[];  // "Cfg.Item"
extern const char CMD_PROP[];  // "Cfg.Prop"

class SettingsReadWrite {
public:
    using Dictionary = std::map<std::string, std::string>;

    explicit SettingsReadWrite(std::shared_ptr<TcpComm> tcpComm);
    explicit SettingsReadWrite(std::shared_ptr<JsonComm> jsonComm);
    explicit SettingsReadWrite(const std::string& commDescriptor);
    ~SettingsReadWrite();
    SettingsReadWrite(const SettingsReadWrite&) = delete;
    SettingsReadWrite& operator=(const SettingsReadWrite&) = delete;

    // Sets managedDescriptor to "" and sdkManagedComm to false.
    void initComm();

    // Every value; {"Error": "No Response From Printer"} when nothing could be read.
    Dictionary getAllValues();
    // The value, or "".
    std::string getValueForKey(const std::string& key);
    // The values the printer sent (empty when nothing could be read).
    Dictionary getValuesForKeys(const std::vector<std::string>& keys);
    // True exactly when the printer answers "Success".
    bool setValue(const std::string& value, const std::string& key);
    bool setValues(const Dictionary& values);
    Setting getPropertiesForKey(const std::string& key);
    std::map<std::string, Setting> getPropertiesForKeys(const std::vector<std::string>& keys);
    std::map<std::string, Setting> getAllProperties();

    std::shared_ptr<TcpComm> ptrComm() const { return ptrComm_; }
    std::shared_ptr<JsonComm> mgmtComm() const { return mgmtComm_; }
    bool sdkManagedComm() const { return sdkManagedComm_; }
    const std::optional<std::string>& managedDescriptor() const { return managedDescriptor_; }

private:
    struct Exchange {
        std::string fromId;
        std::optional<std::string> reply;  // the frame that answers the request
    };
    // Frames the content, logs the frame (logText in its place when given), sends it and
    // picks the answering frame out of what arrived.
    Exchange request(const std::string& trackNo, const char* command, const std::string& content,
                     std::int32_t timeout, bool objectId, bool logFrame,
                     const std::optional<std::string>& logContent = std::nullopt);
    std::map<std::string, Setting> readPropertyObjects(const std::optional<std::string>& reply);

    std::shared_ptr<TcpComm> ptrComm_;
    std::shared_ptr<JsonComm> mgmtComm_;
    bool sdkManagedComm_ = false;
    std::optional<std::string> managedDescriptor_;
};

}  // namespace tarnkit
