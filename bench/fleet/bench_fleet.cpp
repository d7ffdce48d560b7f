// A fleet operator's process: N simulated printers on loopback, one PrinterMonitor each over the
// shared registry connection, every printer pushing display alerts at a steady rate with random
// gaps. For each N it reports the process's threads and resident memory, CPU while idle and while
// alerts flow (the whole process, printers included, and the library's own threads), alerts sent
// and delivered in order, the latency from the printer's send to the callback, and the time to
// start and to stop every monitor.
//
//   bench_fleet [--sizes 10,100,1000] [--alerts 40] [--idle-seconds 10] [--rate-ms 1000] [--help]
//
// Everything runs on the real clock and real sockets on 127.100.0.0 to 127.199.255.255.

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "tarnkit/messaging/alerts/PrinterMonitor.h"
#include "tarnkit/messaging/transport/JsonCommController.h"
#include "tarnkit/support/Log.h"
#include "tests/support/simulator/AlertSchedule.h"
#include "tests/support/simulator/PrinterSimulator.h"

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;
using tarnkit::test::PrinterSimulator;

struct Options {
    std::vector<int> sizes{10, 100, 1000};
    int alerts = 40;
    int idleSeconds = 10;
    int rateMs = 1000;
};

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count();
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of the library's own threads (transceivers and monitor listeners), from the
// nanosecond counters of the scheduler.
double libraryCpuSeconds() {
    double total = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name != "tarnkit-rx" && name != "tarnkit-listen") continue;
        std::ifstream schedstat(entry.path() / "schedstat");
        double onCpuNs = 0;
        if (schedstat >> onCpuNs) total += onCpuNs / 1e9;
    }
    return total;
}

long statusField(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
    }
    return 0;
}

long threadCount() { return statusField("Threads:"); }
double rssMegabytes() { return static_cast<double>(statusField("VmRSS:")) / 1024.0; }

// What one monitor's callbacks saw (written on its listener thread, read after the run).
struct Delivery {
    std::mutex mutex;
    long last = -1;
    bool inOrder = true;
    std::vector<double> latenciesMs;
};

struct CpuWindow {
    double wall = 0, process = 0, library = 0;
    void begin() {
        wall = std::chrono::duration<double>(SteadyClock::now().time_since_epoch()).count();
        process = processCpuSeconds();
        library = libraryCpuSeconds();
    }
    // Percent of one core used by the process and by the library's threads since begin().
    std::pair<double, double> end() const {
        double seconds = std::chrono::duration<double>(SteadyClock::now().time_since_epoch()).count() - wall;
        return {100.0 * (processCpuSeconds() - process) / seconds, 100.0 * (libraryCpuSeconds() - library) / seconds};
    }
};

struct Row {
    int printers = 0;
    long threads = 0;
    double rss = 0;
    double startSeconds = 0;
    double idleCpu = 0, idleLibraryCpu = 0;
    double flowCpu = 0, flowLibraryCpu = 0;
    long sent = 0, delivered = 0;
    bool inOrder = true;
    double p50 = 0, p99 = 0, max = 0;
    double stopSeconds = 0;
    long threadsAfter = 0;
};

double percentile(std::vector<double>& values, double p) {
    if (values.empty()) return 0;
    std::size_t at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    std::nth_element(values.begin(), values.begin() + static_cast<long>(at), values.end());
    return values[at];
}

// Runs fn(i) for i in [0, n) on up to `width` threads at once.
template <typename Fn>
void inParallel(int n, int width, Fn fn) {
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < std::min(n, width); ++t) {
        threads.emplace_back([&] {
            for (int i = next++; i < n; i = next++) fn(i);
        });
    }
    for (auto& t : threads) t.join();
}

