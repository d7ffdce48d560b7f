// Programs that end while the library's objects are alive and busy end cleanly: exit status 0,
// nothing on standard error (no crash, no "terminate called", no sanitizer report), no hang.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/simulator/AlertSchedule.h"
#include "tests/support/simulator/PrinterSimulator.h"
#include "tests/support/simulator/ReportAlerts.h"

// Checks from outside how a process ends, by running a separate program for each way of ending.
// The test keeps a simulated printer pushing alerts from its own thread and passes each scenario
// name with the printer's address to a helper. The helper spawns the program with standard error
// sent to a temporary file, waits for it, and returns the wait status and the captured text.
extern char** environ;

namespace tarnkit {
namespace {

using namespace std::chrono_literals;

struct Outcome {
    // Does not decode as a normal exit, so a run without a temporary file or a process fails the
    // test.
    int status = -1;
    std::string errors;
};

Outcome runScenario(const std::string& scenario, const std::string& host) {
    char errorsPath[] = "/tmp/exit_scenarios_XXXXXX";
    int fd = mkstemp(errorsPath);
    if (fd < 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, STDERR_FILENO);
    std::vector<std::string> args = {EXIT_SCENARIOS, scenario, host};
    std::vector<char*> argv;
    // The pointers reach into args, which must stay unchanged until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    Outcome outcome;
    if (posix_spawn(&pid, EXIT_SCENARIOS, &actions, nullptr, argv.data(), environ) == 0) {
        waitpid(pid, &outcome.status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    // Read after the wait, once the child has ended; a fresh open starts at the beginning, while
    // fd shares its offset with the child's writes.
    std::ifstream in(errorsPath);
    std::stringstream text;
    text << in.rdbuf();
    outcome.errors = text.str();
    unlink(errorsPath);
    return outcome;
}

TEST(ExitWithLiveObjects, EveryWayOfEndingIsClean) {
    test::PrinterSimulator printer;
    test::answerAlertSubscriptions(printer);
    printer.enableSettingsPrinter({{"Speed", "4"}});
    // Alerts keep coming while the programs end, so their threads are busy then.
    std::atomic<bool> done{false};
    std::thread pusher([&] {
        while (!done.load()) {
            printer.push(test::displayAlert("PAPER OUT", std::string("Load labels")));
            printer.push(test::rfidReportAlert("Single", "E200", "EPC", "Write"));
            std::this_thread::sleep_for(20ms);
        }
    });
    for (const char* scenario : {"return", "exit", "exit-in-callback"}) {
        for (int run = 0; run < 2; ++run) {
            Outcome outcome = runScenario(scenario, printer.address());
            // EXPECT rather than ASSERT: returning early would destroy pusher unjoined, which
            // calls std::terminate.
            EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0)
                << scenario << ": status " << outcome.status;
            EXPECT_EQ(outcome.errors, "") << scenario;
        }
    }
    done = true;
    pusher.join();
}

}  // namespace
}  // namespace tarnkit
