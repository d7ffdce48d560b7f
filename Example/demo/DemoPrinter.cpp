// sample-demo-printer: the two printers the console samples talk to, simulated on loopback:
// 127.0.0.112 (configprobe, statuswatch) answers settings, identity and alert subscriptions and
// then reports a fault, the engine state and the display; 127.0.0.113 (rawsend) takes raw print
// jobs. Prints everything the printers receive and send on their own, until SIGINT or SIGTERM.
#include "tests/support/simulator/PrinterSimulator.h"

#include <chrono>
#include <csignal>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tarnkit::test;
using namespace std::chrono_literals;

volatile std::sig_atomic_t Interrupted = 0;
void onSignal(int) { Interrupted = 1; }

const std::vector<std::string> Alerts = {
    alertFrame("Alert.Fault", R"({"FaultNum":2001})"),
    alertFrame("Alert.Engine", R"({"Engine":"Paused"})"),
    alertFrame("Alert.Display", R"({"Line1":"PAPER OUT","Line2":"Load labels"})"),
};

void scriptStatusPrinter(PrinterSimulator& printer)
{
    printer.enableSettingsPrinter({{"Speed", "4"}, {"Label.Sensor", "gap"}, {"Darkness", "10"}});
    printer.on("Sys.Info", [](const Request& request) {
        return std::vector<Step>{send(replyTo(request, "Sys.Info",
                                              R"({"Model":"Demo 4","Serial Number":"DEMO-0112",)"
                                              R"("Program Part":"FW-0042","Program Vers":"1.0.7",)"
                                              R"("Head DPI":"300","RFID Install":"1","SNY2D Install":"0"})"))};
    });
    // The display subscription comes last: some time after it, the printer reports.
    printer.on("Alert.Set", [](const Request& request) {
        std::vector<Step> steps{send(replyTo(request, "Success"))};
        if (request.content.find("Display") != std::string::npos) {
            steps.push_back(pause(4300ms));  // after the subscription's request window
            for (const std::string& alert : Alerts) {
                steps.push_back(pause(700ms));
                steps.push_back(send(alert));
            }
        }
        return steps;
    });
}

struct Shown {
    std::size_t requests = 0;
    std::size_t rawBytes = 0;
};

void showNews(const PrinterSimulator& printer, Shown& shown)
{
    const std::vector<Request> requests = printer.requests();
    for (; shown.requests < requests.size(); ++shown.requests) {
        std::cout << "[printer " << printer.address() << ":" << printer.managementPort() << "] received\n"
                  << requests[shown.requests].text << "\n";
        if (requests[shown.requests].command == "Alert.Set" &&
            requests[shown.requests].content.find("Display") != std::string::npos) {
            for (const std::string& alert : Alerts)
                std::cout << "[printer " << printer.address() << "] will report " << alert << "\n";
        }
    }
    const std::string raw = printer.receivedOn(printer.rawPort());
    if (raw.size() > shown.rawBytes) {
        std::cout << "[printer " << printer.address() << ":" << printer.rawPort() << "] received "
                  << raw.size() - shown.rawBytes << " bytes\n"
                  << raw.substr(shown.rawBytes) << "\n";
        shown.rawBytes = raw.size();
    }
    std::cout.flush();
}

}  // namespace

int main()
{
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    try {
        PrinterSimulator::Options options;
        options.lifetime = std::chrono::seconds(600);
        options.address = "127.0.0.112";
        PrinterSimulator statusPrinter(options);
        options.address = "127.0.0.113";
        PrinterSimulator rawPrinter(options);
        scriptStatusPrinter(statusPrinter);
        std::cout << "printers listening on 127.0.0.112 and 127.0.0.113 (ports 3007 and 9100)" << std::endl;

        Shown statusShown, rawShown;
        const auto end = std::chrono::steady_clock::now() + options.lifetime;
        while (!Interrupted && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(100ms);
            showNews(statusPrinter, statusShown);
            showNews(rawPrinter, rawShown);
        }
    } catch (const std::exception& e) {
        std::cerr << "sample-demo-printer: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