Row runFleet(int n, const Options& options) {
    Row row;
    row.printers = n;
    const long threadsBefore = threadCount();

    std::vector<std::unique_ptr<PrinterSimulator>> printers;
    for (int i = 0; i < n; ++i) {
        PrinterSimulator::Options o;
        o.lifetime = 3600s;
        printers.push_back(std::make_unique<PrinterSimulator>(o));
        printers.back()->on("Alert.Set", [](const tarnkit::test::Request& r) {
            return std::vector{tarnkit::test::send(tarnkit::test::replyTo(r, "Success"))};
        });
    }

    std::vector<std::unique_ptr<Delivery>> deliveries;
    for (int i = 0; i < n; ++i) deliveries.push_back(std::make_unique<Delivery>());
    std::atomic<long> delivered{0};
    std::vector<std::shared_ptr<tarnkit::PrinterMonitor>> monitors(static_cast<std::size_t>(n));

    // Start: every monitor subscribes (a request lasts its whole 3 s timeout), all at once.
    auto start = SteadyClock::now();
    inParallel(n, 1000, [&](int i) {
        auto monitor = std::make_shared<tarnkit::PrinterMonitor>(printers[static_cast<std::size_t>(i)]->address());
        Delivery* d = deliveries[static_cast<std::size_t>(i)].get();
        monitor->SetDisplayStatusCallback([d, &delivered](const std::vector<std::string>& lines) {
            const long long arrived = nowNs();
            std::lock_guard lock(d->mutex);
            long sequence = std::stol(lines.at(0));
            if (sequence != d->last + 1) d->inOrder = false;
            d->last = sequence;
            d->latenciesMs.push_back(static_cast<double>(arrived - std::stoll(lines.at(1))) / 1e6);
            ++delivered;
        });
        monitor->SetDisplayStatusListening(true);
        monitors[static_cast<std::size_t>(i)] = std::move(monitor);
    });
    row.startSeconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    long listening = 0;
    for (auto& m : monitors) listening += m->mgmtMsgListening() ? 1 : 0;
    if (listening != n) std::fprintf(stderr, "only %ld of %d monitors listen\n", listening, n);

    // Idle.
    CpuWindow idle;
    idle.begin();
    std::this_thread::sleep_for(std::chrono::seconds(options.idleSeconds));
    std::tie(row.idleCpu, row.idleLibraryCpu) = idle.end();
    row.threads = threadCount();
    row.rss = rssMegabytes();

    // Alerts flow: each printer sends `alerts` frames, one every rate ± 50 %, and one gap in
    // ten three times as long.
    using Event = std::pair<SteadyClock::time_point, int>;
    std::priority_queue<Event, std::vector<Event>, std::greater<>> queue;
    std::mt19937 random(20);
    std::uniform_real_distribution<double> jitter(0.5, 1.5);
    std::uniform_int_distribution<int> gap(0, 9);
    auto rate = std::chrono::milliseconds(options.rateMs);
    auto flowStart = SteadyClock::now();
    for (int i = 0; i < n; ++i) {
        queue.push({flowStart + std::chrono::duration_cast<SteadyClock::duration>(rate * jitter(random)), i});
    }
    std::vector<int> sentBy(static_cast<std::size_t>(n), 0);
    CpuWindow flow;
    flow.begin();
    while (!queue.empty()) {
        auto [when, i] = queue.top();
        queue.pop();
        std::this_thread::sleep_until(when);
        int& count = sentBy[static_cast<std::size_t>(i)];
        printers[static_cast<std::size_t>(i)]->push(
            tarnkit::test::displayAlert(std::to_string(count), std::to_string(nowNs())));
        ++row.sent;
        if (++count < options.alerts) {
            double factor = jitter(random) * (gap(random) == 0 ? 3.0 : 1.0);
            queue.push({when + std::chrono::duration_cast<SteadyClock::duration>(rate * factor), i});
        }
    }
    auto drainDeadline = SteadyClock::now() + 30s;
    while (delivered.load() < row.sent && SteadyClock::now() < drainDeadline) std::this_thread::sleep_for(10ms);
    std::tie(row.flowCpu, row.flowLibraryCpu) = flow.end();
    row.delivered = delivered.load();

    std::vector<double> latencies;
    for (auto& d : deliveries) {
        std::lock_guard lock(d->mutex);
        row.inOrder = row.inOrder && d->inOrder;
        latencies.insert(latencies.end(), d->latenciesMs.begin(), d->latenciesMs.end());
    }
    row.p50 = percentile(latencies, 0.50);
    row.p99 = percentile(latencies, 0.99);
    row.max = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());

    // Stop: every monitor goes, its registry connection is closed and its threads end (the
    // printers keep one thread each).
    auto stopStart = SteadyClock::now();
    monitors.clear();
    auto registry = tarnkit::JsonCommController::sharedInstance();
    auto stopDeadline = SteadyClock::now() + 60s;
    while ((registry->connectionCount() > 0 || threadCount() > threadsBefore + n) &&
           SteadyClock::now() < stopDeadline) {
        std::this_thread::sleep_for(1ms);
    }
    row.stopSeconds = std::chrono::duration<double>(SteadyClock::now() - stopStart).count();
    printers.clear();
    row.threadsAfter = threadCount();
    return row;
}

