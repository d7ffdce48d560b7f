// The printer that configprobe and statuswatch are built for, as the simulator plays it: its
// identity, alert subscriptions answered with "Success", and after the display subscription
// (once its request window has passed) a fault, an engine state and the display lines.
#pragma once

#include "tests/support/simulator/PrinterSimulator.h"

#include <chrono>
#include <string>
#include <vector>

namespace samples::test {

inline const std::string StatusPrinterAddress = "127.0.0.112";

inline const std::vector<std::string>& statusAlerts()
{
    using tarnkit::test::alertFrame;
    static const std::vector<std::string> alerts = {
        alertFrame("Alert.Fault", R"({"FaultNum":2001})"),
        alertFrame("Alert.Engine", R"({"Engine":"Paused"})"),
        alertFrame("Alert.Display", R"({"Line1":"PAPER OUT","Line2":"Load labels"})"),
    };
    return alerts;
}

inline void scriptStatusPrinter(tarnkit::test::PrinterSimulator& printer)
{
    using namespace std::chrono_literals;
    using tarnkit::test::pause;
    using tarnkit::test::replyTo;
    using tarnkit::test::Request;
    using tarnkit::test::Step;
    printer.on("Sys.Info", [](const Request& request) {
        return std::vector<Step>{tarnkit::test::send(
            replyTo(request, "Sys.Info",
                    R"({"Model":"Demo 4","Serial Number":"DEMO-0112","Program Part":"FW-0042",)"
                    R"("Program Vers":"1.0.7","Head DPI":"300","RFID Install":"1","SNY2D Install":"0"})"))};
    });
    printer.on("Alert.Set", [](const Request& request) {
        std::vector<Step> steps{tarnkit::test::send(replyTo(request, "Success"))};
        if (request.content.find("Display") != std::string::npos) {
            steps.push_back(pause(4300ms));
            for (const std::string& alert : statusAlerts()) {
                steps.push_back(pause(700ms));
                steps.push_back(tarnkit::test::send(alert));
            }
        }
        return steps;
    });
}

}  // namespace samples::test
