// sample-demo-printer: the two printers the console samples talk to, simulated on loopback:
// 127.0.0.112 (configprobe, statuswatch) answers settings, identity and alert subscriptions and,
// once it has printed a job on its print port, reports a fault, the engine state and the display;
// 127.0.0.113 (rawsend) takes raw print jobs. Runs until SIGINT or SIGTERM. What happens is
// logged on standard error as it happens; at the end, standard output shows for each printer
// what it received, as readable text, and what it sent on its own.
#include "tests/support/simulator/PrinterSimulator.h"
#include "tests/support/simulator/ReadableText.h"

#include <chrono>
#include <csignal>
#include <deque>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tarnkit::test;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

volatile std::sig_atomic_t Interrupted = 0;
void onSignal(int) { Interrupted = 1; }

// After a print job: the printer has run out of labels.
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
    printer.on("Alert.Set", [](const Request& request) {
        std::cerr << "127.0.0.112: alert subscription " << request.content << std::endl;
        return std::vector<Step>{send(replyTo(request, "Success"))};
    });
}

// One simulated printer as the demo watches it.
struct Watched {
    Watched(PrinterSimulator& p, bool reports) : printer(p), reportsAfterPrinting(reports) {}

    PrinterSimulator& printer;
    bool reportsAfterPrinting;
    std::size_t jobBytes = 0;
    std::deque<std::pair<SteadyClock::time_point, std::string>> reports;  // still to send
    std::vector<std::string> sent;
};

// Logs new print jobs; after one, the printer reports its alerts 0.7 s apart.
void watch(Watched& w)
{
    const auto now = SteadyClock::now();
    const std::size_t received = w.printer.receivedOn(w.printer.rawPort()).size();
    if (received > w.jobBytes) {
        std::cerr << w.printer.address() << ": print job, " << received - w.jobBytes << " bytes" << std::endl;
        w.jobBytes = received;
        if (w.reportsAfterPrinting && w.reports.empty() && w.sent.empty()) {
            auto at = now;
            for (const std::string& alert : Alerts) w.reports.emplace_back(at += 700ms, alert);
        }
    }
    while (!w.reports.empty() && w.reports.front().first <= now) {
        w.printer.push(w.reports.front().second);
        w.sent.push_back(w.reports.front().second);
        std::cerr << w.printer.address() << ": sent " << w.reports.front().second << std::endl;
        w.reports.pop_front();
        if (w.reports.empty()) std::cerr << w.printer.address() << ": all alerts sent" << std::endl;
    }
}

void showReceived(const Watched& w)
{
    const PrinterSimulator& printer = w.printer;
    std::cout << "printer " << printer.address() << "\n";
    const std::vector<Request> requests = printer.requests();
    std::cout << "  management port " << printer.managementPort() << ": " << requests.size() << " requests\n";
    for (const Request& request : requests) std::cout << readableText(request.text);
    const std::string job = printer.receivedOn(printer.rawPort());
    std::cout << "  print port " << printer.rawPort() << ": " << job.size() << " bytes\n" << readableText(job);
    if (!w.sent.empty()) {
        std::cout << "  sent on its own\n";
        for (const std::string& frame : w.sent) std::cout << readableText(frame);
    }
    std::cout << "\n";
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
        std::cerr << "printers listening on 127.0.0.112 and 127.0.0.113 (ports 3007 and 9100)" << std::endl;

        Watched status(statusPrinter, true);
        Watched raw(rawPrinter, false);
        const auto end = SteadyClock::now() + options.lifetime;
        while (!Interrupted && SteadyClock::now() < end) {
            std::this_thread::sleep_for(100ms);
            watch(status);
            watch(raw);
        }
        showReceived(status);
        showReceived(raw);
    } catch (const std::exception& e) {
        std::cerr << "sample-demo-printer: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
