// tarnkit-printer-sim as a user runs it: PrinterMonitor, SettingsReadWrite and ProfileStore
// against it, alerts typed on its standard input, on a timer and after each print job, wrong
// options, an address another socket holds, and hostile clients: a subscriber that does not read,
// a flood on the raw port, more connections than it has file descriptors.
//
// The library runs at the tests' clock, where a request's window is 300 ms of real time: a
// loaded machine can make the program's answer miss it, so each request is asked again until
// the answer comes (askUntil).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "tarnkit/connections/link/TcpComm.h"
#include "tarnkit/messaging/alerts/PrinterMonitor.h"
#include "tarnkit/messaging/management/ProfileStore.h"
#include "tarnkit/messaging/transport/SettingsReadWrite.h"
#include "tests/cpp/simulator/LoopbackClient.h"
#include "tests/support/Eventually.h"
#include "tests/support/LogCapture.h"
#include "tests/support/simulator/PrinterSimulator.h"

extern char** environ;

namespace tarnkit::test {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// The answer once it is the expected one, else the last after 30 s of real time of asking again.
template <typename T, typename Ask>
T askUntil(const T& expected, Ask ask) {
    const auto end = std::chrono::steady_clock::now() + 30s;
    T answer = ask();
    while (answer != expected && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(10ms);
        answer = ask();
    }
    return answer;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Whether every thread of the process sleeps (none is running or ready to run).
bool everyThreadSleeps(pid_t pid) {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream statFile(task.path() / "stat");
        std::string stat;
        std::getline(statFile, stat);
        const auto close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'R') return false;
    }
    return !error;
}

// The program as a child process: its arguments, typed lines, its output and errors, its end.
// Output beyond the first 64 MB is counted, not kept. A launcher (a command found on PATH that runs
// the command line after it in its own process) may run it.
class Program {
public:
    explicit Program(std::vector<std::string> args, std::vector<std::string> launcher = {}) {
        static const bool pipesFail = ::signal(SIGPIPE, SIG_IGN) != SIG_ERR;  // typing after its end
        (void)pipesFail;
        int in[2], out[2], err[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::string program = SIMULATOR_PROGRAM;
        std::vector<char*> argv;
        for (auto& a : launcher) argv.push_back(a.data());
        argv.push_back(program.data());
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int failed = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        for (int fd : {in[0], out[1], err[1]}) close(fd);
        if (failed) throw std::runtime_error("cannot start " + program);
        input_ = in[1];
        fcntl(input_, F_SETFL, O_NONBLOCK);  // type() gives up on a program that stopped reading
        readers_[0] = std::thread([this, fd = out[0]] { collect(fd, output_); });
        readers_[1] = std::thread([this, fd = err[0]] { collect(fd, errors_); });
    }
    ~Program() {
        if (!ended_) kill(pid_, SIGTERM);
        if (exitCode(10s) == -1 && !ended_) {
            kill(pid_, SIGKILL);
            exitCode(10s);
        }
        close(input_);
        for (auto& reader : readers_) reader.join();
    }

    pid_t pid() const { return pid_; }
    // False once its standard input is closed, or when it has read none of it for 10 s.
    bool type(const std::string& text) {
        for (std::size_t typed = 0; typed < text.size();) {
            const ssize_t n = write(input_, text.data() + typed, text.size() - typed);
            if (n > 0) {
                typed += static_cast<std::size_t>(n);
                continue;
            }
            pollfd p{input_, POLLOUT, 0};
            if (errno != EAGAIN || poll(&p, 1, 10000) != 1) return false;
        }
        return true;
    }
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout = 10s) {
        return waitForOutput([&](const std::string& output) { return output.find(text) != std::string::npos; },
                             timeout);
    }
    bool waitForOutput(const std::function<bool(const std::string&)>& holds, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, timeout, [&] { return holds(output_); });
    }
    bool waitForErrors(const std::string& text, std::chrono::milliseconds timeout = 10s) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, timeout, [&] { return errors_.find(text) != std::string::npos; });
    }
    std::string output() {
        std::lock_guard lock(mutex_);
        return output_;
    }
    std::size_t outputBytes() {
        std::lock_guard lock(mutex_);
        return outputBytes_;
    }
    std::string errors() {
        std::lock_guard lock(mutex_);
        return errors_;
    }
    // The address from its first line, "listening on <address> ports ...".
    std::string address() {
        EXPECT_TRUE(waitForOutput(" ports ")) << errors();
        const std::string text = output();
        const auto from = text.find("listening on ") + 13;
        return text.substr(from, text.find(' ', from) - from);
    }
    // The exit code, or -1 while it still runs after the timeout.
    int exitCode(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!ended_) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            } else if (std::chrono::steady_clock::now() >= deadline) {
                return -1;
            } else {
                std::this_thread::sleep_for(10ms);
            }
        }
        return code_;
    }

