// tarnkit-printer-sim: a label printer on a loopback address, for trying the library, its examples
// and the console samples without a printer.
//
//   tarnkit-printer-sim [--address 127.X.Y.Z] [--port P] [--raw-port P] [--lifetime S]
//                       [--wait-for-address S] [--setting NAME=VALUE]... [--property NAME=JSON]...
//                       [--info NAME=VALUE]... [--fault N] [--engine STATE]
//                       [--alert ALERT]... [--every S | --after-print S]
//
// Answers settings ("Cfg.Item", "Cfg.Prop"), stored configurations ("Cfg.Upload",
// "Cfg.Download"), identity ("Sys.Info"), status ("Sys.Status") and alert subscriptions
// ("Alert.Set"); sends alerts to the connections that subscribed: those typed on its standard
// input (one per line, see AlertLine.h) at once, and the --alert list one every S seconds, over
// and over (--every), once after each print job (--after-print; a job is what a connection to the
// raw port sends, and bytes after a second without any start another), or else once from the
// start (one a second). Prints what it receives and sends on standard output; stops after its
// lifetime (600 s by default) or on SIGINT/SIGTERM. Each subscriber is sent its alerts by a
// writer of its own: one that takes nothing for half a second while an alert waits for it (it does
// not read), or that has 16 MB of alerts waiting, is dropped, as a printer drops a dead client,
// and the others go on meanwhile.

#include <malloc.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/support/simulator/AlertLine.h"
#include "tests/support/simulator/PrinterSimulator.h"
#include "tests/support/simulator/PrinterStatus.h"
#include "tests/support/simulator/ReadableText.h"
#include "tests/support/simulator/ReportAlerts.h"

