// quorvi-config-printer: the printer simulator with stored configurations, for the Python tests.
//
//   quorvi-config-printer
//
// Picks a free loopback address, prints "listening on <address>" and serves until its standard
// input closes (the test ends) or two minutes pass. "Cfg.Upload" with {"Number": n} answers
// "Success" with configuration n, or "Failure" when none is stored; "Cfg.Download" stores the
// Content object under its "Number" (0 to 8) and answers "Success", else "Failure". It starts
// with the factory configuration 0 and the user configuration 2 stored.

#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/support/simulator/PrinterSimulator.h"

using Json = nlohmann::ordered_json;
using namespace tarnkit::test;

int main() {
    PrinterSimulator::Options options;
    options.lifetime = std::chrono::seconds(120);
    PrinterSimulator printer(options);

    std::mutex mutex;
    std::map<long, Json> stored;
    stored[0] = Json::parse(R"({"Model": "LX-200", "Program Part": "PP-0100", "Number": 0, "Name": "Factory",
                                "Data": {"Darkness": 10, "Speed": "4 ips", "Lines": [1, 2]}})");
    stored[2] = Json::parse(R"({"Model": "LX-200", "Program Part": "PP-0100", "Number": 2, "Name": "Ship",
                                "Data": {"Darkness": 12}})");

    auto number = [](const Json& content) -> long {
        if (!content.is_object()) return -1;
        auto it = content.find("Number");
        if (it == content.end() || !it->is_number_integer()) return -1;
        long n = it->get<long>();
        return n >= 0 && n <= 8 ? n : -1;
    };
    printer.on("Cfg.Upload", [&](const Request& r) {
        Json content = Json::parse(r.content, nullptr, false);
        std::lock_guard<std::mutex> lock(mutex);
        auto it = stored.find(number(content));
        if (it == stored.end()) return std::vector<Step>{send(replyTo(r, "Failure"))};
        return std::vector<Step>{send(replyTo(r, "Success", it->second.dump()))};
    });
    printer.on("Cfg.Download", [&](const Request& r) {
        Json content = Json::parse(r.content, nullptr, false);
        long n = number(content);
        if (n < 0) return std::vector<Step>{send(replyTo(r, "Failure"))};
        std::lock_guard<std::mutex> lock(mutex);
        stored[n] = content;
        return std::vector<Step>{send(replyTo(r, "Success"))};
    });

    std::cout << "listening on " << printer.address() << std::endl;
    std::thread([] {
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        std::_Exit(0);
    }).detach();
    std::this_thread::sleep_for(options.lifetime);
    return 0;
}