private:
    void collect(int fd, std::string& into) {
        char buffer[65536];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
            std::lock_guard lock(mutex_);
            if (&into == &output_) outputBytes_ += static_cast<std::size_t>(n);
            into.append(buffer, std::min(static_cast<std::size_t>(n), KeptBytes - std::min(KeptBytes, into.size())));
            arrived_.notify_all();
        }
        close(fd);
    }

    static constexpr std::size_t KeptBytes = std::size_t{64} << 20;

    pid_t pid_ = -1;
    int input_ = -1;
    bool ended_ = false;
    int code_ = -1;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::string output_;
    std::size_t outputBytes_ = 0;
    std::string errors_;
    std::thread readers_[2];
};

// What a monitor's callbacks received, one line each.
struct Alerts {
    void attach(PrinterMonitor& monitor) {
        monitor.SetDisplayStatusCallback([this](const std::vector<std::string>& l) { add("display " + l[0] + "|" + l[1]); });
        monitor.SetAlertStatusCallback([this](const std::vector<std::string>& f) { add("fault " + f[0]); });
        monitor.SetEngineStatusCallback([this](const std::string& state) { add("engine " + state); });
    }
    void add(const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
        arrived.notify_all();
    }
    bool waitFor(std::size_t count) {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, 10s, [&] { return lines.size() >= count; });
    }
    std::vector<std::string> received() {
        std::lock_guard lock(mutex);
        return lines;
    }
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::string> lines;
};

class SimulatorProgram : public ::testing::Test {
protected:
    LogCapture log;
    FastClock fast{kSimulatorClockSpeed};
};

TEST_F(SimulatorProgram, AnswersIdentityStatusSettingsAndStoredConfigurations) {
    Program program({"--fault", "2001", "--engine", "Ready", "--setting", "print.speed=4", "--property",
                     R"(media.type={"Type": "enum", "Options": ["gap", "mark"]})", "--lifetime", "60"});
    const std::string address = program.address();

    auto monitor = std::make_shared<PrinterMonitor>(address);
    std::shared_ptr<PrinterInfo> info;
    EXPECT_EQ(askUntil("Demo 4"s, [&] { return (info = monitor->getPrinterInfo())->model(); }), "Demo 4");
    EXPECT_TRUE(info->hasRfidOption());
    const std::vector<std::string> fault{"2001", "Paper Out"};
    EXPECT_EQ(askUntil(fault, [&] { return monitor->getFaultStatus(); }), fault);
    EXPECT_EQ(askUntil("Ready"s, [&] { return monitor->getEngineStatus(); }), "Ready");

    SettingsReadWrite settings(address);
    EXPECT_EQ(askUntil("4"s, [&] { return settings.getValueForKey("print.speed"); }), "4");
    EXPECT_EQ(askUntil("4"s, [&] { return settings.getValueForKey("Speed"); }), "4");  // configprobe's settings
    EXPECT_TRUE(askUntil(true, [&] { return settings.setValue("6", "print.speed"); }));
    EXPECT_EQ(askUntil("6"s, [&] { return settings.getValueForKey("print.speed"); }), "6");
    EXPECT_FALSE(settings.setValue("1", "no.such.setting"));
    const std::optional<std::vector<std::string>> options = std::vector<std::string>{"gap", "mark"};
    EXPECT_EQ(askUntil(options, [&] { return settings.getPropertiesForKey("media.type").options(); }), options);

    ProfileStore store(address);
    std::optional<Config> factory;
    EXPECT_EQ(askUntil("Factory"s, [&] {
                  store.getConfigWithNumber(0, factory);
                  return factory ? factory->getName() : "";
              }),
              "Factory");
    ASSERT_TRUE(factory);
    Config backup = *factory;
    backup.setNumber(3);
    backup.setName("Backup");
    EXPECT_TRUE(askUntil(true, [&] { return store.setConfig(backup); }));
    std::optional<Config> stored;
    EXPECT_EQ(askUntil(backup.toString(), [&] {
                  store.getConfigWithNumber(3, stored);
                  return stored ? stored->toString() : "";
              }),
              backup.toString());
    store.dispose();

    EXPECT_NE(program.output().find("\"Command\": \"Cfg.Download\""), std::string::npos);  // it shows each request
}