namespace {

using namespace tarnkit::test;
using SteadyClock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

const char* const Usage =
    "usage: tarnkit-printer-sim [--address 127.X.Y.Z] [--port P] [--raw-port P] [--lifetime S]\n"
    "                           [--wait-for-address S] [--setting NAME=VALUE]... [--property NAME=JSON]...\n"
    "                           [--info NAME=VALUE]... [--fault N] [--engine STATE]\n"
    "                           [--alert ALERT]... [--every S | --after-print S]\n"
    "--address: any address in 127.0.0.0/8 (without it, a free one from 127.100.0.0 on)\n"
    "--port, --raw-port: the management and raw print ports, 3007 and 9100 unless given; not the same\n"
    "S: seconds; whole ones for --lifetime (600 unless given) and --wait-for-address,\n"
    "   0.001 to 3600 for --every and --after-print\n"
    "ALERT (also one per line on standard input): display LINE1[|LINE2], fault N, engine STATE,\n"
    "rfid DATA, sny DATA, or a JSON object sent as it stands\n";

// The longest a subscriber may take nothing while an alert waits for it before it is dropped.
constexpr Milliseconds SubscriberPatience{500};
// A subscriber that has this many bytes of alerts waiting when another comes (it takes them more
// slowly than they come) is dropped.
constexpr std::size_t MaxWaitingAlertBytes = std::size_t{16} << 20;

volatile std::sig_atomic_t Interrupted = 0;
void onSignal(int) { Interrupted = 1; }

struct Settings {
    PrinterSimulator::Options printer;
    std::chrono::seconds addressWait{0};
    std::map<std::string, std::string> values{{"Speed", "4"}, {"Label.Sensor", "gap"}, {"Darkness", "10"}};
    std::map<std::string, std::string> properties;
    std::map<std::string, std::string> identity{
        {"Model", "Demo 4"},       {"Serial Number", "DEMO-0112"}, {"Program Part", "FW-0042"},
        {"Program Vers", "1.0.7"}, {"Head DPI", "300"},            {"RFID Install", "1"},
        {"SNY2D Install", "0"}};
    long fault = 0;
    std::string engine = "Idle";
    std::vector<std::string> alerts;
    Milliseconds gap{1000};
    bool afterPrint = false;
    bool repeat = false;
};

template <typename Number>
bool readNumber(const std::string& text, Number& number) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

bool readPair(const std::string& text, std::map<std::string, std::string>& into) {
    const auto at = text.find('=');
    if (at == std::string::npos || at == 0) return false;
    into[text.substr(0, at)] = text.substr(at + 1);
    return true;
}

bool readsAsObject(const std::string& json) {
    return nlohmann::json::parse(json, nullptr, false).is_object();
}

// Seconds from 0.001 to 3600, to the millisecond below: a shorter period could not be kept.
bool readSeconds(const std::string& text, Milliseconds& gap) {
    double seconds = 0;
    if (!readNumber(text, seconds) || !(seconds >= 0.001 && seconds <= 3600)) return false;
    gap = Milliseconds(static_cast<long>(seconds * 1000));
    return gap.count() > 0;
}

// False, with the reason on standard error, when an option is wrong.
bool readOptions(const std::vector<std::string>& args, Settings& s) {
    static const std::set<std::string> known = {
        "--address", "--port",  "--raw-port", "--lifetime", "--wait-for-address", "--setting", "--property",
        "--info",    "--fault", "--engine",   "--alert",    "--every",            "--after-print"};
    s.printer.lifetime = std::chrono::seconds(600);
    s.printer.recordLimit = std::size_t{1} << 20;  // at most this much for a pass to print; more waits
    for (std::size_t i = 0; i < args.size(); i += 2) {
        const std::string& option = args[i];
        if (!known.contains(option)) {
            std::cerr << "unknown option " << option << "\n";
            return false;
        }
        if (i + 1 == args.size()) {
            std::cerr << "every option takes a value: " << option << "\n";
            return false;
        }
        const std::string& value = args[i + 1];
        int seconds = 0;
        bool ok = true;
        if (option == "--address") {
            s.printer.address = value;
            if (!isLoopbackAddress(value)) {
                std::cerr << "wrong value for --address: " << value << " (not a 127.0.0.0/8 address)\n";
                return false;
            }
        } else if (option == "--port") {
            ok = readNumber(value, s.printer.managementPort) && s.printer.managementPort != 0;
        } else if (option == "--raw-port") {
            ok = readNumber(value, s.printer.rawPort) && s.printer.rawPort != 0;
        } else if (option == "--lifetime" || option == "--wait-for-address") {
            ok = readNumber(value, seconds) && seconds >= 0;
            (option == "--lifetime" ? s.printer.lifetime : s.addressWait) = std::chrono::seconds(seconds);
        } else if (option == "--setting") {
            ok = readPair(value, s.values);
        } else if (option == "--property") {
            ok = readPair(value, s.properties) && readsAsObject(value.substr(value.find('=') + 1));
        } else if (option == "--info") {
            ok = readPair(value, s.identity);
        } else if (option == "--fault") {
            ok = readNumber(value, s.fault);
        } else if (option == "--engine") {
            s.engine = value;
        } else if (option == "--alert") {
            AlertLine alert = alertFromLine(value);
            if (alert.frame.empty()) {
                std::cerr << "--alert " << value << ": " << alert.error << "\n";
                return false;
            }
            s.alerts.push_back(alert.frame);
        } else {  // --every or --after-print
            ok = readSeconds(value, s.gap);
            (option == "--every" ? s.repeat : s.afterPrint) = true;
        }
        if (!ok) {
            std::cerr << "wrong value for " << option << ": " << value << "\n";
            return false;
        }
    }
    if (s.printer.managementPort == s.printer.rawPort) {
        std::cerr << "--port and --raw-port must differ: " << s.printer.rawPort << "\n";
        return false;
    }
    if (s.repeat && s.afterPrint) {
        std::cerr << "--every and --after-print exclude each other\n";
        return false;
    }
    if ((s.repeat || s.afterPrint) && s.alerts.empty()) {
        std::cerr << "--every and --after-print send the --alert list: give at least one --alert\n";
        return false;
    }
    return true;
}

// Binds the printer's address, waiting while another socket holds it (saying so once).
std::unique_ptr<PrinterSimulator> startPrinter(const Settings& s) {
    const auto deadline = SteadyClock::now() + s.addressWait;
    bool told = false;
    while (true) {
        try {
            return std::make_unique<PrinterSimulator>(s.printer);
        } catch (const AddressInUse& e) {
            if (SteadyClock::now() >= deadline || Interrupted) throw;
            if (!told) {
                std::cerr << e.what() << "; waiting up to " << s.addressWait.count() << " s for it" << std::endl;
                told = true;
            }
            std::this_thread::sleep_for(Milliseconds(250));
        }
    }
}

// The connections whose alert subscription ("Alert.Set") was accepted: alerts go to them only,
// each through a writer thread of its own while alerts wait for it, so that one that reads slowly
// or not at all holds up no other. One that takes nothing for half a second while an alert waits
// for it, or that has 16 MB of alerts waiting, is dropped.
class Subscribers {
public:
    explicit Subscribers(PrinterSimulator& printer) : printer_(printer) {
        printer.on("Alert.Set", [this](const Request& request) {
            const bool accepted = acceptsSubscription(request);
            if (accepted) subscribe(request.connection);
            return std::vector{send(replyTo(request, accepted ? "Success" : "Failure"))};
        });
    }
    // Stops the printer first, which ends every write to a subscriber.
    ~Subscribers() {
        printer_.stop();
        std::vector<std::thread> writers;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            for (auto& [connection, subscriber] : subscribers_) {
                subscriber->changed.notify_all();
                if (subscriber->writer.joinable()) writers.push_back(std::move(subscriber->writer));
            }
        }
        for (auto& writer : writers) writer.join();
    }
    Subscribers(const Subscribers&) = delete;
    Subscribers& operator=(const Subscribers&) = delete;

