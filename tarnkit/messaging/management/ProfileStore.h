#pragma once
// Reads and writes a printer's stored configurations: number 0 is the factory configuration,
// 1 to 8 the user configurations.
//
// Built over an open TcpComm (it makes its own JsonComm), over a JsonComm (shared with the
// caller), or from a descriptor, whose shared connection it takes from JsonCommController.
// dispose() gives that connection back, or disposes the transport; destruction only marks the
// object disposed, so an application that took a registry connection calls dispose() first.
// Every request blocks its caller for its whole timeout (3 s); failures are not reported
// beyond the log: a read leaves the caller's configuration as it was, a write returns false.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarnkit/connections/link/TcpComm.h"
#include "tarnkit/messaging/management/Config.h"
#include "tarnkit/messaging/transport/JsonComm.h"

namespace tarnkit {

class ProfileStore {
public:
    explicit ProfileStore(std::shared_ptr<TcpComm> tcpComm);
    explicit ProfileStore(std::shared_ptr<JsonComm> jsonComm);
    explicit ProfileStore(const std::string& commDescriptor);
    ~ProfileStore();
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    // Asks for configuration `number`; on a "Success" reply with a Content object, replaces
    // `config` with what it holds. Otherwise `config` keeps what it held (null stays null).
    void getConfigWithNumber(std::int32_t number, std::optional<Config>& config);
    // One configuration per number from cfgIndexFactory to cfgIndexMax; a read that fails
    // leaves a default configuration in its place.
    std::vector<Config> getAllConfig();
    // Writes the configuration; true exactly when the printer answers "Success". A configuration
    // with a writeProblem() is refused before anything is sent: false and one log line.
    bool setConfig(const Config& config);
    void dispose() { dispose(true); }
    // Once: with true, gives a registry connection back or disposes the transport.
    void dispose(bool flag);

    bool sdkManagedComm() const { return sdkManagedComm_; }
    void setSdkManagedComm(bool value) { sdkManagedComm_ = value; }
    bool disposed() const { return disposed_; }
    void setDisposed(bool value) { disposed_ = value; }
    std::int32_t cfgIndexFactory() const { return cfgIndexFactory_; }
    void setCfgIndexFactory(std::int32_t value) { cfgIndexFactory_ = value; }
    std::int32_t cfgIndexMax() const { return cfgIndexMax_; }
    void setCfgIndexMax(std::int32_t value) { cfgIndexMax_ = value; }
    // Command words of a read ("Cfg.Upload") and a write ("Cfg.Download"); an empty or absent
    // word makes the requests throw "InvalidArgument".
    const std::optional<std::string>& cmdRead() const { return cmdRead_; }
    void setCmdRead(std::optional<std::string> value) { cmdRead_ = std::move(value); }
    const std::optional<std::string>& cmdWrite() const { return cmdWrite_; }
    void setCmdWrite(std::optional<std::string> value) { cmdWrite_ = std::move(value); }
    // The link given to the TcpComm constructor; not owned, so null once its owner let it go.
    std::shared_ptr<TcpComm> ptrComm() const { return ptrComm_.lock(); }
    void setPtrComm(const std::shared_ptr<TcpComm>& value) { ptrComm_ = value; }
    std::shared_ptr<JsonComm> mgmtComm() const { return mgmtComm_; }
    void setMgmtComm(std::shared_ptr<JsonComm> value) { mgmtComm_ = std::move(value); }
    const std::optional<std::string>& managedDescriptor() const { return managedDescriptor_; }
    void setManagedDescriptor(std::optional<std::string> value) { managedDescriptor_ = std::move(value); }

private:
    std::optional<std::string> exchange(const std::string& frame);

    bool sdkManagedComm_ = false;
    bool disposed_ = false;
    std::int32_t cfgIndexFactory_ = 0;
    std::int32_t cfgIndexMax_ = 8;
    std::optional<std::string> cmdRead_ = std::string("Cfg.Upload");
    std::optional<std::string> cmdWrite_ = std::string("Cfg.Download");
    std::weak_ptr<TcpComm> ptrComm_;
    std::shared_ptr<JsonComm> mgmtComm_;
    std::optional<std::string> managedDescriptor_;
};

}  // namespace tarnkit
