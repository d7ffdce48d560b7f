#pragma once
// A label printer on a loopback address, for tests and demos.
//
// It listens on a 127.0.0.0/8 address (never any other; an empty address picks a free one at
// random from 127.100.0.0 to 127.199.255.255) on the management port (3007 unless told
// otherwise) and on a raw print port (9100 unless told otherwise). Each test takes its own
// address, so every simulator can use the real port numbers side by side. It stops when
// destroyed, or by itself when its lifetime runs out.
//
// Scripting (all of it may be changed while clients are connected):
// - Incoming management bytes are cut into top-level JSON objects (string-aware brace count;
//   bytes outside an object are ignored). Each object is a Request.
// - The script for a request is the Responder registered for its "Command" with on(), else the
//   one set with onAny(), else the built-in settings printer and configuration store when
//   enabled (enableSettingsPrinter(), enableConfigurationStore()), else nothing: the printer
//   stays silent. A request that is not JSON goes to the onAny() responder; without one it is
//   answered "Failure" when its "Command" can still be read (see Request::valid), and otherwise
//   not at all, with a line on standard error.
// - A responder returns Steps, run in order on that connection: send(bytes) writes them in one
//   write, pause(ms) waits real milliseconds, disconnect() closes the connection, reset()
//   aborts it with a TCP reset. A reply and
//   an alert in one write is send(reply + alert); a frame cut across writes is send(a), pause,
//   send(b); junk and invalid UTF-8 are simply bytes given to send().
// - push(bytes) writes to every open management connection at once (unsolicited messages).
// Idle, it sleeps: its threads wake only for a connection, bytes, a step or the end, once a second
// for each connection thread whose connection is idle, and once more for an idle thread, to end.
// Recording: every byte received on either port is kept with its arrival time; requests() lists
// the management requests cut so far. A long-running program takes the records as they come
// (takeRequests(), takeReceived()), so that they do not pile up. While the records not yet taken
// hold Options::recordLimit bytes or more, a connection that holds 16 KB or more of them reads no
// more until they are taken, as a printer whose buffer is full: its client's writes wait. The
// others go on, so that a client that floods the printer does not stop it answering the rest.
// Connections: every waiting connection is accepted at once and served on a thread of its own
// while it is open. Beyond 64 connection threads, or once one could not start, a new connection
// waits for its first bytes without one, and a connection that sends nothing for a second waits
// for more without one: idle connections cost no thread, however many they are, and leave the
// threads to the others. A closed connection's record is let go as it
// closes; a thread without a connection serves the next one or ends after a second without one.
// A connection for which no thread can start (out of threads or memory) is closed, with a line on
// standard error. Out of file descriptors, new connections wait in the listen queue until one of
// its connections closes (said once on standard error). A management connection that sends an
// object of more than a megabyte (ended or not), or one with objects and arrays nested more than
// 256 deep, is closed with a line on standard error; the objects it sent before are answered. The
// objects begun and not ended on all connections together may hold 64 MB: a connection whose
// object would take them beyond is closed, with a line on standard error.

#include <atomic>
#include <chrono>
#include <climits>
#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tarnkit::test {

struct Request {
    std::string text;     // the frame as received
    std::string command;  // "Command", "" when missing
    std::string from;     // "From", "" when missing
    std::string trackNo;  // "TrackNo", "" when missing
    std::string content;  // "Content" as compact JSON text, "" when missing
    // Whether the frame parsed as JSON. When it did not, command, from and trackNo are those that
    // can still be read (string values that parse by themselves, after members that can be
    // skipped), and content is "".
    bool valid = false;
    int connection = 0;   // the connection it came on: 1 for the first accepted, and so on
};

struct Step {
    enum class Kind { Send, Pause, Disconnect, Reset };
    Kind kind;
    std::string bytes;
    std::chrono::milliseconds duration{0};
};

Step send(std::string bytes);
Step pause(std::chrono::milliseconds duration);
Step disconnect();
// Closes the connection with a TCP reset instead of an orderly end.
Step reset();

using Responder = std::function<std::vector<Step>(const Request&)>;

// Whether the text is an IPv4 address in 127.0.0.0/8, written as four decimal numbers.
bool isLoopbackAddress(const std::string& text);

// A reply frame addressed to the request's sender: {"Command": ..., "From": "printer",
// "To": <request From>, "TrackNo": <request TrackNo>[, "Content": <contentJson>]}.
std::string replyTo(const Request& request, const std::string& command,
                    const std::optional<std::string>& contentJson = std::nullopt);
