#pragma once
// The alerts a person types to the printer simulator program, one per line:
//
//   display LINE1[|LINE2]   "Alert.Display" with "Line1" (and "Line2")
//   fault N                 "Alert.Fault" with "FaultNum" N
//   engine STATE            "Alert.Engine" with "Engine" STATE
//   rfid DATA               "Alert.Rfid_Report": a single EPC write of DATA
//   sny DATA                "Alert.SNY_Report": DATA read back from a passing Code 128 symbol
//   {...}                   any JSON object, sent as it stands

#include <optional>
#include <string>

namespace tarnkit::test {

struct AlertLine {
    std::string frame;  // the unsolicited frame to send; "" when the line is not an alert
    std::string error;  // why not
};

AlertLine alertFromLine(const std::string& line);

// What an alert frame changes in the printer's status: the fault number of "Alert.Fault", the
// engine state of "Alert.Engine".
struct StatusChange {
    std::optional<long> fault;
    std::optional<std::string> engine;
};

StatusChange statusChangeOf(const std::string& frame);

}  // namespace tarnkit::test
