/*
 * Drives a printer link over one stream pair. Initialisation builds the pair unopened, open()
 * starts the connect, and writes and reads then work on the streams until close() takes them away,
 * after which the link needs a new initialisation. The stream pointers are shared between threads
 * under mutex_; operations copy them out first, so a blocking call does not hold the mutex.
 * Replies are collected in three ways: until the line falls quiet, until a token appears, or in
 * timed windows that put unfinished data back.
 */
#include "tarnkit/connections/link/TcpComm.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tarnkit/connections/link/Descriptors.h"
#include "tarnkit/support/Clock.h"
#include "tarnkit/support/Log.h"
#include "tarnkit/support/Numbers.h"
#include "tarnkit/support/Wait.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;

double millisecondsSince(Clock::TimePoint start) {
    return std::chrono::duration<double, std::milli>(clockNow() - start).count();
}

// Sleeps until bytes arrive, the stream is over, the wake descriptor fires or the deadline.
Readiness waitForBytes(const std::shared_ptr<InputStream>& in, Clock::TimePoint deadline, int wakeFd = -1) {
    // Bytes can come only from this path, so callers may use the stream without a null check after
    // that result.
    if (in) return in->waitForBytes(deadline, wakeFd);
    // No stream: nothing can arrive.
    if (wakeFd >= 0) {
        return pauseOrWake(deadline - clockNow(), wakeFd) ? Readiness::Woken : Readiness::TimedOut;
    }
    auto left = deadline - clockNow();
    if (left > Clock::Duration::zero()) pauseFor(left);
    return Readiness::TimedOut;
}

void logStreamEvent(SocketStream& stream, std::uint64_t eventCode) {
    if (eventCode == kStreamEventOpenCompleted) {
        log::line("Stream opened successfully.");
    } else if (eventCode == kStreamEventErrorOccurred) {
        log::line("Stream error occurred: " + stream.streamError().value_or("(null)"));
    }
}

}  // namespace

TcpComm::TcpComm() = default;

TcpComm::~TcpComm() {
    std::lock_guard lock(mutex_);
    // A stream still held by a running call can outlive the link; without its delegate it logs no
    // further events.
    if (inputStream_) inputStream_->setDelegate({});
    if (outputStream_) outputStream_->setDelegate({});
}

std::shared_ptr<TcpComm> TcpComm::withIPAddress(const std::string& host, std::uint64_t port) {
    auto link = std::make_shared<TcpComm>();
    if (!link->initWithIPAddress(host, port)) return nullptr;
    return link;
}

// The normalised descriptor must split at ':' into exactly three parts, of which the second is
// kept as host and the third as port. A failure returns before the members are touched, so an
// earlier setup stays as it was.
bool TcpComm::initWithIPAddress(const std::string& host, std::uint64_t port) {
    std::string descriptor = descriptorUseIp(host, std::to_string(port));
    auto parts = splitText(validateDescriptor(descriptor, 0), ':');
    if (parts.size() != 3) {
        log::line("Invalid descriptor format: " + descriptor);
        return false;
    }
    // Ports beyond 65535 cannot be connected to; they behave like an unreachable printer.
    long connectPort = leadingInteger(parts[2]);
    // A third part of 70000 gives a pair for port 0, while port_ still records 70000.
    auto streams = makeStreamPair(host, connectPort > 0 && connectPort <= 65535
                                            ? static_cast<std::uint16_t>(connectPort)
                                            : 0);
    // Holds nothing of this link: a call under way when the link goes still finishes.
    auto receiver = [](SocketStream& stream, std::uint64_t code) { logStreamEvent(stream, code); };
    streams.input->setDelegate(receiver);
    streams.output->setDelegate(receiver);
    connectionSettingsWithIP(parts[1], static_cast<std::uint64_t>(connectPort));
    std::lock_guard lock(mutex_);
    setIsConnected(false);
    descriptor_ = descriptor;
    inputStream_ = std::move(streams.input);
    outputStream_ = std::move(streams.output);
    connected_ = false;
    return true;
}

void TcpComm::streamHandleEvent(SocketStream& stream, std::uint64_t eventCode) { logStreamEvent(stream, eventCode); }

void TcpComm::connectionSettingsWithIP(const std::string& host, std::uint64_t port) {
    std::lock_guard lock(mutex_);
    ip_ = host;
    port_ = port;
}

std::string TcpComm::descriptorUseIp(const std::string& host, const std::string& port) {
    return tcpDescriptor(host, port);
}

std::string TcpComm::validateDescriptor(const std::string& text, long portType) {
    return normalizeTcpDescriptor(text, portType);
}

// Both streams share one connection, so the second open() starts nothing new. connected_ turns
// true once the connect has been started, not when the printer has accepted it; linkLost() is what
// later shows a failed connect.
void TcpComm::open() {
    auto in = inputStream();
    auto out = outputStream();
    if (!in || !out) return;
    in->open();
    out->open();
    connected_ = true;
}

bool TcpComm::isConnected() { return connected_.load(); }