const char kUsage[] =
    "usage: bench_fleet [--sizes N,N,...] [--alerts N] [--idle-seconds N] [--rate-ms N]\n"
    "\n"
    "Runs N simulated printers on loopback with one PrinterMonitor each, for each N of --sizes, and\n"
    "prints one table row per N: threads, resident memory, start time, CPU while idle and while\n"
    "alerts flow (whole process, and in brackets the library's own threads), alerts sent and\n"
    "delivered, whether each monitor got them in order, latency p50/p99/max and stop time.\n"
    "\n"
    "  --sizes N,N,...    fleet sizes, run one after the other (default 10,100,1000)\n"
    "  --alerts N         display alerts each printer sends (default 40)\n"
    "  --idle-seconds N   how long CPU is measured before alerts flow (default 10)\n"
    "  --rate-ms N        mean gap between one printer's alerts, +-50 % (default 1000)\n"
    "  --help             this text\n"
    "\n"
    "The defaults take about four minutes.\n";

// A whole decimal number of at least `least`, or nothing.
std::optional<int> parseNumber(std::string_view text, int least) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < least) return std::nullopt;
    return value;
}

std::optional<std::vector<int>> parseSizes(std::string_view text) {
    std::vector<int> sizes;
    for (std::size_t start = 0;;) {
        std::size_t comma = std::min(text.find(',', start), text.size());
        auto size = parseNumber(text.substr(start, comma - start), 1);
        if (!size) return std::nullopt;
        sizes.push_back(*size);
        if (comma == text.size()) return sizes;
        start = comma + 1;
    }
}

// Says what is wrong on standard error; the exit status of a wrong call.
int refuse(const std::string& problem) {
    std::fprintf(stderr, "bench_fleet: %s (--help lists the options)\n", problem.c_str());
    return 2;
}

// The options, or the exit status: 0 after printing the usage for --help, 2 for a wrong call.
std::variant<Options, int> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        int* number = arg == "--alerts"         ? &options.alerts
                      : arg == "--idle-seconds" ? &options.idleSeconds
                      : arg == "--rate-ms"      ? &options.rateMs
                                                : nullptr;
        if (!number && arg != "--sizes") return refuse("unknown option " + arg);
        if (i + 1 == argc) return refuse(arg + " needs a value");
        const std::string value = argv[++i];
        if (number) {
            const int least = arg == "--idle-seconds" ? 0 : 1;
            auto parsed = parseNumber(value, least);
            if (!parsed) {
                return refuse(arg + " takes a whole number of at least " + std::to_string(least) + ", not \"" +
                              value + "\"");
            }
            *number = *parsed;
        } else {
            auto parsed = parseSizes(value);
            if (!parsed) return refuse(arg + " takes whole numbers above 0 separated by commas, not \"" + value + "\"");
            options.sizes = *parsed;
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    auto parsed = parseOptions(argc, argv);
    if (const int* status = std::get_if<int>(&parsed)) return *status;
    const Options& options = std::get<Options>(parsed);
    // Every printer takes five descriptors on its side and two on the library's.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    tarnkit::log::setSink([](std::string_view) {});

    std::printf("| printers | threads | RSS MB | start s | idle CPU %% (library) | flow CPU %% (library) "
                "| alerts sent | delivered | in order | latency p50 ms | p99 ms | max ms | stop s |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (int n : options.sizes) {
        Row r = runFleet(n, options);
        std::printf("| %d | %ld | %.0f | %.2f | %.2f (%.2f) | %.2f (%.2f) | %ld | %ld | %s | %.0f | %.0f | %.0f | %.2f |\n",
                    r.printers, r.threads, r.rss, r.startSeconds, r.idleCpu, r.idleLibraryCpu, r.flowCpu,
                    r.flowLibraryCpu, r.sent, r.delivered, r.inOrder ? "yes" : "no", r.p50, r.p99, r.max,
                    r.stopSeconds);
        std::fflush(stdout);
    }
    return 0;
}
