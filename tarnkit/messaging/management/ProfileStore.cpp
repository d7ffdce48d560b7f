/*
 * Turns reads and writes of numbered configurations into request frames and blocking exchanges
 * over one JsonComm. Each frame goes through exchange, and its reply counts only when KeyScanner
 * finds success in it. Which constructor ran decides whether dispose(true) later gives the
 * transport back to the registry or disposes it.
 */
#include "tarnkit/messaging/management/ProfileStore.h"

#include "tarnkit/messaging/core/Debug.h"
#include "tarnkit/messaging/transport/JsonCommController.h"
#include "tarnkit/messaging/core/JsonStringBuilder.h"
#include "tarnkit/messaging/core/KeyScanner.h"
#include "tarnkit/support/Numbers.h"

namespace tarnkit {
namespace {

constexpr std::int32_t kTimeout = 3000;

}  // namespace

// ptrComm_ is declared before mgmtComm_, so it takes its weak reference before tcpComm is moved
// from; with the two members swapped it would start out empty.
ProfileStore::ProfileStore(std::shared_ptr<TcpComm> tcpComm)
    : ptrComm_(tcpComm), mgmtComm_(std::make_shared<JsonComm>(std::move(tcpComm), CommType::TCP_COMM)) {}

ProfileStore::ProfileStore(std::shared_ptr<JsonComm> jsonComm) : mgmtComm_(std::move(jsonComm)) {}

ProfileStore::ProfileStore(const std::string& commDescriptor)
    : sdkManagedComm_(true),
      mgmtComm_(JsonCommController::sharedInstance()->createMgmtCommWithCommDescriptor(commDescriptor)),
      managedDescriptor_(commDescriptor) {}

ProfileStore::~ProfileStore() { dispose(false); }

std::optional<std::string> ProfileStore::exchange(const std::string& frame) {
    if (!mgmtComm_) return std::string();
    return mgmtComm_->sendAndWaitForResponse(frame, kTimeout);
}

void ProfileStore::getConfigWithNumber(std::int32_t number, std::optional<Config>& config) {
    std::string frame = JsonStringBuilder::createMsgFrameWithFromId(
        JsonStringBuilder::getRandomIdJson(), std::string("Get"), cmdRead_,
        "{\"Number\": " + formatInt(number) + "}", std::string());
    Debug::writeLine("To Ptr: \n" + frame);
    auto reply = exchange(frame);
    Debug::writeLine("From Ptr: \n" + reply.value_or("(null)"));
    if (!KeyScanner::isCommandSuccessInJson(reply)) return;
    std::string content = KeyScanner::getKeyValue("Content", reply);
    if (!content.empty()) config = Config(content);
}

std::vector<Config> ProfileStore::getAllConfig() {
    std::vector<Config> configs;
    // With the defaults 0 and 8 this makes nine requests in turn, so at 3 s each a full read can
    // block for about 27 s. Number n ends up at index n - cfgIndexFactory_.
    for (long n = cfgIndexFactory_; n <= cfgIndexMax_; ++n) {
        // Starting from a value instead of null keeps the dereference below valid when the read
        // fails.
        std::optional<Config> config = Config();
        getConfigWithNumber(static_cast<std::int32_t>(n), config);
        configs.push_back(*config);
    }
    return configs;
}

bool ProfileStore::setConfig(const Config& config) {
    if (auto problem = config.writeProblem()) {
        Debug::writeLine("setConfig: " + *problem + " Nothing was sent.");
        return false;
    }
    std::string frame = JsonStringBuilder::createMsgFrameWithFromId(
        JsonStringBuilder::getRandomIdJson(), std::string("Set"), cmdWrite_, config.toString(), std::string());
    return KeyScanner::isCommandSuccessInJson(exchange(frame));
}

// The first call settles it: after dispose(false), a later dispose(true) returns at once and
// releases nothing. With a JsonComm passed in by the caller, true disposes that shared transport.
void ProfileStore::dispose(bool flag) {
    if (disposed_) return;
    Debug::writeLine(std::string(" ==> Disposing: ") + (flag ? "1" : "0") + " for ProfileStore");
    if (flag) {
        Debug::writeLine("~Disposing object ProfileStore");
        if (sdkManagedComm_) {
            JsonCommController::sharedInstance()->releaseMgmtCommWithCommDescriptor(managedDescriptor_.value_or(""), mgmtComm_);
        } else if (mgmtComm_) {
            mgmtComm_->dispose();
        }
    }
    disposed_ = true;
}

}  // namespace tarnkit
