#pragma once
// The members of an alert's "Content" as texts, for the RFID and verification reports.

#include <map>
#include <optional>
#include <string>

#include "tarnkit/support/Json.h"

namespace tarnkit {

// Texts as they stand, numbers as decimal text, true and false as "1" and "0", and nested
// objects and arrays as their compact JSON text (so a nested {"Complete": false} stays readable);
// null members are left out with a log line. A "Content" that is not an object is stored under
// "Content" as its text; a missing one, or a message that is not JSON, gives an empty report
// and a log line.
std::map<std::string, std::string> reportFromContent(const std::optional<std::string>& message);

// Truth of a report value: true/false as they are, a number when not 0, a text when (after
// white space, a sign and leading zeros) it starts with Y, y, T, t or a digit 1 to 9. Null,
// objects and arrays say nothing and count as true.
bool reportTruth(const Json& value);

}  // namespace tarnkit