    // How many subscribers the frame is to go to; their writers send it.
    int sendTo(const std::string& text) {
        const auto frame = std::make_shared<const std::string>(text);
        std::vector<std::thread> ended;
        std::vector<std::pair<int, std::string>> dropped;  // and why
        int queued = 0;
        {
            std::lock_guard lock(mutex_);
            forgetGoneLocked(ended);
            for (auto& entry : subscribers_) {
                const int connection = entry.first;
                const std::shared_ptr<Subscriber>& subscriber = entry.second;
                if (subscriber->gone) continue;
                if (subscriber->waitingBytes >= MaxWaitingAlertBytes) {
                    subscriber->gone = true;
                    subscriber->changed.notify_all();
                    dropped.emplace_back(connection, "has 16 MB or more of alerts waiting");
                    continue;
                }
                subscriber->alerts.push_back(frame);
                subscriber->waitingBytes += frame->size();
                ++queued;
                if (subscriber->writing) {
                    subscriber->changed.notify_all();
                    continue;
                }
                if (subscriber->writer.joinable()) ended.push_back(std::move(subscriber->writer));
                try {
                    subscriber->writer = std::thread([this, connection, subscriber] { write(connection, subscriber); });
                    subscriber->writing = true;
                } catch (const std::system_error& e) {
                    subscriber->gone = true;
                    dropped.emplace_back(connection, std::string("cannot start a writer (") + e.what() + ")");
                    --queued;
                }
            }
        }
        for (auto& writer : ended) writer.join();
        for (const auto& [connection, why] : dropped) {
            std::cerr << "connection " + std::to_string(connection) + " " + why + "; closing it\n";
            printer_.dropConnection(connection);
        }
        return queued;
    }

private:
    struct Subscriber {
        std::deque<std::shared_ptr<const std::string>> alerts;  // waiting for it
        std::size_t waitingBytes = 0;
        bool writing = false;  // its writer runs
        bool gone = false;     // dropped, or its connection closed: its writer ends
        std::condition_variable changed;
        std::thread writer;
    };

    void subscribe(int connection) {
        std::vector<std::thread> ended;
        {
            std::lock_guard lock(mutex_);
            forgetGoneLocked(ended);
            subscribers_.try_emplace(connection, std::make_shared<Subscriber>());
        }
        for (auto& writer : ended) writer.join();
    }

