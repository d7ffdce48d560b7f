/*
 * Starts a program with its three standard streams redirected to pipes or pseudo-terminals and
 * collects what it writes while it runs. One thread per output stream appends to a string under a
 * shared mutex and wakes waitForOutput, so a test can react to output before sending more input.
 * finish() closes the input, reaps the child and joins both readers; only after it are output()
 * and errors() sure to be complete. The helpers at the end cut text into lines, manage a temporary
 * directory and read files.
 */
#include "SampleProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace samples::test {

namespace {

// Reads errno, so it must directly follow the call it judges.
void check(bool ok, const char* what)
{
    if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// Cuts at the first equals sign, so "A=b=c" becomes name A with value "b=c". The map keeps one
// entry per name, and the changes are applied last so that they win.
std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& changes)
{
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        auto equals = entry.find('=');
        if (equals != std::string::npos) all[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    for (const auto& [name, value] : changes) all[name] = value;
    std::vector<std::string> out;
    for (const auto& [name, value] : all) out.push_back(name + "=" + value);
    return out;
}

}  // namespace

SampleProcess::SampleProcess(const std::string& program, const SampleOptions& options)
{
    // Writing to a child that has ended then fails with EPIPE, which stops the loop in send(),
    // instead of killing the test process.
    static const bool ignoringBrokenPipes = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;  // a child gone early
    (void)ignoringBrokenPipes;
    // All these descriptors close on exec; only the copies made by dup2 reach the sample. If it
    // inherited the writing end of its own input, it would never see end of file.
    int in[2], err[2], out[2];
    int echo = -1;
    if (options.terminalInput) {
        echo = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        check(echo >= 0 && grantpt(echo) == 0 && unlockpt(echo) == 0, "pseudo-terminal");
        in[0] = open(ptsname(echo), O_RDWR | O_NOCTTY | O_CLOEXEC);
        check(in[0] >= 0, "pseudo-terminal");
        // A second descriptor lets closeInput() close the writing side while the echo reader goes
        // on using the first. The terminal is not hung up by that, so a test with terminal input
        // has to send the key that ends the sample. dup() clears the close-on-exec flag, hence the
        // fcntl.
        in[1] = dup(echo);
        check(in[1] >= 0 && fcntl(in[1], F_SETFD, FD_CLOEXEC) == 0, "dup");
    } else {
        check(pipe2(in, O_CLOEXEC) == 0, "pipe");
    }
    check(pipe2(err, O_CLOEXEC) == 0, "pipe");
    if (options.terminalOutput) {
        out[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        check(out[0] >= 0 && grantpt(out[0]) == 0 && unlockpt(out[0]) == 0, "pseudo-terminal");
        out[1] = open(ptsname(out[0]), O_RDWR | O_NOCTTY | O_CLOEXEC);
        check(out[1] >= 0, "pseudo-terminal");
        // Raw mode stops the terminal from turning "\n" into "\r\n", so the captured text is byte
        // for byte what the sample wrote.
        termios raw{};
        tcgetattr(out[1], &raw);
        cfmakeraw(&raw);
        tcsetattr(out[1], TCSANOW, &raw);
    } else {
        check(pipe2(out, O_CLOEXEC) == 0, "pipe");
    }

    // Built before the fork: other threads may hold the allocator's lock at that moment, so the
    // child must not allocate. envp points into these strings, which must stay unchanged until
    // execve.
    std::vector<std::string> environment = mergedEnvironment(options.environment);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    const char* directory = options.workingDirectory.empty() ? nullptr : options.workingDirectory.c_str();

    pid_ = fork();
    check(pid_ >= 0, "fork");
    if (pid_ == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // A relative program path is resolved in the new directory. _exit skips the buffers and
        // destructors copied from the parent, and a failed start shows up as exit code 127.
        if (directory && chdir(directory) != 0) _exit(127);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    if (options.terminalInput) {
        inputTerminal_ = in[0];  // kept to look at the terminal's mode
        // The terminal echoes all typed input back to this side; reading it away keeps its buffer
        // from filling up.
        echoReader_ = std::thread([fd = echo] {
            char buffer[256];
            while (read(fd, buffer, sizeof buffer) > 0) {
            }
            close(fd);
        });
    } else {
        close(in[0]);
    }
    // The readers see the end only when no writing side is left open, so keeping these would make
    // the joins in finish() hang.
    close(out[1]);
    close(err[1]);
    input_ = in[1];
    outputReader_ = std::thread([this, fd = out[0]] { collect(fd, output_); });
    errorReader_ = std::thread([this, fd = err[0]] { collect(fd, errors_); });
}

SampleProcess::~SampleProcess()
{
    // A zero timeout gives one look at the child and then kills it, so leaving a test early does
    // not wait for the sample.
    if (!finished_) finish(std::chrono::seconds(0));
    if (inputTerminal_ >= 0) close(inputTerminal_);  // the echo reader then sees the end
    if (echoReader_.joinable()) echoReader_.join();
}

void SampleProcess::collect(int fd, std::string& into)
{
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // end of file, or EIO once a terminal's other side is closed
        // The lock is taken only after read() returns, so a silent sample does not block output()
        // or waitForOutput().
        std::lock_guard<std::mutex> lock(mutex_);
        into.append(buffer, static_cast<size_t>(n));
        arrived_.notify_all();
    }
    close(fd);
}

void SampleProcess::send(const std::string& input)
{
    size_t done = 0;
    while (input_ >= 0 && done < input.size()) {
        ssize_t n = write(input_, input.data() + done, input.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

void SampleProcess::closeInput()
{
    if (input_ >= 0) close(input_);
    input_ = -1;
}

// Searches all the text so far, so it finds text that came earlier or in two pieces. If the sample
// ends without writing it, the full timeout still passes.
bool SampleProcess::waitForOutput(const std::string& text, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return output_.find(text) != std::string::npos; });
}

int SampleProcess::finish(std::chrono::milliseconds timeout)
{
    if (finished_) return exitCode_;
    closeInput();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    bool exited = false;
    while (!exited) {
        pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exited = true;
        } else if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Joined after the child is gone, so output still waiting in the pipes is collected first.
    outputReader_.join();
    errorReader_.join();
    finished_ = true;
    // A child killed here or ended by a signal gives -1; later calls return the stored value.
    exitCode_ = exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitCode_;
}

std::string SampleProcess::output() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
}

std::string SampleProcess::errors() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return errors_;
}

bool SampleProcess::inputTerminalCanonical() const
{
    termios mode{};
    return inputTerminal_ >= 0 && tcgetattr(inputTerminal_, &mode) == 0 && (mode.c_lflag & ICANON) != 0;
}

SampleResult runSample(const std::string& program, const std::string& input, const SampleOptions& options)
{
    SampleProcess process(program, options);
    process.send(input);
    int code = process.finish();
    return {code, process.output(), process.errors()};
}

// "a\n\nb" gives "a", "" and "b"; "a\n" gives only "a", and empty text gives no lines.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::string::size_type start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnkit-samples-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so the pattern must be a writable
    // string.
    check(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload reports failure without throwing from the destructor, and links are
    // removed without touching the libraries they point to.
    std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened gives an empty string, so a sample that logged nothing yields an
// empty call list.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace samples::test