// An unsolicited frame (no "To"): {"Command": <command>, "From": "printer", "Content": ...}.
std::string alertFrame(const std::string& command, const std::string& contentJson);

struct Received {
    std::chrono::steady_clock::time_point at;
    std::uint16_t port;
    std::string bytes;
    int connection = 0;  // as Request::connection numbers it
};

// Thrown when another socket holds the address and port.
class AddressInUse : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PrinterSimulator {
public:
    struct Options {
        std::string address;  // empty: pick a free one
        std::uint16_t managementPort = 3007;
        std::uint16_t rawPort = 9100;
        std::chrono::seconds lifetime{120};
        // The bytes that the records not yet taken may hold before connections wait (see above).
        std::size_t recordLimit = std::size_t{16} << 20;
    };

    // Throws std::runtime_error when the address is outside 127.0.0.0/8 or cannot be bound
    // (AddressInUse when another socket holds it).
    // On a free address of its own.
    PrinterSimulator();
    explicit PrinterSimulator(Options options);
    explicit PrinterSimulator(const std::string& address);
    ~PrinterSimulator();
    PrinterSimulator(const PrinterSimulator&) = delete;
    PrinterSimulator& operator=(const PrinterSimulator&) = delete;

    const std::string& address() const { return options_.address; }
    std::uint16_t managementPort() const { return options_.managementPort; }
    std::uint16_t rawPort() const { return options_.rawPort; }

    void on(const std::string& command, Responder responder);
    void onAny(Responder responder);
    // Answers "Cfg.Item" and "Cfg.Prop" from these tables, as a printer does: reads give the
    // named members ("all" gives every one), writes store the values and reply "Success"
    // ("Failure" when a name is unknown). Property objects are JSON object texts.
    void enableSettingsPrinter(std::map<std::string, std::string> values,
                               std::map<std::string, std::string> properties = {});
    std::map<std::string, std::string> settingValues() const;
    // Answers "Cfg.Upload" ({"Number": n}: "Success" with the stored object as Content, or
    // "Failure") and "Cfg.Download" (stores the Content object under its "Number", "Success")
    // from this table of stored-configuration objects (JSON texts) by number.
    void enableConfigurationStore(std::map<int, std::string> configurations);
    std::map<int, std::string> storedConfigurations() const;

    // Writes the bytes to every open management connection.
    void push(const std::string& bytes);
    // Writes the bytes to one connection (as Request::connection numbers it) while it is open;
    // false when it is not, or when the simulator stops. A connection that takes nothing for
    // `patience` at a time (its client does not read) is closed, with a line on standard error,
    // and false returned; one whose client reads slowly is written to for as long as it takes.
    bool pushTo(int connection, const std::string& bytes, std::chrono::milliseconds patience);
    // Ends one connection in an orderly way; false when it is not open.
    bool dropConnection(int connection);
    // Ends every open connection on both ports in an orderly way, as a printer does when it
    // restarts, and goes on listening for new ones.
    void dropConnections();

    std::vector<Received> received() const;
    // Everything received on one port, concatenated.
    std::string receivedOn(std::uint16_t port) const;
    std::vector<Request> requests() const;
    // The records so far, which are then forgotten: received(), receivedOn() and requests() start
    // afresh.
    std::vector<Received> takeReceived();
    std::vector<Request> takeRequests();
    // Waits (real time) until at least n requests have been cut; false on timeout.
    bool waitForRequests(std::size_t n, std::chrono::milliseconds timeout) const;

    // Connections accepted so far / open now, on one port.
    int connectionsAccepted(std::uint16_t port) const;
    int openConnections(std::uint16_t port) const;
    // Waits (real time) until connectionsAccepted(port) reaches n; false on timeout.
    bool waitForAccepted(std::uint16_t port, int n, std::chrono::milliseconds timeout) const;
    // Waits (real time) until openConnections(port) equals n; false on timeout.
    bool waitForOpenConnections(std::uint16_t port, int n, std::chrono::milliseconds timeout) const;
    // Whether the connection (as Request::connection numbers it) is open.
    bool connectionOpen(int connection) const;
    // The threads kept for serving connections: one per open connection (beyond 64 of them, or
    // once one could not start, per connection that sent bytes within the last second), and for a
    // second after a connection closes or waits without its thread, one waiting for the next.
    std::size_t connectionThreads() const;