TEST_F(SimulatorProgram, SendsTypedAlertsToSubscribedConnectionsAndKeepsTheStatus) {
    Program program({"--lifetime", "60"});
    const std::string address = program.address();
    auto monitor = std::make_shared<PrinterMonitor>(address);

    program.type("engine Paused\n");  // before any subscription: nobody gets it, the status changes
    EXPECT_TRUE(program.waitForOutput("not sent (no connection subscribed to alerts)"));
    EXPECT_EQ(askUntil("Paused"s, [&] { return monitor->getEngineStatus(); }), "Paused");

    Alerts alerts;
    alerts.attach(*monitor);
    ASSERT_TRUE(askUntil(true, [&] {
        monitor->SetDisplayStatusListening(true);
        return monitor->displayStatusListening();
    }));
    ASSERT_TRUE(askUntil(true, [&] {
        monitor->SetAlertStatusListening(true);
        return monitor->alertStatusListening();
    }));
    program.type("display PAPER OUT|Load labels\n");
    ASSERT_TRUE(alerts.waitFor(1));
    program.type("fault 2002\n");
    ASSERT_TRUE(alerts.waitFor(2));
    program.type("{\"Command\": \"Alert.Display\", \"Content\": {\"Line1\": \"READY\"}}\n");
    ASSERT_TRUE(alerts.waitFor(3));
    EXPECT_EQ(alerts.received(), (std::vector<std::string>{"display PAPER OUT|Load labels",
                                                           "fault {\n\"FaultNum\":2002\n}", "display READY| "}));

    program.type("paper out\n{\"Command\":\n");
    EXPECT_TRUE(program.waitForErrors("not sent: paper out (unknown alert 'paper')"));
    EXPECT_TRUE(program.waitForErrors("not sent: {\"Command\": (not a JSON object)"));
    monitor->SetDisplayStatusListening(false);
    monitor->SetAlertStatusListening(false);
    const std::vector<std::string> fault{"2002", "Paper Jam"};
    EXPECT_EQ(askUntil(fault, [&] { return monitor->getFaultStatus(); }), fault);
}

TEST_F(SimulatorProgram, SendsItsAlertListAfterEachPrintJobOrOnATimer) {
    {
        Program program({"--after-print", "0.2", "--alert", "fault 2001", "--alert", "display PAPER OUT|Load labels",
                         "--lifetime", "60"});
        const std::string address = program.address();
        auto monitor = std::make_shared<PrinterMonitor>(address);
        Alerts alerts;
        alerts.attach(*monitor);
        ASSERT_TRUE(askUntil(true, [&] {
            monitor->SetAlertStatusListening(true);
            return monitor->alertStatusListening();
        }));
        auto link = TcpComm::withIPAddress(address, 9100);
        link->open();
        link->write(toBytes("~NORMAL\r\n"));
        ASSERT_TRUE(alerts.waitFor(2));
        EXPECT_EQ(alerts.received(),
                  (std::vector<std::string>{"fault {\n\"FaultNum\":2001\n}", "display PAPER OUT|Load labels"}));
        EXPECT_TRUE(program.waitForOutput("all alerts sent"));
        EXPECT_NE(program.output().find("port 9100, 9 bytes:\n    ~NORMAL\n"), std::string::npos);
        link->close();
        monitor->SetAlertStatusListening(false);
    }
    {
        Program program({"--every", "0.2", "--alert", "engine Printing", "--lifetime", "60"});
        auto monitor = std::make_shared<PrinterMonitor>(program.address());
        Alerts alerts;
        alerts.attach(*monitor);
        ASSERT_TRUE(askUntil(true, [&] {
            monitor->SetEngineStatusListening(true);
            return monitor->engineStatusListening();
        }));
        ASSERT_TRUE(alerts.waitFor(3));
        EXPECT_EQ(alerts.received()[2], "engine {\n\"Engine\":\"Printing\"\n}");
        monitor->SetEngineStatusListening(false);
    }
}

TEST_F(SimulatorProgram, SendsItsAlertListForEveryPrintJob) {
    Program program({"--after-print", "0.3", "--alert", "fault 2001", "--alert", "engine Paused", "--lifetime", "60"});
    const std::string address = program.address();
    const std::string alert = "not sent (no connection subscribed to alerts):";
    auto alertsShown = [&](std::size_t n) {
        return program.waitForOutput([&](const std::string& output) { return occurrences(output, alert) >= n; }, 30s);
    };
    // Two jobs at once, on two connections; a third while their alerts are being sent.
    LoopbackClient first(address, 9100);
    LoopbackClient second(address, 9100);
    ASSERT_TRUE(first.connected() && second.connected());
    first.send("~JOB 1\r\n");
    second.send("~JOB 2\r\n");
    ASSERT_TRUE(alertsShown(1));
    LoopbackClient third(address, 9100);
    ASSERT_TRUE(third.connected());
    third.send("~JOB 3\r\n");
    ASSERT_TRUE(alertsShown(6)) << program.output();
    // The first connection again, after more than a second without a byte: another job.
    first.send("~JOB 4\r\n");
    ASSERT_TRUE(alertsShown(8)) << program.output();
    // Nothing more is due once these are sent.
    ASSERT_TRUE(program.waitForOutput([&](const std::string& output) { return output.ends_with("all alerts sent\n"); }, 30s));
    EXPECT_EQ(occurrences(program.output(), alert), 8u);
    EXPECT_EQ(occurrences(program.output(), "port 9100, 8 bytes:"), 4u);
}

