// Leaves a program with the library's objects alive and busy: monitors listening, transports
// reading, requests under way and a ping pending, then ends it in one of three ways:
//   exit_scenarios return|exit|exit-in-callback <printer host>
// "return" returns from main (objects in static storage go while the process exits, leaked ones
// never do), "exit" calls std::exit (locals stay alive too), "exit-in-callback" calls std::exit
// from a monitor's callback on its listener thread. A clean end is exit status 0 and nothing on
// standard error.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tarnkit/connections/link/TcpComm.h"
#include "tarnkit/connections/ping/PrinterUtil.h"
#include "tarnkit/messaging/alerts/PrinterMonitor.h"
#include "tarnkit/messaging/management/JsonMessenger.h"
#include "tarnkit/messaging/management/RfidMonitor.h"
#include "tarnkit/messaging/transport/JsonComm.h"
#include "tarnkit/messaging/transport/SettingsReadWrite.h"
#include "tarnkit/support/Clock.h"
#include "tarnkit/support/Log.h"

namespace {

std::atomic<int> alertsSeen{0};
std::atomic<bool> exitInCallback{false};

std::shared_ptr<tarnkit::PrinterMonitor> kept;  // destroyed while the process exits
std::shared_ptr<tarnkit::JsonComm> keptComm;
std::shared_ptr<tarnkit::PrinterUtil> keptPinger;

}  // namespace

// Never destroyed; a global, so the leak checker sees it held.
std::shared_ptr<tarnkit::RfidMonitor>* neverDestroyed = nullptr;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: exit_scenarios return|exit|exit-in-callback <printer host>\n");
        return 2;
    }
    const std::string scenario = argv[1];
    const std::string host = argv[2];
    // Registered before the library makes anything of its own, so it runs after everything that
    // exit destroys: the threads still running meanwhile meet whatever has gone.
    std::atexit([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
    // The library's lines stay off standard error, which is for faults only. They go to a buffer
    // on the heap that only the sink holds, so a sink destroyed while threads still write shows
    // as a use after free under AddressSanitizer.
    struct Lines {
        std::mutex mutex;
        std::string text;
    };
    tarnkit::log::setSink([lines = std::make_shared<Lines>()](std::string_view line) {
        std::lock_guard lock(lines->mutex);
        if (lines->text.size() > 65536) lines->text.clear();
        lines->text.append(line).push_back('\n');
    });
    // Requests wait out a tenth of their windows.
    tarnkit::Clock::setCurrent(std::make_shared<tarnkit::ScaledClock>(10.0));

    kept = std::make_shared<tarnkit::PrinterMonitor>(host);
    kept->SetDisplayStatusCallback([](const std::vector<std::string>&) {
        ++alertsSeen;
        if (exitInCallback.load()) std::exit(0);
    });
    kept->SetDisplayStatusListening(true);
    kept->SetAlertStatusListening(true);

    neverDestroyed = new std::shared_ptr<tarnkit::RfidMonitor>(std::make_shared<tarnkit::RfidMonitor>(host));
    (*neverDestroyed)->SetRfidReportListening(true);

    auto link = tarnkit::TcpComm::withIPAddress(host, 3007);
    link->open();
    keptComm = std::make_shared<tarnkit::JsonComm>(link, tarnkit::CommType::TCP_COMM);
    keptComm->start();

    keptPinger = std::make_shared<tarnkit::PrinterUtil>();
    keptPinger->pingWithIp("127.0.0.1", [](bool) {});

    // Requests under way on other threads while the program ends: a setting, a messenger's wait.
    auto settings = std::make_shared<tarnkit::SettingsReadWrite>(host);
    std::thread([settings] { settings->getValueForKey("Speed"); }).detach();
    auto messengerLink = tarnkit::TcpComm::withIPAddress(host, 3007);
    messengerLink->open();
    auto messenger = std::make_shared<tarnkit::JsonMessenger>(messengerLink, tarnkit::CommType::TCP_COMM, 10, false);
    std::thread([messenger] { messenger->sendMsgAndWaitForResponseWithCommand("Sys.Info", "{}", 5); }).detach();

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (alertsSeen.load() == 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (alertsSeen.load() == 0) {
        std::fprintf(stderr, "no alert arrived\n");
        return 1;
    }
    if (scenario == "exit") std::exit(0);
    if (scenario == "exit-in-callback") {
        exitInCallback = true;
        std::this_thread::sleep_for(std::chrono::seconds(10));
        std::fprintf(stderr, "the callback did not end the program\n");
        return 1;
    }
    return 0;
}