    // Forgets the subscribers that are gone, or whose connection closed, once their writer has
    // ended; the writers to join go into `ended`.
    void forgetGoneLocked(std::vector<std::thread>& ended) {
        for (auto it = subscribers_.begin(); it != subscribers_.end();) {
            Subscriber& subscriber = *it->second;
            if (!subscriber.gone && !printer_.connectionOpen(it->first)) {
                subscriber.gone = true;
                subscriber.changed.notify_all();
            }
            if (!subscriber.gone || subscriber.writing) {
                ++it;
                continue;
            }
            if (subscriber.writer.joinable()) ended.push_back(std::move(subscriber.writer));
            it = subscribers_.erase(it);
        }
    }

    // Sends the subscriber its alerts as they come, and ends after a second without one.
    void write(int connection, const std::shared_ptr<Subscriber>& subscriber) {
        std::unique_lock lock(mutex_);
        while (subscriber->changed.wait_for(lock, std::chrono::seconds(1), [&] {
            return stopping_ || subscriber->gone || !subscriber->alerts.empty();
        }) && !stopping_ && !subscriber->gone) {
            const auto frame = std::move(subscriber->alerts.front());
            subscriber->alerts.pop_front();
            subscriber->waitingBytes -= frame->size();
            lock.unlock();
            const bool taken = printer_.pushTo(connection, *frame, SubscriberPatience);
            lock.lock();
            if (!taken) subscriber->gone = true;
        }
        subscriber->writing = false;
    }

    PrinterSimulator& printer_;
    std::mutex mutex_;
    bool stopping_ = false;
    std::map<int, std::shared_ptr<Subscriber>> subscribers_;
};

void say(const std::string& heading, const std::string& text) {
    std::cout << heading << "\n" << readableText(text) << std::flush;
}

// The alerts still to send, with their times, and what sending one does.
class Outbox {
public:
    Outbox(PrinterStatus& status, Subscribers& subscribers, const Settings& s)
        : status_(status), subscribers_(subscribers), settings_(s) {}

    void sendNow(const std::string& frame) {
        status_.apply(statusChangeOf(frame));
        say(subscribers_.sendTo(frame) > 0 ? "sent:" : "not sent (no connection subscribed to alerts):",
            frame);
    }
    // The --alert list, one every gap from the given time on, or from the end of the lists still
    // being sent.
    void scheduleList(SteadyClock::time_point from) {
        if (!due_.empty()) from = std::max(from, due_.back().first);
        for (const std::string& frame : settings_.alerts) due_.emplace_back(from += settings_.gap, frame);
    }
    // Sends what is due; after the last of a list, starts it again or says that it was sent.
    void sendDue(SteadyClock::time_point now) {
        while (!due_.empty() && due_.front().first <= now) {
            const auto [at, frame] = due_.front();
            due_.pop_front();
            sendNow(frame);
            if (due_.empty() && settings_.repeat) scheduleList(at);
            if (due_.empty() && !settings_.repeat) std::cout << "all alerts sent" << std::endl;
        }
    }
    Milliseconds untilNext(SteadyClock::time_point now, Milliseconds longest) const {
        if (due_.empty()) return longest;
        return std::clamp(std::chrono::ceil<Milliseconds>(due_.front().first - now), Milliseconds(0), longest);
    }

private:
    PrinterStatus& status_;
    Subscribers& subscribers_;
    const Settings& settings_;
    std::deque<std::pair<SteadyClock::time_point, std::string>> due_;
};

// Alerts typed on standard input, one per line; stops reading at its end.
class TypedAlerts {
public:
    bool open() const { return open_; }
    // Reads what is there (the caller polled) and hands each complete alert to the outbox.
    void read(Outbox& outbox) {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) return;
        if (n <= 0) {
            open_ = false;
            pending_ += '\n';
        } else {
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
        for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            AlertLine alert = alertFromLine(line);
            if (alert.frame.empty()) {
                std::cerr << "not sent: " << line << " (" << alert.error << ")" << std::endl;
            } else {
                outbox.sendNow(alert.frame);
            }
        }
    }