// Every wrong option, an address outside 127.0.0.0/8 as well, gets its reason, the usage and exit code 2.
TEST_F(SimulatorProgram, RefusesWrongOptionsAtOnceWithTheReason) {
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--address"}, "every option takes a value: --address"},
        {{"--lifetime", "5", "--fault"}, "every option takes a value: --fault"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"--address", "127.0.0.5", "--bogus"}, "unknown option --bogus"},
        {{"--fault", "x"}, "wrong value for --fault: x"},
        {{"--property", "media.type={\"Type\": "}, "wrong value for --property: media.type={\"Type\": "},
        {{"--every", "0"}, "wrong value for --every: 0"},
        {{"--alert", "fault 1", "--every", "0.0001"}, "wrong value for --every: 0.0001"},
        {{"--alert", "fault 1", "--after-print", "0.0009"}, "wrong value for --after-print: 0.0009"},
        {{"--port", "5000", "--raw-port", "5000"}, "--port and --raw-port must differ: 5000"},
        {{"--raw-port", "3007"}, "--port and --raw-port must differ: 3007"},
        {{"--every", "1"}, "give at least one --alert"},
        {{"--alert", "paper out"}, "--alert paper out: unknown alert 'paper'"},
        {{"--alert", "fault 1", "--every", "1", "--after-print", "1"}, "exclude each other"},
        {{"--verbose", "1"}, "unknown option --verbose"},
        {{"--address", ""}, "wrong value for --address:  (not a 127.0.0.0/8 address)"},
        {{"--address", "10.0.0.1"}, "wrong value for --address: 10.0.0.1 (not a 127.0.0.0/8 address)"},
        {{"--address", "127.0.243.300"}, "wrong value for --address: 127.0.243.300 (not a 127.0.0.0/8 address)"},
        {{"--address", "127.0.243"}, "wrong value for --address: 127.0.243 (not a 127.0.0.0/8 address)"},
        {{"--address", "localhost"}, "wrong value for --address: localhost (not a 127.0.0.0/8 address)"},
        {{"--address", "::1"}, "wrong value for --address: ::1 (not a 127.0.0.0/8 address)"},
        {{"--address", "127.0.243.200 "}, "wrong value for --address: 127.0.243.200  (not a 127.0.0.0/8 address)"},
    };
    for (const auto& c : cases) {
        Program program(c.args);
        EXPECT_EQ(program.exitCode(5s), 2) << c.error;
        EXPECT_TRUE(program.waitForErrors(c.error)) << program.errors();
        EXPECT_TRUE(program.waitForErrors("usage: tarnkit-printer-sim")) << c.error;
    }
}

TEST_F(SimulatorProgram, PrintsItsUsageForHelp) {
    Program program({"--address", "127.0.0.5", "--help"});
    EXPECT_EQ(program.exitCode(5s), 0);
    EXPECT_TRUE(program.waitForOutput("usage: tarnkit-printer-sim [--address 127.X.Y.Z]")) << program.output();
    EXPECT_NE(program.output().find("--address: any address in 127.0.0.0/8"), std::string::npos);
    EXPECT_NE(program.output().find("S: seconds"), std::string::npos);
}

std::string statusRequest(const std::string& trackNo) {
    return R"({"Command": "Sys.Status", "From": "t", "TrackNo": ")" + trackNo + R"("})";
}

std::string subscription(const std::string& trackNo) {
    return R"({"Command": "Alert.Set", "From": "t", "TrackNo": ")" + trackNo + R"(", "Content": {"Display": true}})";
}

