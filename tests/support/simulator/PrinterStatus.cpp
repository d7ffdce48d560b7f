/*
 * Answers two commands on a PrinterSimulator from state kept here. The responders run on the
 * simulator's connection threads while apply() may run on another, so mutex_ guards the fault and
 * engine; the identity is const and needs no lock.
 */
#include "tests/support/simulator/PrinterStatus.h"

#include <nlohmann/json.hpp>

namespace tarnkit::test {

using Json = nlohmann::ordered_json;

PrinterStatus::PrinterStatus(std::map<std::string, std::string> identity, long fault, std::string engine)
    : identity_(std::move(identity)), fault_(fault), engine_(std::move(engine)) {}

void PrinterStatus::answerOn(PrinterSimulator& printer) {
    printer.on("Sys.Info", [this](const Request& request) {
        Json content = Json::object();
        for (const auto& [name, value] : identity_) content[name] = value;
        return std::vector{send(replyTo(request, "Sys.Info", content.dump()))};
    });
    printer.on("Sys.Status", [this](const Request& request) {
        return std::vector{send(replyTo(request, "Sys.Status", statusContent(request.content)))};
    });
}

void PrinterStatus::apply(const StatusChange& change) {
    std::lock_guard lock(mutex_);
    if (change.fault) fault_ = *change.fault;
    if (change.engine) engine_ = *change.engine;
}

std::string PrinterStatus::statusContent(const std::string& requestContent) const {
    // Empty Content becomes null and unparsable text a discarded value instead of an exception;
    // neither is an object, so both members are sent.
    const Json asked = Json::parse(requestContent.empty() ? "null" : requestContent, nullptr, false);
    const bool fault = asked.is_object() && asked.contains("FaultNum");
    const bool engine = asked.is_object() && asked.contains("Engine");
    Json content = Json::object();
    std::lock_guard lock(mutex_);
    // With only "Engine" asked for, fault is false and engine true, so this line adds nothing and
    // the next one does.
    if (fault || !engine) content["FaultNum"] = fault_;
    if (engine || !fault) content["Engine"] = engine_;
    return content.dump();
}

}  // namespace tarnkit::test