void TcpComm::close() {
    log::line("closing TcpComm");
    std::shared_ptr<InputStream> in;
    std::shared_ptr<OutputStream> out;
    {
        // The pointers are taken out under the lock and the streams closed after it, so a second
        // close() finds nothing to do. A thread blocked in a read has its own reference and sees
        // the end of the stream.
        std::lock_guard lock(mutex_);
        in = std::move(inputStream_);
        out = std::move(outputStream_);
        inputStream_.reset();
        outputStream_.reset();
    }
    if (in) {
        in->close();
        in->setDelegate({});
    }
    if (out) {
        out->close();
        out->setDelegate({});
    }
    connected_ = false;
}

void TcpComm::write(const std::optional<Bytes>& data) {
    auto out = outputStream();
    if (!out) {
        log::line("Output stream not initialized.");
        return;
    }
    if (!data) {
        log::line("Input text data is nil.");
        return;
    }
    std::size_t written = 0;
    // A write may take only part: if 3000 of 5000 bytes go out, the next round offers the
    // remaining 2000 from offset 3000. Failures are only logged, so the caller gets no result to
    // check.
    while (written < data->size()) {
        long n = out->write(data->data() + written, data->size() - written);
        // A stream that accepts nothing is as broken as one that reports an error.
        if (n <= 0) {
            log::line("Error writing to output stream.");
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    pauseFor(500ms);
    if (written != data->size()) log::line("Error: Not all data was written to output stream.");
    log::line("write complete.");
}

// Collects until the line has been quiet for one 80 ms pause: 1200 waiting bytes come as 512, 512
// and 176, with a pause after each. Null means that nothing was there or the first read failed; an
// end of stream with no bytes before it gives an empty buffer instead.
std::optional<Bytes> TcpComm::read() {
    auto in = inputStream();
    if (!in) {
        log::line("Input stream not initialized.");
        return std::nullopt;
    }
    if (auto error = in->streamError()) log::line("Stream error: " + *error);
    if (!in->hasBytesAvailable()) {
        log::line("No data to read.");
        return std::nullopt;
    }
    Bytes collected;
    std::uint8_t buffer[512];
    while (true) {
        long n = in->read(buffer, sizeof buffer);
        if (n >= 1) {
            log::line("Read " + formatInt(n) + " bytes from input stream.");
            collected.insert(collected.end(), buffer, buffer + n);
            pauseFor(80ms);
            if (!in->hasBytesAvailable()) return collected;
        } else if (n == 0) {
            log::line("End of stream reached.");
            return collected;
        } else {
            log::line("Error reading from input stream.");
            // Bytes that arrived before the error are still the caller's.
            if (collected.empty()) return std::nullopt;
            return collected;
        }
    }
}

void TcpComm::waitForDataWithTimeout(double timeoutMs) {
    auto start = clockNow();
    // A stream that is over returns at once too: its end is what a read finds.
    Readiness readiness = waitForBytes(inputStream(), deadlineAfter(start, timeoutMs));
    if (readiness == Readiness::TimedOut) log::line("Timed out waiting for data.");
}

std::optional<Bytes> TcpComm::writeAndWaitForResponseJson(
    const std::optional<Bytes>&, double, double responseEndTimeOut,
    const std::optional<std::string>& completionToken) {
    // Only collects a reply: nothing is written here, so the request must have been sent before.
    // No wake descriptor is passed, so the wait cannot be cut short through one.
    return readJsonWindow(responseEndTimeOut, completionToken, -1, false).bytes;
}

// One window is a 500 ms pause followed by collecting until the token or the end timeout. A window
// without the token returns null bytes and leaves what it read for the next one; the second value
// tells that the stream is over. A wake ends the window early.
TcpComm::JsonWindow TcpComm::readJsonWindow(double responseEndTimeOut,
                                            const std::optional<std::string>& completionToken, int wakeFd,
                                            bool sleepWhileIdle) {
    auto in = inputStream();
    const Clock::Duration pause = 500ms;
    auto start = clockNow() + pause;
    if (sleepWhileIdle && in) {
        // Windows that would find nothing are not run: sleep until bytes come, then take them as
        // the window running at that moment would, after its pause or at once within its wait.
        const auto cycleStart = clockNow();
        Readiness readiness;
        do {
            readiness = in->waitForBytes(clockNow() + std::chrono::hours(1), wakeFd);
        } while (readiness == Readiness::TimedOut);
        if (readiness == Readiness::Woken) return {};
        if (readiness == Readiness::Ended) return {std::nullopt, true};
        const auto collecting = std::max(deadlineAfter(cycleStart, responseEndTimeOut) - cycleStart, Clock::Duration::zero());
        const auto now = clockNow();
        // Finds the start of the window that would be running now. With an end timeout of 1500 ms
        // a cycle lasts 2000 ms. Bytes after 4300 ms are 300 into a cycle, so start is 4500 and
        // 200 ms of pause remain. Bytes after 5200 ms also give 4500, which has passed, so
        // collecting begins at once with 800 ms left.
        start = now - (now - cycleStart) % (pause + collecting) + pause;
    }
    if (auto now = clockNow(); start > now) {
        if (pauseOrWake(start - now, wakeFd)) return {};
        // Read again so that a pause which ran long does not shorten the collecting time. A window
        // aligned above keeps its computed start.
        if (!sleepWhileIdle) start = clockNow();
    }
    Bytes collected;
    auto deadline = deadlineAfter(start, responseEndTimeOut);
    std::vector<std::uint8_t> buffer(20000);
    // An empty token has to be ruled out here, because std::search finds an empty sequence at
    // once.
    const bool haveToken = completionToken && !completionToken->empty();
    while (true) {
        Readiness readiness = waitForBytes(in, deadline, wakeFd);
        if (readiness == Readiness::Bytes) {
            long n = in->read(buffer.data(), buffer.size());
            if (n >= 1) {
                collected.insert(collected.end(), buffer.begin(), buffer.begin() + n);
                // The token is looked for in the raw bytes: for an ASCII token such as "}" this
                // is the same as looking in the text, and bytes that are not valid UTF-8 are
                // left to the frame reader instead of stalling every window.
                if (haveToken &&
                    std::search(collected.begin(), collected.end(), completionToken->begin(),
                                completionToken->end()) != collected.end()) {
                    // Everything collected is returned, including bytes that came after the token.
                    return {std::move(collected), false};
                }
            }
            // Ends a window in which the peer keeps sending without the token ever appearing.
            if (millisecondsSince(start) <= responseEndTimeOut) continue;
        }
        // Bytes of a frame whose end has not arrived yet stay for the next read.
        if (in && !collected.empty()) in->unread(collected.data(), collected.size());
        return {std::nullopt, readiness == Readiness::Ended};
    }
}

std::optional<Bytes> TcpComm::writeAndWaitForResponse(
    const std::optional<Bytes>& data, double responseStartTimeOut, double responseEndTimeOut,
    const std::optional<std::string>& completionToken) {
    write(data);
    pauseFor(500ms);
    Bytes collected;
    // Taken before the wait for the first bytes, so both timeouts run from the same moment: with
    // an end timeout of 5000 ms and a first byte after 2900 ms, 2100 ms remain. Missing the start
    // timeout is only logged, and collecting still runs to the end timeout.
    auto start = clockNow();
    waitForDataWithTimeout(responseStartTimeOut);
    auto in = inputStream();
    auto deadline = deadlineAfter(start, responseEndTimeOut);
    std::uint8_t buffer[1024];
    while (true) {
        // A stream that is over ends the wait at once: no token can arrive any more.
        Readiness readiness = waitForBytes(in, deadline);
        if (readiness == Readiness::Bytes) {
            long n = in->read(buffer, sizeof buffer);
            if (n >= 1) {
                collected.insert(collected.end(), buffer, buffer + n);
                if (responseComplete(collected, completionToken)) return collected;
            }
            if (millisecondsSince(start) <= responseEndTimeOut) continue;
        }
        log::line("Response timeout.");
        return std::nullopt;
    }
}

void TcpComm::writePrinterFile(const std::string& path) {
    std::error_code error;
    // The error_code form does not throw, so a path that cannot be examined is treated like a
    // missing file.
    if (!std::filesystem::exists(path, error)) {
        log::line("File does not exist");
        return;
    }
    std::ifstream file(path, std::ios::binary);
    Bytes contents;
    if (file) contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (!file && !file.eof()) {
        log::line("Failed to read data from file");
        return;
    }
    if (file.bad()) {
        log::line("Failed to read data from file");
        return;
    }
    write(contents);
}

void TcpComm::sendPrintFile(const std::string& host, const std::string& path) {
    connectionSettingsWithIP(host, RAW_PRINT_PORT);
    try {
        open();
        if (isConnected()) {
            writePrinterFile(path);
            close();
        }
    } catch (const std::exception& e) {
        log::line(std::string("Exception: ") + e.what());
    }
}

void TcpComm::sendPrintString(const std::string& host, const std::optional<Bytes>& data) {
    connectionSettingsWithIP(host, RAW_PRINT_PORT);
    try {
        // Unlike sendPrintFile(), this does not call open(): on a link that is not open yet,
        // nothing is sent. After sending, the link is closed.
        if (isConnected()) {
            write(data);
            close();
        }
    } catch (const std::exception& e) {
        log::line(std::string("Exception: ") + e.what());
    }
}

// False after close(), since the pointer is gone by then. The query also carries a pending connect
// forward, so it can itself discover that the connect failed.
bool TcpComm::linkLost() const {
    auto in = inputStream();
    return in && in->hasEnded();
}

// Returns a shared reference, which keeps the stream alive for the caller even if close() drops
// the member in the meantime.
std::shared_ptr<InputStream> TcpComm::inputStream() const {
    std::lock_guard lock(mutex_);
    return inputStream_;
}

std::shared_ptr<OutputStream> TcpComm::outputStream() const {
    std::lock_guard lock(mutex_);
    return outputStream_;
}

std::string TcpComm::ip() const {
    std::lock_guard lock(mutex_);
    return ip_;
}

std::uint64_t TcpComm::port() const {
    std::lock_guard lock(mutex_);
    return port_;
}

}  // namespace tarnkit