// The frame with this TrackNo, after the alerts that come before it.
std::string answer(LoopbackClient& client, const std::string& trackNo) {
    for (auto frame = client.nextFrame(); frame; frame = client.nextFrame()) {
        if (frame->find(R"("TrackNo": ")" + trackNo + '"') != std::string::npos) return *frame;
    }
    return "<none>";
}

// A subscriber that reads nothing is dropped once an alert has waited half a second for it; the
// typed alerts and the other connections go on.
TEST_F(SimulatorProgram, DropsASubscriberThatDoesNotRead) {
    Program program({"--lifetime", "60"});
    const std::string address = program.address();
    LoopbackClient deaf(address, 3007, 1024);
    deaf.send(subscription("1"));
    ASSERT_NE(answer(deaf, "1").find("Success"), std::string::npos);

    const std::string dropped = "connection 1 took nothing for 500 ms; closing it";
    std::string alerts;
    for (int i = 0; i < 100; ++i) alerts += "display PAPER OUT|Load labels\n";
    for (int batch = 0; batch < 2000 && !program.waitForErrors(dropped, 0ms);) {
        ASSERT_TRUE(program.type(alerts)) << "standard input is no longer read";
        ++batch;
    }
    EXPECT_TRUE(program.waitForErrors(dropped)) << program.errors();
    EXPECT_TRUE(deaf.ended());

    LoopbackClient other(address, 3007);
    other.send(subscription("2"));
    EXPECT_NE(answer(other, "2").find("Success"), std::string::npos);
    program.type("engine Paused\n");
    LoopbackClient asker(address, 3007);
    int asked = 0;
    EXPECT_TRUE(eventually([&] {
        const std::string n = std::to_string(++asked);
        asker.send(statusRequest(n));
        return answer(asker, n).find(R"("Engine":"Paused")") != std::string::npos;
    }, 10s));
}

// A "Sys.Status" request with one member more (or in place of "From").
std::string statusRequestWith(const std::string& member, const std::string& json) {
    return R"({"Command": "Sys.Status", "TrackNo": "1", ")" + member + R"(": )" + json + "}";
}

std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// A request of exactly this many bytes.
std::string statusRequestOfSize(std::size_t bytes) {
    const std::string empty = statusRequestWith("Content", R"("")");
    return statusRequestWith("Content", '"' + std::string(bytes - empty.size(), 'y') + '"');
}

// A management connection that sends an object of more than a megabyte, ended or not, or nested
// more than 256 deep, is closed with a line; the printer lives and answers the other connections.
TEST_F(SimulatorProgram, ClosesAConnectionWhoseObjectIsTooLongOrTooDeep) {
    Program program({"--lifetime", "60"});
    const std::string address = program.address();
    const std::string tooDeep = " sent an object nested more than 256 deep; closing it";
    const std::string tooLong = " sent an object of more than 1048576 bytes; closing it";
    const struct {
        std::string request;
        std::string error;  // after "connection N"; none when the request is answered
    } cases[] = {
        {statusRequestWith("Content", nested(255)), ""},
        {statusRequestWith("Content", '"' + std::string(1000, '[') + '"'), ""},
        {statusRequestWith("From", nested(256)), tooDeep},
        {statusRequestWith("Content", nested(100000)), tooDeep},
        {statusRequestOfSize(1 << 20), ""},
        {statusRequestOfSize((1 << 20) + 1), tooLong},
        {R"({"Command": ")" + std::string(2 << 20, 'x'), tooLong},
    };
    int connection = 0;
    for (const auto& c : cases) {
        const std::string name = c.request.substr(0, 80);
        LoopbackClient client(address, 3007);
        ASSERT_TRUE(client.connected());
        ++connection;
        client.sendAll(c.request);  // fails once the printer closes the connection
        if (c.error.empty()) {
            EXPECT_NE(answer(client, "1").find("Sys.Status"), std::string::npos) << name;
        } else {
            EXPECT_TRUE(client.ended()) << name;
            EXPECT_TRUE(program.waitForErrors("connection " + std::to_string(connection) + c.error))
                << name << "\n" << program.errors();
        }
        LoopbackClient other(address, 3007);
        ASSERT_TRUE(other.connected());
        ++connection;
        other.send(statusRequest("2"));
        EXPECT_NE(answer(other, "2").find("Sys.Status"), std::string::npos) << name;
    }
    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.exitCode(10s), 0);
}

// A request that is not JSON is answered "Failure" when its command can still be read, and
// otherwise not at all, with a line; either way the next request on the connection is answered.
TEST_F(SimulatorProgram, AnswersFailureToARequestThatIsNotJsonWhenItCanReadTheCommand) {
    Program program({"--lifetime", "60"});
    const std::string address = program.address();
    const std::string nul(1, '\0');
    const struct {
        std::string request;
        bool failure;  // answered "Failure"; else not answered, with a line
    } cases[] = {
        {R"({"Command": "Sys.Status", "From": "t", "TrackNo": "1", "Content": {"FaultNum": 1e999}})", true},
        {"{\"Command\": \"Cfg.Item\", \"From\": \"t\", \"TrackNo\": \"1\", \"Content\": {\"Speed\": \"\xFF\"}}", true},
        {R"({"Content": {"Engine": "\ud800"}, "Command": "Sys.Status", "From": "t", "TrackNo": "1"})", true},
        {R"({"Command": "Sys.Info", "From": "t", "TrackNo": "1", "Content": {"a": ")" + nul + R"("}})", true},
        {"{\"Command\": \"Sys.\xFF\", \"From\": \"t\", \"TrackNo\": \"1\"}", false},
        {R"({"Command": "Sys.\ud800", "From": "t", "TrackNo": "1"})", false},
        {R"({"Command": "Sys.)" + nul + R"(Info", "From": "t", "TrackNo": "1"})", false},
        {R"({"Command": 1e999, "From": "t", "TrackNo": "1"})", false},
    };
    int connection = 0;
    for (const auto& c : cases) {
        LoopbackClient client(address, 3007);
        ASSERT_TRUE(client.connected());
        ++connection;
        client.send(c.request + statusRequest("2"));
        if (c.failure) {
            EXPECT_EQ(client.nextFrame().value_or("<none>"),
                      R"({"Command": "Failure", "From": "printer", "To": "t", "TrackNo": "1"})")
                << c.request;
        } else {
            EXPECT_TRUE(program.waitForErrors("connection " + std::to_string(connection) +
                                              " sent an object that is not JSON, with no \"Command\" to be read; "
                                              "not answering it"))
                << c.request << "\n" << program.errors();
        }
        const std::string next = client.nextFrame().value_or("<none>");
        EXPECT_NE(next.find(R"("Command": "Sys.Status")"), std::string::npos) << c.request << "\n" << next;
        EXPECT_NE(next.find(R"("TrackNo": "2")"), std::string::npos) << c.request << "\n" << next;
    }
}