    void stop();

private:
    struct Connection;
    void bindBoth(const std::string& address);
    void acceptLoop();
    bool acceptWaiting(int listener, std::uint16_t port);
    void joinEnded();
    void work(int worker);
    void stopServingLocked();
    void shutDownLocked(Connection& connection);
    void shutDownConnectionsLocked();
    bool parkLocked(Connection& connection);
    std::string queueLocked(std::shared_ptr<Connection> connection);
    void refuse(const std::shared_ptr<Connection>& connection, const std::string& noThread);
    void unparkReady();
    bool threadsScarceLocked() const;
    void serve(std::shared_ptr<Connection> connection);
    void closeFd(Connection& connection);
    void close(Connection& connection);
    bool waitForRoom(const Connection& connection);
    bool holdUnfinished(std::size_t& held, std::size_t now);
    void recordLocked(int connection, std::size_t bytes);
    void forgetLocked(int connection, std::size_t bytes);
    // Takes the records of one kind, which are then forgotten.
    template <typename Record>
    std::vector<Record> takeRecords(std::vector<Record>& records);
    std::vector<Step> scriptFor(const Request& request);
    std::vector<Step> settingsPrinter(const Request& request);
    std::vector<Step> configurationStore(const Request& request);

    Options options_;
    int managementListener_ = -1;
    int rawListener_ = -1;
    int wakeFds_[2] = {-1, -1};
    int acceptEventFd_ = -1;  // an eventfd: a connection thread has ended, or a connection closed
    int parkedFd_ = -1;       // an epoll set: the connections that wait for bytes without a thread
    bool toldOutOfDescriptors_ = false;  // the accept loop's own
    std::chrono::steady_clock::time_point endOfLife_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::atomic<bool> stopping_{false};  // set with mutex_ held
    std::map<std::string, Responder> responders_;
    Responder fallback_;
    bool settingsPrinterOn_ = false;
    std::map<std::string, std::string> values_;
    std::map<std::string, std::string> properties_;
    bool configurationStoreOn_ = false;
    std::map<int, std::string> configurations_;
    std::vector<Received> received_;
    std::vector<Request> requests_;
    std::size_t recordedBytes_ = 0;          // what received_ and requests_ hold
    std::map<int, std::size_t> untaken_;     // of that, by open connection
    std::condition_variable roomMade_;       // records taken, a connection shut down, or stopping
    std::size_t unfinishedBytes_ = 0;        // what the objects begun and not ended on all connections hold
    int acceptedAll_ = 0;
    std::map<std::uint16_t, int> accepted_;
    std::map<std::uint16_t, int> open_;
    std::map<int, std::shared_ptr<Connection>> connections_;  // the open ones, by number
    std::deque<std::shared_ptr<Connection>> unserved_;      // accepted, waiting for a thread
    std::condition_variable unservedChanged_;
    std::size_t idleThreads_ = 0;
    int threadsStarted_ = 0;
    bool threadFailed_ = false;  // a connection thread could not start
    std::map<int, std::thread> threads_;  // connection threads by their own number, until joined
    std::vector<int> ended_;              // connection threads that have ended, to join
    std::thread acceptThread_;
};

// Cuts top-level JSON objects out of a stream as it arrives (braces inside strings do not count;
// bytes outside an object are dropped), looking at each byte once.
class ObjectCutter {
public:
    ObjectCutter() = default;
    // An object longer than maxBytes, or with objects and arrays nested deeper than maxNesting (the
    // object itself is 1), stops the cutting: that object and every byte after it are dropped, and
    // overLimit() says which limit it broke.
    ObjectCutter(std::size_t maxBytes, int maxNesting) : maxBytes_(maxBytes), maxNesting_(maxNesting) {}

    // The objects that the bytes complete.
    std::vector<std::string> feed(std::string_view bytes);
    // The object begun and not ended yet.
    const std::string& unfinished() const { return frame_; }
    // "an object of more than N bytes" or "an object nested more than N deep"; empty while no
    // object broke a limit.
    const std::string& overLimit() const { return overLimit_; }

private:
    std::size_t maxBytes_ = SIZE_MAX;
    int maxNesting_ = INT_MAX;
    std::string frame_;
    std::string overLimit_;
    int depth_ = 0;    // of braces: the object ends when it is back at 0
    int nesting_ = 0;  // of braces and brackets
    bool inString_ = false;
    bool escaped_ = false;
};

}  // namespace tarnkit::test
