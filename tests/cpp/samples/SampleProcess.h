// Runs a console sample as a child process: scripted standard input, captured standard output
// and error, exit code. Standard output may be a pseudo-terminal in raw mode, so that a sample's
// unflushed lines arrive as they are written (a terminal makes standard output line-buffered).
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace samples::test {

struct SampleOptions {
    std::map<std::string, std::string> environment;  // added to (or replacing in) this process's
    std::string workingDirectory;                     // "" keeps this process's
    bool terminalOutput = false;
    // Standard input a pseudo-terminal in its default (canonical, echoing) mode; what the
    // sample echoes is discarded.
    bool terminalInput = false;
};

class SampleProcess {
public:
    SampleProcess(const std::string& program, const SampleOptions& options = {});
    ~SampleProcess();
    SampleProcess(const SampleProcess&) = delete;
    SampleProcess& operator=(const SampleProcess&) = delete;

    void send(const std::string& input);
    void closeInput();
    // True once standard output holds the text; false after the timeout.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Closes standard input, waits for the end (killing the child after the timeout) and gives
    // the exit code, or -1 when the child did not exit by itself.
    int finish(std::chrono::milliseconds timeout = std::chrono::seconds(60));

    std::string output() const;
    std::string errors() const;
    // Whether the input terminal is in canonical mode now (false without an input terminal).
    bool inputTerminalCanonical() const;

private:
    void collect(int fd, std::string& into);

    int pid_ = -1;
    int input_ = -1;
    int inputTerminal_ = -1;  // our descriptor of the input terminal's sample side
    std::thread echoReader_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::string output_;
    std::string errors_;
    std::thread outputReader_;
    std::thread errorReader_;
    int exitCode_ = -1;
    bool finished_ = false;
};

// Runs the program with the whole input at once and waits for its end.
struct SampleResult {
    int exitCode;
    std::string output;
    std::string errors;
};
SampleResult runSample(const std::string& program, const std::string& input, const SampleOptions& options = {});

// The text cut at its line feeds; a last line without line feed is kept.
std::vector<std::string> lines(const std::string& text);

// A fresh directory under the system's temporary directory, removed with its content at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);

}  // namespace samples::test
