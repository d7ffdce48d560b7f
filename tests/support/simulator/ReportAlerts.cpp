/*
 * Judges and answers alert subscriptions, and builds report alerts. The check depends on the
 * request alone and keeps no state, so other responders can use it too; the alert builders only
 * return frame text, which the caller has to send.
 */
#include "tests/support/simulator/ReportAlerts.h"

#include <nlohmann/json.hpp>

namespace tarnkit::test {
namespace {

// Dumping a JSON string adds the quotes and escapes, so A"B becomes "A\"B"; text that is not valid
// UTF-8 makes dump() throw.
std::string quoted(const std::string& text) { return nlohmann::json(text).dump(); }

}  // namespace

bool acceptsSubscription(const Request& request) {
    auto content = nlohmann::json::parse(request.content.empty() ? "null" : request.content, nullptr, false);
    // An empty object is refused here; the loop alone would leave it accepted.
    bool known = content.is_object() && !content.empty();
    if (known) {
        // The type test comes first because get<bool>() throws on a value such as 1.
        for (const auto& [name, value] : content.items()) known = known && value.is_boolean() && value.get<bool>();
    }
    return known;
}

void answerAlertSubscriptions(PrinterSimulator& printer) {
    printer.on("Alert.Set", [](const Request& request) {
        return std::vector{send(replyTo(request, acceptsSubscription(request) ? "Success" : "Failure"))};
    });
}

std::vector<std::string> subscriptionContents(const PrinterSimulator& printer) {
    std::vector<std::string> contents;
    // Requests already removed with takeRequests() no longer appear here.
    for (const auto& request : printer.requests()) {
        if (request.command == "Alert.Set") contents.push_back(request.content);
    }
    return contents;
}

std::string rfidResultAlert(const std::string& chain, const std::string& data, bool complete) {
    return alertFrame("Alert.Rfid_Report", "{\"Chain\": " + quoted(chain) + ", \"Data\": " + quoted(data) +
                                               ", \"Field\": \"EPC\", \"Operation\": \"Write\", \"Result\": "
                                               "{\"Complete\": " + (complete ? "true" : "false") + "}}");
}

std::string snyBase64Alert(const std::string& failure, const std::string& base64, const std::string& grade,
                           const std::string& symbol) {
    return alertFrame("Alert.SNY_Report", "{\"Failure\": " + quoted(failure) + ", \"Base64\": " + quoted(base64) +
                                              ", \"Grade\": " + quoted(grade) + ", \"Symbol\": " + quoted(symbol) +
                                              "}");
}

}  // namespace tarnkit::test
