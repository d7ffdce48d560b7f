#pragma once
// What a printer with RFID encoding and barcode verification says: its answer to "Alert.Set"
// subscriptions, and the report alerts in the forms the monitors must read.

#include <string>
#include <vector>

#include "tests/support/simulator/PrinterSimulator.h"

namespace tarnkit::test {

// Whether a printer accepts an "Alert.Set" request: its Content is an object whose every member
// is true (the kinds to report).
bool acceptsSubscription(const Request& request);
// Answers "Alert.Set" as a printer does: "Success" when it accepts the request, "Failure" otherwise.
void answerAlertSubscriptions(PrinterSimulator& printer);
// The Contents of the "Alert.Set" requests received so far, as compact JSON texts.
std::vector<std::string> subscriptionContents(const PrinterSimulator& printer);

// "Alert.Rfid_Report" whose write result sits in a nested object: {"Complete": <complete>}.
std::string rfidResultAlert(const std::string& chain, const std::string& data, bool complete);
// "Alert.SNY_Report" carrying the decoded data in Base64 instead of "Ascii".
std::string snyBase64Alert(const std::string& failure, const std::string& base64, const std::string& grade,
                           const std::string& symbol);

}  // namespace tarnkit::test