// Processes of one user that do nothing, until they are destroyed.
class IdleProcesses {
public:
    IdleProcesses(const std::string& user, long count) {
        for (long i = 0; i < count; ++i) {
            std::vector<std::string> args{"setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups", "sleep", "600"};
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            pid_t pid = -1;
            if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0) pids_.push_back(pid);
        }
    }
    ~IdleProcesses() {
        for (pid_t pid : pids_) kill(pid, SIGKILL);
        for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
    }
    IdleProcesses(const IdleProcesses&) = delete;
    IdleProcesses& operator=(const IdleProcesses&) = delete;

    // Waits until every one of them runs as the user.
    bool started(const std::string& user) const {
        return eventually([&] {
            return std::all_of(pids_.begin(), pids_.end(), [&](pid_t pid) {
                std::ifstream status("/proc/" + std::to_string(pid) + "/status");
                for (std::string line; std::getline(status, line);) {
                    if (line.starts_with("Uid:")) return line.find("\t" + user + "\t") != std::string::npos;
                }
                return false;
            });
        }, 10s);
    }

private:
    std::vector<pid_t> pids_;
};

// A connection whose thread cannot start (the printer's user may run no more tasks) is closed with
// a line, and the printer carries on: the idle connections give up their threads, and the next
// connection is served.
TEST_F(SimulatorProgram, ClosesAConnectionWhoseThreadCannotStartAndCarriesOn) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root: runs the printer as a user of its own, with a limit of tasks";
    const std::string user = std::to_string(200000 + getpid() % 100000);  // no one else's
    constexpr long tasks = 64;
    Program program({"--lifetime", "60"}, {"prlimit", "--nproc=" + std::to_string(tasks), "setpriv",
                                           "--reuid=" + user, "--regid=" + user, "--clear-groups"});
    const std::string address = program.address();
    auto threads = [&] {
        const std::filesystem::directory_iterator task("/proc/" + std::to_string(program.pid()) + "/task");
        return std::distance(task, std::filesystem::directory_iterator());
    };
    const auto running = threads();
    // The user's other tasks leave room for two connection threads, which two idle connections take.
    IdleProcesses others(user, tasks - running - 2);
    ASSERT_TRUE(others.started(user));
    LoopbackClient idle1(address, 3007);
    LoopbackClient idle2(address, 3007);
    ASSERT_TRUE(eventually([&] { return threads() == running + 2; }, 10s)) << threads();

    LoopbackClient refused(address, 3007);
    ASSERT_TRUE(refused.connected());
    EXPECT_TRUE(refused.ended());
    EXPECT_TRUE(program.waitForErrors("cannot start a thread for connection 3 (")) << program.errors();
    EXPECT_TRUE(program.waitForErrors("); closing it")) << program.errors();

    EXPECT_TRUE(eventually([&] { return threads() == running; }, 10s)) << threads();
    LoopbackClient next(address, 3007);
    next.send(statusRequest("1"));
    EXPECT_NE(answer(next, "1").find("Sys.Status"), std::string::npos);
    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.exitCode(10s), 0);
}

// The process's limit of file descriptors raised to its hard limit while the object lives.
class MostDescriptors {
public:
    MostDescriptors() {
        getrlimit(RLIMIT_NOFILE, &before_);
        rlimit most = before_;
        most.rlim_cur = most.rlim_max;
        setrlimit(RLIMIT_NOFILE, &most);
    }
    ~MostDescriptors() { setrlimit(RLIMIT_NOFILE, &before_); }
    MostDescriptors(const MostDescriptors&) = delete;
    MostDescriptors& operator=(const MostDescriptors&) = delete;

