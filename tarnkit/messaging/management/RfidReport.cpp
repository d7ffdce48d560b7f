/*
 * Answers questions about one report from its stored texts, parsing or comparing them anew on each
 * call.
 */
#include "tarnkit/messaging/management/RfidReport.h"

#include "tarnkit/messaging/management/ReportContent.h"
#include "tarnkit/support/Json.h"

namespace tarnkit {

bool RfidReport::failed() const {
    for (const auto& [name, text] : rawReport_) {
        auto value = parseJson(text);
        // Plain texts that are not JSON, and numbers such as "12", are passed over; only a nested
        // object can signal failure, for example {"Complete": false}. A null "Complete" counts as
        // true.
        if (!value || !value->is_object()) continue;
        auto complete = value->find("Complete");
        if (complete != value->end() && !reportTruth(*complete)) return true;
    }
    return false;
}

std::string RfidReport::data() const {
    auto found = rawReport_.find("Data");
    return found == rawReport_.end() ? std::string() : found->second;
}

// The comparison is exact, so "epc" gives UNKNOWN just as a missing "Field" does.
long RfidReport::dataType() const {
    auto found = rawReport_.find("Field");
    if (found == rawReport_.end()) return UNKNOWN;
    if (found->second == "EPC") return EPC;
    if (found->second == "USR") return USR;
    if (found->second == "TID") return TID;
    if (found->second == "ACS") return ACS;
    return UNKNOWN;
}

bool RfidReport::isWriteOperation() const {
    auto found = rawReport_.find("Operation");
    return found != rawReport_.end() && found->second == "Write";
}

}  // namespace tarnkit