private:
    bool open_ = true;
    std::string pending_;
};

// Print jobs on the raw port: bytes on a new connection, or a second or more after a connection's
// last ones, start a job.
class PrintJobs {
public:
    // Whether these bytes start a job.
    bool starts(const Received& bytes) {
        const auto last = lastBytes_.find(bytes.connection);
        const bool starts = last == lastBytes_.end() || bytes.at - last->second >= Quiet;
        lastBytes_[bytes.connection] = bytes.at;
        return starts;
    }
    // Forgets the connections that have been quiet long enough.
    void forgetQuiet(SteadyClock::time_point now) {
        std::erase_if(lastBytes_, [&](const auto& last) { return now - last.second >= Quiet; });
    }

private:
    static constexpr Milliseconds Quiet{1000};
    std::map<int, SteadyClock::time_point> lastBytes_;
};

int serve(const Settings& s) {
    PrinterStatus status(s.identity, s.fault, s.engine);
    std::unique_ptr<PrinterSimulator> printer = startPrinter(s);
    Subscribers subscribers(*printer);  // stops the printer before it goes
    printer->enableSettingsPrinter(s.values, s.properties);
    printer->enableConfigurationStore(
        {{0, R"({"Model": "Demo 4", "Program Part": "FW-0042", "Number": 0, "Name": "Factory", "Data": "Speed=4;Darkness=10"})"}});
    status.answerOn(*printer);
    std::cout << "listening on " << printer->address() << " ports " << printer->managementPort() << " and "
              << printer->rawPort() << std::endl;

    Outbox outbox(status, subscribers, s);
    TypedAlerts typed;
    const auto start = SteadyClock::now();
    if (!s.afterPrint) outbox.scheduleList(start);
    const auto end = start + s.printer.lifetime;
    PrintJobs jobs;
    for (auto now = start; !Interrupted && now < end; now = SteadyClock::now()) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const auto longest = std::min(Milliseconds(200), std::chrono::ceil<Milliseconds>(end - now));
        const auto wait = outbox.untilNext(now, longest);
        if (::poll(&input, typed.open() ? 1 : 0, static_cast<int>(wait.count())) > 0) {
            if (input.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) typed.read(outbox);
        }
        for (const Request& request : printer->takeRequests()) {
            say("port " + std::to_string(printer->managementPort()) + ", request:", request.text);
        }
        // What each connection to the raw port sent since the last pass, in order of arrival.
        std::vector<std::pair<int, std::string>> printed;
        for (const Received& bytes : printer->takeReceived()) {
            if (bytes.port != printer->rawPort()) continue;
            if (jobs.starts(bytes) && s.afterPrint) outbox.scheduleList(SteadyClock::now());
            auto from = std::find_if(printed.begin(), printed.end(),
                                     [&](const auto& p) { return p.first == bytes.connection; });
            if (from == printed.end()) {
                printed.emplace_back(bytes.connection, bytes.bytes);
            } else {
                from->second += bytes.bytes;
            }
        }
        for (const auto& [connection, bytes] : printed) {
            say("port " + std::to_string(printer->rawPort()) + ", " + std::to_string(bytes.size()) + " bytes:", bytes);
        }
        jobs.forgetQuiet(SteadyClock::now());
        outbox.sendDue(SteadyClock::now());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (std::find_if(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; }) !=
        args.end()) {
        std::cout << Usage;
        return 0;
    }
    Settings settings;
    if (!readOptions(args, settings)) {
        std::cerr << Usage;
        return 2;
    }
    // Freed big blocks (objects of clients that went) go back to the system at once, and its many
    // connection threads share a few heaps: what it holds, and its address space (ulimit -v), stay
    // near what its clients send.
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
    mallopt(M_ARENA_MAX, 4);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    try {
        return serve(settings);
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
}