    rlim_t limit() const { return before_.rlim_max; }

private:
    rlimit before_{};
};

// Idle connections hold no thread beyond the first 64, however many they are, and the printer
// stops at SIGTERM with 12,000 of them open (how soon is measured by hand, not here).
TEST_F(SimulatorProgram, HoldsNoThreadForIdleConnectionsAndStopsWithThousandsOpen) {
    constexpr long idle = 12000;
    MostDescriptors descriptors;  // the program's as well: it inherits the limit
    if (descriptors.limit() < idle + 1000) {
        GTEST_SKIP() << "needs a hard limit of " << idle + 1000 << " file descriptors (ulimit -Hn), for "
                     << idle << " connections at each end; it is " << descriptors.limit();
    }
    Program program({"--lifetime", "120"});
    const std::string address = program.address();
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (long i = 0; i < idle; ++i) {
        clients.push_back(std::make_unique<LoopbackClient>(address, i % 2 ? 9100 : 3007));
        ASSERT_TRUE(clients.back()->connected()) << i;
    }
    // Answered after the printer has taken every connection that came before.
    LoopbackClient asker(address, 3007);
    asker.send(statusRequest("1"));
    ASSERT_NE(answer(asker, "1").find("Sys.Status"), std::string::npos);
    const std::filesystem::directory_iterator threads("/proc/" + std::to_string(program.pid()) + "/task");
    EXPECT_LE(std::distance(threads, std::filesystem::directory_iterator()), 64 + 8);

    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.exitCode(60s), 0);
    EXPECT_TRUE(clients.front()->ended());
    EXPECT_TRUE(clients.back()->ended());
}

// Each subscriber is sent its alerts on its own: the one that reads gets an alert larger than the
// sockets hold at once while others read it slowly or not at all; those that take nothing for half
// a second are dropped, those that take a little now and then are not until 16 MB of alerts wait
// for them, and SIGTERM ends it meanwhile.
TEST_F(SimulatorProgram, SendsEachSubscriberItsAlertsWhateverTheOthersTake) {
    Program program({"--lifetime", "60"});
    const std::string address = program.address();
    std::vector<std::unique_ptr<LoopbackClient>> slow, deaf;  // connections 1 to 3, 4 to 6
    for (auto* group : {&slow, &deaf}) {
        for (int i = 0; i < 3; ++i) {
            auto& client = *group->emplace_back(std::make_unique<LoopbackClient>(address, 3007, 1024));
            client.send(subscription("1"));
            ASSERT_NE(answer(client, "1").find("Success"), std::string::npos);
        }
    }
    LoopbackClient reader(address, 3007);  // connection 7
    reader.send(subscription("1"));
    ASSERT_NE(answer(reader, "1").find("Success"), std::string::npos);

    // The slow ones take a kilobyte every 20 ms.
    std::atomic<bool> stop{false};
    std::vector<std::atomic<std::size_t>> taken(slow.size());
    std::thread slowReader([&] {
        while (!stop) {
            for (std::size_t i = 0; i < slow.size(); ++i) taken[i] += slow[i]->take(1024);
            std::this_thread::sleep_for(20ms);
        }
    });
    const std::string line1(2 << 20, 'x');
    EXPECT_TRUE(program.type(R"({"Command": "Alert.Display", "From": "printer", "Content": {"Line1": ")" + line1 +
                             "\"}}\n"));
    const auto alert = reader.nextFrame();
    EXPECT_TRUE(alert && alert->find(line1) != std::string::npos);
    for (int connection = 4; connection <= 6; ++connection) {
        EXPECT_TRUE(program.waitForErrors("connection " + std::to_string(connection) + " took nothing for 500 ms"))
            << program.errors();
    }
    // Longer than half a second at that pace.
    EXPECT_TRUE(eventually([&] {
        return std::all_of(taken.begin(), taken.end(), [](const auto& n) { return n >= 64u << 10; });
    }, 10s));
    for (int connection = 1; connection <= 3; ++connection) {
        EXPECT_EQ(program.errors().find("connection " + std::to_string(connection) + " took nothing"),
                  std::string::npos)
            << program.errors();
    }
    // More alerts than the slow ones take: once 16 MB wait for one of them (beyond the few that its
    // socket holds), it is dropped.
    const std::string line2(1 << 20, 'y');
    auto behind = [&](int connection) {
        return "connection " + std::to_string(connection) + " has 16 MB or more of alerts waiting; closing it";
    };
    for (int i = 0; i < 40 && !program.waitForErrors(behind(3), 0ms); ++i) {
        EXPECT_TRUE(program.type(R"({"Command": "Alert.Display", "From": "printer", "Content": {"Line1": ")" + line2 +
                                 "\"}}\n"));
        const auto next = reader.nextFrame();
        EXPECT_TRUE(next && next->find(line2) != std::string::npos) << i;
    }
    for (int connection = 1; connection <= 3; ++connection) {
        EXPECT_TRUE(program.waitForErrors(behind(connection))) << program.errors();
    }
    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.exitCode(10s), 0);
    stop = true;
    slowReader.join();
}

