// tarnkit-printer-sim: a scripted printer on a loopback address, for demos and manual tests.
//
//   tarnkit-printer-sim [--address 127.0.0.N] [--port 3007] [--raw-port 9100]
//                       [--lifetime SECONDS] [--setting NAME=VALUE]... [--property NAME=JSON]...
//
// Answers settings requests from its tables, prints every request it receives and, as readable
// text, what arrives on the print port; stops after its lifetime (default 600 s) or on
// SIGINT/SIGTERM.

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "tests/support/simulator/PrinterSimulator.h"
#include "tests/support/simulator/ReadableText.h"

namespace {

volatile std::sig_atomic_t interrupted = 0;

void onSignal(int) { interrupted = 1; }

bool splitPair(const std::string& text, std::string& name, std::string& value) {
    auto at = text.find('=');
    if (at == std::string::npos) return false;
    name = text.substr(0, at);
    value = text.substr(at + 1);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tarnkit::test;
    PrinterSimulator::Options options;
    options.lifetime = std::chrono::seconds(600);
    std::map<std::string, std::string> values;
    std::map<std::string, std::string> properties;
    // Every option is a name followed by its value.
    for (int i = 1; i < argc; i += 2) {
        std::string arg = argv[i];
        std::string next = i + 1 < argc ? argv[i + 1] : "";
        std::string name, value;
        if (arg == "--address" && i + 1 < argc) {
            options.address = next;
        } else if (arg == "--port" && i + 1 < argc) {
            options.managementPort = static_cast<std::uint16_t>(std::atoi(next.c_str()));
        } else if (arg == "--raw-port" && i + 1 < argc) {
            options.rawPort = static_cast<std::uint16_t>(std::atoi(next.c_str()));
        } else if (arg == "--lifetime" && i + 1 < argc) {
            options.lifetime = std::chrono::seconds(std::atoi(next.c_str()));
        } else if (arg == "--setting" && i + 1 < argc && splitPair(next, name, value)) {
            values[name] = value;
        } else if (arg == "--property" && i + 1 < argc && splitPair(next, name, value)) {
            properties[name] = value;
        } else {
            std::cerr << "usage: tarnkit-printer-sim [--address 127.0.0.N] [--port P] [--raw-port P]"
                         " [--lifetime S] [--setting NAME=VALUE]... [--property NAME=JSON]...\n";
            return 2;
        }
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    try {
        PrinterSimulator printer(options);
        printer.enableSettingsPrinter(values, properties);
        std::cout << "listening on " << options.address << " ports " << options.managementPort
                  << " and " << options.rawPort << std::endl;
        std::size_t shown = 0;
        std::size_t printed = 0;
        auto end = std::chrono::steady_clock::now() + options.lifetime;
        while (!interrupted && std::chrono::steady_clock::now() < end) {
            printer.waitForRequests(shown + 1, std::chrono::milliseconds(200));
            auto requests = printer.requests();
            for (; shown < requests.size(); ++shown) std::cout << requests[shown].text << std::endl;
            const std::string job = printer.receivedOn(printer.rawPort());
            if (job.size() > printed) {
                std::cout << "print port " << printer.rawPort() << ": " << job.size() - printed << " bytes\n"
                          << readableText(std::string_view(job).substr(printed)) << std::flush;
                printed = job.size();
            }
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
