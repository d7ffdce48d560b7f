#include "tests/support/simulator/PrinterSimulator.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <stdexcept>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>
#include <utility>

#include <nlohmann/json.hpp>

namespace tarnkit::test {
namespace {

using Json = nlohmann::ordered_json;
using SteadyClock = std::chrono::steady_clock;

// A management object longer than this, or nested deeper, closes its connection: a printer never
// sends one, and the JSON library writes nested values out recursively.
constexpr std::size_t MaxFrameBytes = std::size_t{1} << 20;
constexpr int MaxNesting = 256;
// What the objects begun and not ended on all connections may hold together.
constexpr std::size_t MaxUnfinishedBytes = std::size_t{64} << 20;
// What a connection reads at a time.
constexpr std::size_t ReadBytes = 4096;
// Beyond this many connection threads, or once one could not start, a new connection waits for its
// first bytes without a thread, and one that sends nothing for IdleTime waits for more without
// one: idle connections cost no thread, however many they are, and leave threads to the others.
constexpr std::size_t ThreadsForIdleConnections = 64;
constexpr std::chrono::milliseconds IdleTime{1000};
// A connection holding fewer bytes of the records not yet taken never waits for them.
constexpr std::size_t RecordAllowance = std::size_t{16} << 10;

// One line on standard error, in one write.
void tell(const std::string& line) {
    const std::string text = "printer simulator: " + line + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
}

std::string quote(const std::string& text) { return Json(text).dump(); }

std::string memberText(const Json& root, const char* name) {
    auto it = root.find(name);
    if (it == root.end()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// Just past the closing quote of the string whose opening quote is at `from`; npos when it does not
// end.
std::size_t stringEnd(std::string_view text, std::size_t from) {
    for (std::size_t i = from + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// Where the member value that starts at `from` ends: at the comma or closing brace after it,
// outside strings, objects and arrays; npos when neither comes.
std::size_t valueEnd(std::string_view text, std::size_t from) {
    int depth = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            i = stringEnd(text, i);
            if (i == std::string_view::npos) return i;
            --i;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        } else if ((c == ',' || c == '}') && depth == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::size_t pastBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
    return at;
}

// A top-level member of an object that does not parse as a whole, as far as it can be read: the
// members before it are skipped, and its value is a string that parses by itself. "" when it
// cannot be read.
std::string readableMember(std::string_view object, std::string_view name) {
    for (std::size_t at = pastBlanks(object, 1);; at = pastBlanks(object, at)) {
        if (at >= object.size() || object[at] != '"') return "";
        const std::size_t nameEnd = stringEnd(object, at);
        if (nameEnd == std::string_view::npos) return "";
        const Json key = Json::parse(object.substr(at, nameEnd - at), nullptr, false);
        at = pastBlanks(object, nameEnd);
        if (at >= object.size() || object[at] != ':') return "";
        const std::size_t from = pastBlanks(object, at + 1);
        const std::size_t end = valueEnd(object, from);
        if (end == std::string_view::npos) return "";
        if (key.is_string() && key.get<std::string>() == name) {
            const Json value = Json::parse(object.substr(from, end - from), nullptr, false);
            return value.is_string() ? value.get<std::string>() : "";
        }
        if (object[end] == '}') return "";
        at = end + 1;
    }
}

Request parseRequest(std::string text) {
    Request request;
    request.text = std::move(text);
    Json root = Json::parse(request.text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        request.command = readableMember(request.text, "Command");
        request.from = readableMember(request.text, "From");
        request.trackNo = readableMember(request.text, "TrackNo");
        return request;
    }
    request.valid = true;
    request.command = memberText(root, "Command");
    request.from = memberText(root, "From");
    request.trackNo = memberText(root, "TrackNo");
    if (auto it = root.find("Content"); it != root.end()) request.content = it->dump();
    return request;
}

enum class Written { All, Failed, TimedOut };

// Writes every byte; stops when the peer fails, the stop fd becomes readable, or, with patience,
// the peer takes nothing for that long: the socket takes no more bytes, and what it holds for the
// peer does not shrink.
Written writeAll(int fd, const std::string& bytes, int stopFd,
                 std::optional<std::chrono::milliseconds> patience = std::nullopt) {
    std::size_t sent = 0;
    auto progress = SteadyClock::now();
    int held = -1;  // what the socket held for the peer at the last look; -1 after bytes went in
    while (sent < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            progress = SteadyClock::now();
            held = -1;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return Written::Failed;
        int wait = -1;
        if (patience) {
            int holds = 0;
            ::ioctl(fd, SIOCOUTQ, &holds);
            if (held >= 0 && holds < held) progress = SteadyClock::now();
            held = holds;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(progress + *patience - SteadyClock::now());
            if (left.count() <= 0) return Written::TimedOut;
            // A peer that reads slowly makes room for more bytes only now and then: what it took
            // is looked at every 50 ms.
            wait = static_cast<int>(std::min<long long>(left.count(), 50));
        }
        pollfd p[2] = {{fd, POLLOUT, 0}, {stopFd, POLLIN, 0}};
        if (::poll(p, 2, wait) > 0 && p[1].revents) return Written::Failed;
    }
    return Written::All;
}

int listenOn(const std::string& address, std::uint16_t port) {
    if (!isLoopbackAddress(address)) {
        throw std::runtime_error("printer simulator: " + address + " is not a 127.0.0.0/8 address");
    }
    in_addr addr{};
    ::inet_pton(AF_INET, address.c_str(), &addr);
    // Non-blocking, so that the accept loop takes every waiting connection and then goes back to
    // waiting; the connections it accepts block.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) throw std::runtime_error("printer simulator: socket failed");
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr = addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        int error = errno;
        ::close(fd);
        const std::string message = "printer simulator: cannot listen on " + address + ":" +
                                    std::to_string(port) + ": " + std::strerror(error);
        if (error == EADDRINUSE) throw AddressInUse(message);
        throw std::runtime_error(message);
    }
    return fd;
}

}  // namespace

bool isLoopbackAddress(const std::string& text) {
    in_addr addr{};
    return ::inet_pton(AF_INET, text.c_str(), &addr) == 1 && (ntohl(addr.s_addr) >> 24) == 127;
}

Step send(std::string bytes) { return {Step::Kind::Send, std::move(bytes), {}}; }
Step pause(std::chrono::milliseconds duration) { return {Step::Kind::Pause, {}, duration}; }
Step disconnect() { return {Step::Kind::Disconnect, {}, {}}; }
Step reset() { return {Step::Kind::Reset, {}, {}}; }

std::string replyTo(const Request& request, const std::string& command,
                    const std::optional<std::string>& contentJson) {
    std::string frame = "{\"Command\": " + quote(command) + ", \"From\": \"printer\", \"To\": " +
                        quote(request.from) + ", \"TrackNo\": " + quote(request.trackNo);
    if (contentJson) frame += ", \"Content\": " + *contentJson;
    return frame + "}";
}

std::string alertFrame(const std::string& command, const std::string& contentJson) {
    return "{\"Command\": " + quote(command) + ", \"From\": \"printer\", \"Content\": " +
           contentJson + "}";
}

std::vector<std::string> ObjectCutter::feed(std::string_view bytes) {
    std::vector<std::string> frames;
    for (std::size_t i = 0; i < bytes.size() && overLimit_.empty(); ++i) {
        const char c = bytes[i];
        if (depth_ == 0 && c != '{') continue;  // junk between objects
        frame_ += c;
        if (frame_.size() > maxBytes_) {
            overLimit_ = "an object of more than " + std::to_string(maxBytes_) + " bytes";
        } else if (inString_) {
            if (escaped_) {
                escaped_ = false;
            } else if (c == '\\') {
                escaped_ = true;
            } else if (c == '"') {
                inString_ = false;
            }
        } else if (c == '"') {
            inString_ = true;
        } else if (c == '{' || c == '[') {
            if (c == '{') ++depth_;
            if (++nesting_ > maxNesting_) overLimit_ = "an object nested more than " + std::to_string(maxNesting_) + " deep";
        } else if (c == '}' || c == ']') {
            if (nesting_ > 0) --nesting_;
            if (c == '}' && --depth_ == 0) {
                frames.push_back(std::move(frame_));
                frame_.clear();
                nesting_ = 0;
            }
        }
    }
    if (!overLimit_.empty()) std::string().swap(frame_);
    return frames;
}

struct PrinterSimulator::Connection {
    int fd;
    int number;
    std::uint16_t port;
    // One writer at a time, each in its turn, and the fd closes only between turns. (A turn rather
    // than a timed mutex, whose timed wait the thread sanitizer does not see.)
    std::mutex writeMutex;
    std::condition_variable turnFree;
    bool writing = false;  // guarded by writeMutex: a writer has the turn
    bool closed = false;   // guarded by writeMutex, and constant during a turn; the fd stays open
                           // while in connections_

    // Waits for the turn to write; false when the deadline comes first.
    bool takeTurn(std::optional<SteadyClock::time_point> deadline = std::nullopt) {
        std::unique_lock lock(writeMutex);
        const auto free = [this] { return !writing; };
        if (deadline && !turnFree.wait_until(lock, *deadline, free)) return false;
        turnFree.wait(lock, free);
        writing = true;
        return true;
    }
    void giveTurn() {
        {
            std::lock_guard lock(writeMutex);
            writing = false;
        }
        turnFree.notify_all();
    }
    bool shut = false;    // guarded by mutex_: shut down, to end
    bool parked = false;  // guarded by mutex_: in parkedFd_, without a thread
    // Kept by the threads that serve it, one after another.
    ObjectCutter cutter{MaxFrameBytes, MaxNesting};
    std::size_t unfinished = 0;  // what its object not ended yet holds
};

PrinterSimulator::PrinterSimulator() : PrinterSimulator(Options{}) {}

PrinterSimulator::PrinterSimulator(const std::string& address) : PrinterSimulator(Options{address}) {}

PrinterSimulator::PrinterSimulator(Options options) : options_(std::move(options)) {
    if (options_.address.empty()) {
        // A free loopback address of its own: 127.x.y.z with x from 100 to 199.
        std::random_device seed;
        std::mt19937 random(seed());
        for (int attempt = 0; attempt < 200 && managementListener_ < 0; ++attempt) {
            std::string address = "127." + std::to_string(100 + random() % 100) + "." +
                                  std::to_string(random() % 256) + "." +
                                  std::to_string(1 + random() % 254);
            try {
                bindBoth(address);
                options_.address = address;
            } catch (const std::runtime_error&) {
            }
        }
        if (managementListener_ < 0) throw std::runtime_error("printer simulator: no free address");
    } else {
        bindBoth(options_.address);
    }
    acceptEventFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    parkedFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (acceptEventFd_ < 0 || parkedFd_ < 0 || ::pipe2(wakeFds_, O_CLOEXEC) != 0) {
        for (int fd : {managementListener_, rawListener_, acceptEventFd_, parkedFd_}) {
            if (fd >= 0) ::close(fd);
        }
        throw std::runtime_error("printer simulator: pipe failed");
    }
    endOfLife_ = SteadyClock::now() + options_.lifetime;
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

void PrinterSimulator::bindBoth(const std::string& address) {
    int management = listenOn(address, options_.managementPort);
    try {
        rawListener_ = listenOn(address, options_.rawPort);
    } catch (...) {
        ::close(management);
        throw;
    }
    managementListener_ = management;
}

PrinterSimulator::~PrinterSimulator() { stop(); }

void PrinterSimulator::stop() {
    std::map<int, std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && !acceptThread_.joinable()) return;
        if (!stopping_) stopServingLocked();
    }
    if (acceptThread_.joinable()) acceptThread_.join();
    {
        std::lock_guard lock(mutex_);
        threads.swap(threads_);
        ended_.clear();
    }
    for (auto& [worker, thread] : threads) thread.join();
    {
        // The connections that their threads closed as they ended, those that waited without a
        // thread, and those that no thread took at the end.
        std::lock_guard lock(mutex_);
        for (auto& [number, c] : connections_) {
            if (c->parked) closeFd(*c);
        }
        for (auto& c : unserved_) closeFd(*c);
        unserved_.clear();
        connections_.clear();
        untaken_.clear();
        open_.clear();
        unfinishedBytes_ = 0;
    }
    for (int* fd : {&managementListener_, &rawListener_, &wakeFds_[0], &wakeFds_[1], &acceptEventFd_, &parkedFd_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

// Called with mutex_ held: every thread ends, also one blocked in a write, a pause or waiting for
// its records to be taken; they wait on the wake pipe, which stays readable, or on a condition
// that sees stopping_.
void PrinterSimulator::stopServingLocked() {
    stopping_ = true;
    char b = 1;
    [[maybe_unused]] auto n = ::write(wakeFds_[1], &b, 1);
    changed_.notify_all();
    unservedChanged_.notify_all();
    roomMade_.notify_all();
}

// Called with mutex_ held. Wakes the connection's thread, also one blocked in a write or waiting
// for its records to be taken. The descriptors of connections_ are still open: a connection leaves
// it before its fd is closed.
void PrinterSimulator::shutDownLocked(Connection& connection) {
    if (stopping_) return;  // its thread ends, and may have closed the fd
    ::shutdown(connection.fd, SHUT_RDWR);
    connection.shut = true;
}

// Called with mutex_ held; the caller notifies roomMade_.
void PrinterSimulator::shutDownConnectionsLocked() {
    for (auto& [number, c] : connections_) shutDownLocked(*c);
}

void PrinterSimulator::acceptLoop() {
    // Out of descriptors, the listeners stay readable: the loop leaves them alone until one of the
    // connections closes (or, for descriptors that others in the process free, a second passes).
    bool outOfDescriptors = false;
    while (true) {
        pollfd fds[5] = {{wakeFds_[0], POLLIN, 0},
                         {acceptEventFd_, POLLIN, 0},
                         {parkedFd_, POLLIN, 0},
                         {managementListener_, POLLIN, 0},
                         {rawListener_, POLLIN, 0}};
        auto left = std::chrono::ceil<std::chrono::milliseconds>(endOfLife_ - SteadyClock::now()).count();
        if (outOfDescriptors) left = std::min<long long>(left, 1000);
        ::poll(fds, outOfDescriptors ? 3 : 5, static_cast<int>(std::clamp<long long>(left, 0, 1 << 30)));
        if (stopping_) return;
        if (SteadyClock::now() >= endOfLife_) {
            // Out of time: stop serving, as stop() would (without joining this thread).
            std::lock_guard lock(mutex_);
            if (!stopping_) stopServingLocked();
            return;
        }
        if (fds[1].revents & POLLIN) joinEnded();
        if (fds[2].revents & POLLIN) unparkReady();
        const bool retry = outOfDescriptors;
        outOfDescriptors = false;
        if (retry || (fds[3].revents & POLLIN)) {
            outOfDescriptors = !acceptWaiting(managementListener_, options_.managementPort);
        }
        if (retry || (fds[4].revents & POLLIN)) {
            outOfDescriptors = !acceptWaiting(rawListener_, options_.rawPort) || outOfDescriptors;
        }
    }
}

// Accepts every connection that waits on the listener and hands it to an idle connection thread,
// or to a new one; or, with many threads, lets it wait for its first bytes without one. False when
// out of descriptors.
bool PrinterSimulator::acceptWaiting(int listener, std::uint16_t port) {
    int fd;
    while ((fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0) {
        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        connection->port = port;
        std::string noThread;  // why no thread could start for it
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                ::close(fd);
                return true;
            }
            connection->number = ++acceptedAll_;
            ++accepted_[port];
            ++open_[port];
            connections_.emplace(connection->number, connection);
            if (!threadsScarceLocked() || !parkLocked(*connection)) {
                noThread = queueLocked(connection);
            }
        }
        changed_.notify_all();
        if (!noThread.empty()) refuse(connection, noThread);
    }
    const int error = errno;
    if (error != EMFILE && error != ENFILE && error != ENOBUFS && error != ENOMEM) return true;
    if (!toldOutOfDescriptors_) {
        tell(std::string("cannot accept a connection: ") + std::strerror(error) +
             "; new connections wait until a descriptor is free");
        toldOutOfDescriptors_ = true;
    }
    return false;
}

// Called with mutex_ held: the connection waits for bytes without a thread, in parkedFd_, where
// the accept loop watches it. False when it cannot be put there.
bool PrinterSimulator::parkLocked(Connection& connection) {
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    event.data.u64 = static_cast<std::uint64_t>(connection.number);
    connection.parked = ::epoll_ctl(parkedFd_, EPOLL_CTL_ADD, connection.fd, &event) == 0;
    return connection.parked;
}

// Called with mutex_ held: hands the connection to an idle connection thread, or to a new one.
// Why no thread could start for it; empty when one serves it.
std::string PrinterSimulator::queueLocked(std::shared_ptr<Connection> connection) {
    if (idleThreads_ <= unserved_.size()) {
        try {
            const int worker = threadsStarted_ + 1;
            threads_.emplace(worker, std::thread([this, worker] { work(worker); }));
            threadsStarted_ = worker;
        } catch (const std::system_error& e) {
            threadFailed_ = true;
            return e.what();
        }
    }
    unserved_.push_back(std::move(connection));
    unservedChanged_.notify_one();
    return "";
}

// Closes a connection for which no thread could start, with a line.
void PrinterSimulator::refuse(const std::shared_ptr<Connection>& connection, const std::string& noThread) {
    tell("cannot start a thread for connection " + std::to_string(connection->number) + " (" + noThread +
         "); closing it");
    close(*connection);
}

// Hands the connections that wait without a thread and have bytes (or have ended) to threads.
void PrinterSimulator::unparkReady() {
    epoll_event events[64];
    int n;
    while ((n = ::epoll_wait(parkedFd_, events, 64, 0)) > 0) {
        for (int i = 0; i < n; ++i) {
            std::shared_ptr<Connection> connection;
            std::string noThread;
            {
                std::lock_guard lock(mutex_);
                auto it = connections_.find(static_cast<int>(events[i].data.u64));
                if (stopping_ || it == connections_.end() || !it->second->parked) continue;
                connection = it->second;
                ::epoll_ctl(parkedFd_, EPOLL_CTL_DEL, connection->fd, nullptr);
                connection->parked = false;
                noThread = queueLocked(connection);
            }
            if (!noThread.empty()) refuse(connection, noThread);
        }
    }
}

// A connection thread: serves one connection after another, and ends after a second without one.
void PrinterSimulator::work(int worker) {
    std::unique_lock lock(mutex_);
    while (true) {
        ++idleThreads_;
        const bool given = unservedChanged_.wait_for(lock, std::chrono::seconds(1),
                                                     [this] { return stopping_ || !unserved_.empty(); });
        --idleThreads_;
        if (!given || stopping_) break;
        auto connection = std::move(unserved_.front());
        unserved_.pop_front();
        lock.unlock();
        serve(std::move(connection));
        if (stopping_) return;  // stop() joins it
        lock.lock();
    }
    ended_.push_back(worker);
    lock.unlock();
    ::eventfd_write(acceptEventFd_, 1);  // the accept loop joins this thread
}

// Joins the connection threads that have ended.
void PrinterSimulator::joinEnded() {
    eventfd_t count = 0;
    ::eventfd_read(acceptEventFd_, &count);
    std::vector<std::thread> ended;
    {
        std::lock_guard lock(mutex_);
        for (int worker : ended_) ended.push_back(std::move(threads_.extract(worker).mapped()));
        ended_.clear();
    }
    for (auto& thread : ended) thread.join();
}

// Called with mutex_ held: the connection's records hold that many more bytes.
void PrinterSimulator::recordLocked(int connection, std::size_t bytes) {
    recordedBytes_ += bytes;
    untaken_[connection] += bytes;
}

// Called with mutex_ held: records that held that many bytes were taken.
void PrinterSimulator::forgetLocked(int connection, std::size_t bytes) {
    recordedBytes_ -= bytes;
    if (auto it = untaken_.find(connection); it != untaken_.end()) it->second -= bytes;
}

// Before the connection reads more: waits while the records are full and it holds its part of
// them. False when it is to end.
bool PrinterSimulator::waitForRoom(const Connection& connection) {
    std::unique_lock lock(mutex_);
    roomMade_.wait(lock, [&] {
        const auto own = untaken_.find(connection.number);
        return stopping_ || connection.shut || recordedBytes_ < options_.recordLimit || own == untaken_.end() ||
               own->second < RecordAllowance;
    });
    return !stopping_;
}

// Called when a connection's object not ended yet holds `now` bytes instead of `held`. False when
// that takes what such objects hold on all connections beyond their limit.
bool PrinterSimulator::holdUnfinished(std::size_t& held, std::size_t now) {
    std::lock_guard lock(mutex_);
    unfinishedBytes_ = unfinishedBytes_ - held + now;
    const bool grew = now > held;
    held = now;
    return !grew || unfinishedBytes_ <= MaxUnfinishedBytes;
}

namespace {

std::size_t recordSize(const Received& received) { return sizeof received + received.bytes.size(); }

std::size_t recordSize(const Request& request) {
    return sizeof request + request.text.size() + request.command.size() + request.from.size() +
           request.trackNo.size() + request.content.size();
}

}  // namespace

// Called with mutex_ held: whether an idle connection is to wait without a thread.
bool PrinterSimulator::threadsScarceLocked() const {
    return threads_.size() >= ThreadsForIdleConnections || threadFailed_;
}

// Serves the connection until it closes or, with many threads, until it sends nothing for a
// while: it then waits for bytes without a thread.
void PrinterSimulator::serve(std::shared_ptr<Connection> connection) {
    ObjectCutter& cutter = connection->cutter;
    char buffer[ReadBytes];
    bool open = true;
    while (open && waitForRoom(*connection)) {
        // Stopping wakes every connection through the pipe.
        pollfd p[2] = {{connection->fd, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (::poll(p, 2, static_cast<int>(IdleTime.count())) == 0) {
            std::lock_guard lock(mutex_);
            if (!stopping_ && threadsScarceLocked() && parkLocked(*connection)) return;
            continue;
        }
        if (stopping_) break;
        if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        ssize_t n = ::recv(connection->fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const std::string_view bytes(buffer, static_cast<std::size_t>(n));
        {
            std::lock_guard lock(mutex_);
            received_.push_back({SteadyClock::now(), connection->port, std::string(bytes), connection->number});
            recordLocked(connection->number, recordSize(received_.back()));
        }
        changed_.notify_all();
        if (connection->port != options_.managementPort) continue;
        std::vector<std::string> frames = cutter.feed(bytes);
        const bool withinTotal = holdUnfinished(connection->unfinished, cutter.unfinished().size());
        for (auto& frame : frames) {
            Request request = parseRequest(std::move(frame));
            request.connection = connection->number;
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
                recordLocked(connection->number, recordSize(request));
            }
            changed_.notify_all();
            for (const Step& step : scriptFor(request)) {
                if (step.kind == Step::Kind::Send) {
                    connection->takeTurn();
                    writeAll(connection->fd, step.bytes, wakeFds_[0]);
                    connection->giveTurn();
                } else if (step.kind == Step::Kind::Pause) {
                    std::unique_lock lock(mutex_);
                    changed_.wait_for(lock, step.duration, [this] { return stopping_.load(); });
                } else {
                    if (step.kind == Step::Kind::Reset) {
                        linger abort{1, 0};
                        ::setsockopt(connection->fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
                    }
                    open = false;
                    break;
                }
            }
            if (!open) break;
        }
        if (open && !cutter.overLimit().empty()) {
            tell("connection " + std::to_string(connection->number) + " sent " + cutter.overLimit() + "; closing it");
            open = false;
        } else if (open && !withinTotal) {
            tell("connection " + std::to_string(connection->number) +
                 ": the objects begun and not ended on all connections would hold more than " +
                 std::to_string(MaxUnfinishedBytes) + " bytes; closing it");
            open = false;
        }
    }
    if (stopping_) {
        // stop() forgets it once every connection thread has ended: a thread that ends takes no
        // lock that all of them share.
        closeFd(*connection);
        return;
    }
    close(*connection);
}

// Closes the fd between two writers' turns.
void PrinterSimulator::closeFd(Connection& connection) {
    std::unique_lock lock(connection.writeMutex);
    connection.turnFree.wait(lock, [&] { return !connection.writing; });
    connection.closed = true;
    ::close(connection.fd);
}

// Closes the connection and lets go of what is kept for it.
void PrinterSimulator::close(Connection& connection) {
    {
        std::lock_guard lock(mutex_);
        connections_.erase(connection.number);
        untaken_.erase(connection.number);
        unfinishedBytes_ -= connection.unfinished;
    }
    closeFd(connection);
    {
        std::lock_guard lock(mutex_);
        --open_[connection.port];
    }
    changed_.notify_all();
    ::eventfd_write(acceptEventFd_, 1);  // a descriptor is free for the accept loop
}

void PrinterSimulator::on(const std::string& command, Responder responder) {
    std::lock_guard lock(mutex_);
    responders_[command] = std::move(responder);
}

void PrinterSimulator::onAny(Responder responder) {
    std::lock_guard lock(mutex_);
    fallback_ = std::move(responder);
}

void PrinterSimulator::enableSettingsPrinter(std::map<std::string, std::string> values,
                                             std::map<std::string, std::string> properties) {
    std::lock_guard lock(mutex_);
    settingsPrinterOn_ = true;
    values_ = std::move(values);
    properties_ = std::move(properties);
}

std::map<std::string, std::string> PrinterSimulator::settingValues() const {
    std::lock_guard lock(mutex_);
    return values_;
}

std::vector<Step> PrinterSimulator::scriptFor(const Request& request) {
    Responder responder;
    {
        std::lock_guard lock(mutex_);
        if (auto it = responders_.find(request.command); request.valid && it != responders_.end()) {
            responder = it->second;
        } else if (fallback_) {
            responder = fallback_;
        } else if (!request.valid) {
            // Answered below, without the lock.
        } else if (configurationStoreOn_ &&
                   (request.command == "Cfg.Upload" || request.command == "Cfg.Download")) {
            return configurationStore(request);
        } else if (settingsPrinterOn_) {
            return settingsPrinter(request);
        }
    }
    if (responder) return responder(request);
    if (!request.valid && !request.command.empty()) return {send(replyTo(request, "Failure"))};
    if (!request.valid) {
        tell("connection " + std::to_string(request.connection) +
             " sent an object that is not JSON, with no \"Command\" to be read; not answering it");
    }
    return {};
}

// Called with mutex_ held.
std::vector<Step> PrinterSimulator::settingsPrinter(const Request& request) {
    Json content = Json::parse(request.content.empty() ? "{}" : request.content, nullptr, false);
    if (content.is_discarded() || !content.is_object()) return {send(replyTo(request, "Failure"))};
    const bool all = content.contains("all");
    Json answer = Json::object();
    if (request.command == "Cfg.Item") {
        bool writes = false;
        bool ok = true;
        for (auto& [name, value] : content.items()) {
            if (value.is_null()) continue;
            writes = true;
            if (!values_.count(name)) {
                ok = false;
                continue;
            }
            values_[name] = value.is_string() ? value.get<std::string>() : value.dump();
        }
        if (writes) return {send(replyTo(request, ok ? "Success" : "Failure"))};
        for (const auto& [name, value] : values_) {
            if (all || content.contains(name)) answer[name] = value;
        }
        return {send(replyTo(request, "Cfg.Item", answer.dump()))};
    }
    if (request.command == "Cfg.Prop") {
        for (const auto& [name, text] : properties_) {
            if (!all && !content.contains(name)) continue;
            Json object = Json::parse(text, nullptr, false);
            if (!object.is_discarded()) answer[name] = object;
        }
        return {send(replyTo(request, "Cfg.Prop", answer.dump()))};
    }
    return {};
}

void PrinterSimulator::enableConfigurationStore(std::map<int, std::string> configurations) {
    std::lock_guard lock(mutex_);
    configurationStoreOn_ = true;
    configurations_ = std::move(configurations);
}

std::map<int, std::string> PrinterSimulator::storedConfigurations() const {
    std::lock_guard lock(mutex_);
    return configurations_;
}

// Called with mutex_ held.
std::vector<Step> PrinterSimulator::configurationStore(const Request& request) {
    Json content = Json::parse(request.content.empty() ? "null" : request.content, nullptr, false);
    // A number the store cannot hold is refused, not narrowed onto another one.
    const Json* numberMember = content.is_object() && content.contains("Number") ? &content["Number"] : nullptr;
    const bool fits = numberMember && (numberMember->is_number_unsigned()
                                           ? numberMember->get<std::uint64_t>() <= INT_MAX
                                           : numberMember->is_number_integer() &&
                                                 numberMember->get<std::int64_t>() >= INT_MIN &&
                                                 numberMember->get<std::int64_t>() <= INT_MAX);
    if (!fits) return {send(replyTo(request, "Failure"))};
    const int number = numberMember->get<int>();
    if (request.command == "Cfg.Download") {
        configurations_[number] = request.content;
        return {send(replyTo(request, "Success"))};
    }
    auto it = configurations_.find(number);
    if (it == configurations_.end()) return {send(replyTo(request, "Failure"))};
    return {send(replyTo(request, "Success", it->second))};
}

void PrinterSimulator::push(const std::string& bytes) {
    std::vector<std::shared_ptr<Connection>> targets;
    {
        std::lock_guard lock(mutex_);
        for (auto& [number, c] : connections_) {
            if (c->port == options_.managementPort) targets.push_back(c);
        }
    }
    for (auto& c : targets) {
        c->takeTurn();
        if (!c->closed) writeAll(c->fd, bytes, wakeFds_[0]);
        c->giveTurn();
    }
}

bool PrinterSimulator::pushTo(int connection, const std::string& bytes, std::chrono::milliseconds patience) {
    std::shared_ptr<Connection> target;
    {
        std::lock_guard lock(mutex_);
        if (auto it = connections_.find(connection); it != connections_.end()) target = it->second;
    }
    if (!target) return false;
    // A reply blocked on a client that does not read holds the turn: that counts as taking nothing.
    if (target->takeTurn(SteadyClock::now() + patience)) {
        const Written written = target->closed ? Written::Failed : writeAll(target->fd, bytes, wakeFds_[0], patience);
        target->giveTurn();
        if (written != Written::TimedOut) return written == Written::All;
    }
    if (!dropConnection(connection)) return false;
    tell("connection " + std::to_string(connection) + " took nothing for " + std::to_string(patience.count()) +
         " ms; closing it");
    return false;
}

bool PrinterSimulator::dropConnection(int connection) {
    {
        std::lock_guard lock(mutex_);
        auto it = connections_.find(connection);
        if (it == connections_.end()) return false;
        shutDownLocked(*it->second);
    }
    roomMade_.notify_all();
    return true;
}

void PrinterSimulator::dropConnections() {
    {
        std::lock_guard lock(mutex_);
        shutDownConnectionsLocked();
    }
    roomMade_.notify_all();
}

std::vector<Received> PrinterSimulator::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::string PrinterSimulator::receivedOn(std::uint16_t port) const {
    std::lock_guard lock(mutex_);
    std::string all;
    for (const auto& r : received_) {
        if (r.port == port) all += r.bytes;
    }
    return all;
}

std::vector<Request> PrinterSimulator::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

template <typename Record>
std::vector<Record> PrinterSimulator::takeRecords(std::vector<Record>& records) {
    std::vector<Record> taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(records);
        for (const auto& r : taken) forgetLocked(r.connection, recordSize(r));
    }
    roomMade_.notify_all();
    return taken;
}

std::vector<Received> PrinterSimulator::takeReceived() { return takeRecords(received_); }

std::vector<Request> PrinterSimulator::takeRequests() { return takeRecords(requests_); }

bool PrinterSimulator::waitForRequests(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= n; });
}

int PrinterSimulator::connectionsAccepted(std::uint16_t port) const {
    std::lock_guard lock(mutex_);
    auto it = accepted_.find(port);
    return it == accepted_.end() ? 0 : it->second;
}

int PrinterSimulator::openConnections(std::uint16_t port) const {
    std::lock_guard lock(mutex_);
    auto it = open_.find(port);
    return it == open_.end() ? 0 : it->second;
}

bool PrinterSimulator::waitForAccepted(std::uint16_t port, int n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        auto it = accepted_.find(port);
        return it != accepted_.end() && it->second >= n;
    });
}

bool PrinterSimulator::connectionOpen(int connection) const {
    std::lock_guard lock(mutex_);
    return connections_.contains(connection);
}

std::size_t PrinterSimulator::connectionThreads() const {
    std::lock_guard lock(mutex_);
    return threads_.size();
}

bool PrinterSimulator::waitForOpenConnections(std::uint16_t port, int n,
                                              std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        auto it = open_.find(port);
        return (it == open_.end() ? 0 : it->second) == n;
    });
}

}  // namespace tarnkit::test