// A flood on the raw port is printed a megabyte at a time at most: what comes faster waits.
TEST_F(SimulatorProgram, PrintsAFloodInBoundedPiecesAndStopsAtOnce) {
    Program program({"--lifetime", "60"});
    const std::string address = program.address();
    const std::string heading = "port 9100, ";
    // The sizes in the headings "port 9100, N bytes:".
    auto pieces = [&](const std::string& output) {
        std::vector<std::size_t> sizes;
        for (auto at = output.find(heading); at != std::string::npos; at = output.find(heading, at + 1)) {
            const auto end = output.find(" bytes:\n", at);
            if (end != std::string::npos) sizes.push_back(std::stoul(output.substr(at + heading.size(), end)));
        }
        return sizes;
    };
    Flood flood(address, 9100);
    ASSERT_TRUE(program.waitForOutput([&](const std::string& output) { return !pieces(output).empty(); }, 10s));
    ASSERT_LE(pieces(program.output()).front(), (1u << 20) + 4096);
    ASSERT_TRUE(program.waitForOutput([&](const std::string& output) { return pieces(output).size() >= 3; }, 30s));
    for (std::size_t size : pieces(program.output())) EXPECT_LE(size, (1u << 20) + 4096);
    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.exitCode(10s), 0);
}

// Out of file descriptors it sleeps, says once that connections wait, and takes them as
// descriptors come free.
TEST_F(SimulatorProgram, WaitsForAFreeDescriptorWithoutSpinning) {
    Program program({"--lifetime", "60"});
    const std::string address = program.address();
    {
        // A request answered first, while descriptors are plenty: the undefined-behaviour
        // sanitizer checks each type the first time it meets it, through a pipe.
        LoopbackClient first(address, 3007);
        first.send(statusRequest("0"));
        ASSERT_NE(answer(first, "0").find("Sys.Status"), std::string::npos);
    }
    // Four descriptors more than it has open, or a few more where it holds some above the limit.
    const std::filesystem::directory_iterator descriptors("/proc/" + std::to_string(program.pid()) + "/fd");
    const auto open = std::distance(descriptors, std::filesystem::directory_iterator());
    const rlimit few{static_cast<rlim_t>(open + 4), static_cast<rlim_t>(open + 4)};
    ASSERT_EQ(prlimit(program.pid(), RLIMIT_NOFILE, &few, nullptr), 0);
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (long i = 0; i < open + 8; ++i) {
        clients.push_back(std::make_unique<LoopbackClient>(address, 3007));
        ASSERT_TRUE(clients.back()->connected());
    }
    const std::string waits = "new connections wait until a descriptor is free";
    EXPECT_TRUE(program.waitForErrors(waits)) << program.errors();
    EXPECT_TRUE(eventually([&] { return everyThreadSleeps(program.pid()) && everyThreadSleeps(program.pid()); }, 10s));

    LoopbackClient& accepted = *clients.front();
    LoopbackClient& waiting = *clients.back();
    accepted.send(statusRequest("1"));
    EXPECT_NE(answer(accepted, "1").find("Sys.Status"), std::string::npos);
    waiting.send(statusRequest("2"));
    for (std::size_t i = 0; i + 1 < clients.size(); ++i) clients[i]->close();
    EXPECT_NE(answer(waiting, "2").find("Sys.Status"), std::string::npos);
    EXPECT_EQ(occurrences(program.errors(), waits), 1u);
}

TEST_F(SimulatorProgram, WaitsForAnAddressAnotherSocketHoldsAndSaysSo) {
    auto holder = std::make_unique<PrinterSimulator>();  // ports 3007 and 9100 of a free address
    const std::string address = holder->address();
    {
        Program program({"--address", address});  // no waiting: its own error at once
        EXPECT_EQ(program.exitCode(5s), 1);
        EXPECT_TRUE(program.waitForErrors("cannot listen on " + address + ":3007: Address already in use"))
            << program.errors();
    }
    Program program({"--address", address, "--wait-for-address", "30", "--lifetime", "60"});
    EXPECT_TRUE(program.waitForErrors(address + ":3007: Address already in use; waiting up to 30 s for it"));
    holder.reset();
    EXPECT_TRUE(program.waitForOutput("listening on " + address + " ports 3007 and 9100"));
}

}  // namespace
}  // namespace tarnkit::test
