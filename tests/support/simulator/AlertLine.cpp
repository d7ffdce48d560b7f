/*
 * Turns typed lines into alert frames and reads back what a frame changes in the printer's status.
 * alertFromLine trims the line, splits off its first word and passes the rest to the matching
 * alert builder; a line it refuses comes back with an empty `frame` and the reason in `error`.
 * statusChangeOf takes any frame, also one typed as raw JSON, and gives an empty change for what
 * it does not recognise.
 */
#include "tests/support/simulator/AlertLine.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "tests/support/simulator/AlertSchedule.h"

namespace tarnkit::test {
namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first);
}

std::optional<long> wholeNumber(const std::string& text) {
    long number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first character it cannot use, so comparing `end` refuses "12x";
    // "-3" passes, while "+3", an empty text and an overflow fail.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

}  // namespace

AlertLine alertFromLine(const std::string& line) {
    const std::string text = trimmed(line);
    if (text.starts_with('{')) {
        auto frame = nlohmann::json::parse(text, nullptr, false);
        if (frame.is_discarded() || !frame.is_object()) return {"", "not a JSON object"};
        return {text, ""};
    }
    const auto blank = text.find(' ');
    const std::string word = text.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : trimmed(text.substr(blank));
    // Tested before the word itself, so a lone word, known or not, gets the syntax as its answer.
    if (rest.empty()) return {"", "expected: display LINE1[|LINE2], fault N, engine STATE, rfid DATA, sny DATA or {...}"};
    if (word == "display") {
        const auto bar = rest.find('|');
        if (bar == std::string::npos) return {displayAlert(rest, std::nullopt), ""};
        // Only the first bar splits: "A|B|C" gives "A" and "B|C", and "A|" sends an empty second
        // line instead of none.
        return {displayAlert(rest.substr(0, bar), rest.substr(bar + 1)), ""};
    }
    if (word == "fault") {
        auto number = wholeNumber(rest);
        if (!number) return {"", "the fault number is not a whole number: " + rest};
        return {faultAlert(*number), ""};
    }
    if (word == "engine") return {engineAlert(rest), ""};
    if (word == "rfid") return {rfidReportAlert("Single", rest, "EPC", "Write"), ""};
    if (word == "sny") return {snyReportAlert("None", rest, "A (4.0)", "Code 128"), ""};
    return {"", "unknown alert '" + word + "'"};
}

StatusChange statusChangeOf(const std::string& frame) {
    StatusChange change;
    auto root = nlohmann::json::parse(frame, nullptr, false);
    if (!root.is_object() || !root.contains("Content") || !root["Content"].is_object()) return change;
    const auto& content = root["Content"];
    const auto command = root.find("Command");
    if (command == root.end() || !command->is_string()) return change;
    // A JSON integer is needed: 7 sets the fault, while 7.0 or "7" leaves the change empty.
    if (*command == "Alert.Fault" && content.contains("FaultNum") && content["FaultNum"].is_number_integer()) {
        change.fault = content["FaultNum"].get<long>();
    } else if (*command == "Alert.Engine" && content.contains("Engine") && content["Engine"].is_string()) {
        change.engine = content["Engine"].get<std::string>();
    }
    return change;
}

}  // namespace tarnkit::test
