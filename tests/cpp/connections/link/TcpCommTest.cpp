/*
 * Drives a TcpComm against a simulated printer over real sockets, from construction to a link that
 * is closed or lost. Tests script the printer's answers per command with on(), act on the link,
 * and then check three things: what the link returned, what the printer received, and what was
 * logged. Because the two ends run independently, tests wait for the printer to accept, receive or
 * close before they judge the result. Fixture tests run on a sped-up clock, while the
 * TcpCommRealTime tests leave it out because they measure real durations.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tarnkit/connections/link/TcpComm.h"
#include "tests/support/Eventually.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ThreadSleeps.h"
#include "tests/support/simulator/PrinterSimulator.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;
using test::FastClock;
using test::LogCapture;
using test::PrinterSimulator;
using test::Request;
using test::sleepsOfThisThread;

// Shows a missing reply as "<null>", so it cannot be mistaken for an empty one.
std::string text(const std::optional<Bytes>& data) { return data ? toString(*data) : "<null>"; }

class TcpCommTest : public ::testing::Test {
protected:
    // The address and port must form a valid descriptor, since a refused one yields a null link. A
    // returned link is no proof that the printer accepted it: open reports connected even where
    // nobody listens, so tests that need the peer wait on the printer.
    std::shared_ptr<TcpComm> connect(std::uint16_t port) {
        auto link = TcpComm::withIPAddress(printer.address(), port);
        EXPECT_TRUE(link);
        link->open();
        return link;
    }

    // Members are built in this order and destroyed in reverse, so the log and the clock are in
    // place before the printer starts and remain until it is gone.
    LogCapture log;
    FastClock fast{test::kSimulatorClockSpeed};
    PrinterSimulator printer;
};

TEST_F(TcpCommTest, ConstructionRefusesAHostWithAColon) {
    // The colon in the host makes the descriptor four fields long, which is refused with a null
    // link and a log entry.
    EXPECT_EQ(TcpComm::withIPAddress("10.0.0.1:9100", 9100), nullptr);
    EXPECT_TRUE(log.contains("Invalid descriptor format: TCP:10.0.0.1:9100:9100"));
    EXPECT_EQ(TcpComm::withIPAddress("fe80::1", 3007), nullptr);

    auto shortHost = TcpComm::withIPAddress("h", 9100);
    ASSERT_TRUE(shortHost);
    EXPECT_EQ(shortHost->ip(), "   h");  // recorded as padded in the descriptor
    EXPECT_EQ(shortHost->port(), 9100u);
    EXPECT_FALSE(shortHost->isConnected());
}

TEST_F(TcpCommTest, WritesBytesToThePrinterAndPausesAfterEveryWrite) {
    auto link = connect(printer.rawPort());
    EXPECT_TRUE(link->isConnected());
    link->write(toBytes("^XA label ^XZ"));
    link->write(Bytes{});
    link->write(std::nullopt);
    // Three writes were made but two completions are expected, along with one message about nil
    // input.
    EXPECT_EQ(log.count("write complete."), 2u);
    EXPECT_TRUE(log.contains("Input text data is nil."));
    ASSERT_TRUE(printer.waitForAccepted(printer.rawPort(), 1, 2s));
    // An accepted connection may not have delivered its bytes yet, so this polls for up to about a
    // second.
    for (int i = 0; i < 100 && printer.receivedOn(printer.rawPort()).empty(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(printer.receivedOn(printer.rawPort()), "^XA label ^XZ");
    link->close();
    EXPECT_TRUE(printer.waitForOpenConnections(printer.rawPort(), 0, 2s));
}

TEST_F(TcpCommTest, ReadGivesWhatArrivedAndNullWithoutData) {
    printer.on("Echo", [](const Request& r) { return std::vector{test::send(r.text + "tail")}; });
    auto link = connect(printer.managementPort());
    EXPECT_EQ(link->read(), std::nullopt);
    EXPECT_TRUE(log.contains("No data to read."));
    link->write(toBytes("{\"Command\": \"Echo\"}"));
    link->waitForDataWithTimeout(2000);
    // The wait above does not tell whether data came or time ran out, so the stream itself is
    // polled before the single read.
    for (int i = 0; i < 100 && !link->inputStream()->hasBytesAvailable(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(text(link->read()), "{\"Command\": \"Echo\"}tail");
    EXPECT_EQ(log.count("bytes from input stream."), 1u);
}

TEST_F(TcpCommTest, ReadKeepsBytesThatArrivedBeforeAnError) {
    // The reset follows the data directly, so the read meets both the bytes and the connection
    // error.
    printer.on("Abort", [](const Request&) { return std::vector{test::send("partial"), test::reset()}; });
    auto link = connect(printer.managementPort());
    link->write(toBytes("{\"Command\": \"Abort\"}"));
    ASSERT_TRUE(printer.waitForRequests(1, 2s));
    ASSERT_TRUE(printer.waitForOpenConnections(printer.managementPort(), 0, 2s));
    // The printer has closed its end by now; the pause gives the reset time to reach this side
    // before the read.
    std::this_thread::sleep_for(50ms);
    auto data = link->read();
    EXPECT_EQ(text(data), "partial");
}

TEST_F(TcpCommTest, WriteAndWaitForResponseEndsOnTheCompletionToken) {
    // The first piece has no "}", so the token has to be looked for in later bytes too. The text
    // after it may or may not be in the result, which is why only the start is compared.
    printer.on("Q", [](const Request& r) {
        return std::vector{test::send("{\"part\": 1,"), test::pause(20ms),
                           test::send(" \"To\": \"" + r.from + "\"} trailing")};
    });
    auto link = connect(printer.managementPort());
    auto reply = link->writeAndWaitForResponse(toBytes("{\"Command\": \"Q\", \"From\": \"7\"}"), 2000, 4000,
                                               std::string("}"));
    EXPECT_TRUE(text(reply).starts_with("{\"part\": 1, \"To\": \"7\"}")) << text(reply);
    EXPECT_FALSE(log.mentions("Response timeout."));
}

TEST_F(TcpCommTest, ANullOrEmptyTokenRunsIntoTheEndTimeout) {
    printer.on("Q", [](const Request& r) { return std::vector{test::send(r.text)}; });
    auto link = connect(printer.managementPort());
    for (const auto& token : {std::optional<std::string>(), std::optional<std::string>("")}) {
        // Cleared for each token, so that the second timeout message cannot be the one left by the
        // first.
        log.clear();
        auto reply = link->writeAndWaitForResponse(toBytes("{\"Command\": \"Q\"}"), 100, 300, token);
        // The printer does echo a text containing "}", yet without a usable token the call ends in
        // a timeout and returns null instead of those bytes.
        EXPECT_EQ(reply, std::nullopt);
        EXPECT_TRUE(log.contains("Response timeout."));
    }
}

TEST(TcpCommRealTime, ARequestReplyExchangeTakesAtLeastOneSecond) {
    LogCapture log;
    PrinterSimulator printer;
    printer.on("Q", [](const Request& r) { return std::vector{test::send(r.text)}; });
    auto link = TcpComm::withIPAddress(printer.address(), printer.managementPort());
    link->open();
    auto start = std::chrono::steady_clock::now();
    auto reply = link->writeAndWaitForResponse(toBytes("{\"Command\": \"Q\"}"), 1000, 1000, std::string("}"));
    // The printer answers at once, so the lower bound comes from the pauses inside the exchange
    // and not from waiting.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(text(reply), "{\"Command\": \"Q\"}");
}

// Waiting threads sleep until bytes arrive or their deadline passes: a wait is a few sleeps, not
// one per millisecond, and it still lasts its whole timeout.
TEST(TcpCommRealTime, WaitsSleepUntilBytesArriveOrTheDeadline) {
    LogCapture log;
    PrinterSimulator printer;
    auto link = TcpComm::withIPAddress(printer.address(), printer.managementPort());
    link->open();
    ASSERT_TRUE(printer.waitForOpenConnections(printer.managementPort(), 1, 5s));

    // Counts sleeps of the calling thread only, so the printer's own activity does not matter.
    // Checking once per millisecond would take about 300 sleeps here, far above the limit of 10.
    long sleeps = sleepsOfThisThread();
    auto start = std::chrono::steady_clock::now();
    link->waitForDataWithTimeout(300);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_TRUE(log.contains("Timed out waiting for data."));
    EXPECT_LE(sleepsOfThisThread() - sleeps, 10);

    sleeps = sleepsOfThisThread();
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(link->writeAndWaitForResponse(toBytes("{}"), 100, 300, std::string("}")), std::nullopt);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1300ms);  // two pauses of 0.5 s, then 300 ms
    EXPECT_LE(sleepsOfThisThread() - sleeps, 20);

    log.clear();
    // The push comes from a second thread because this one is blocked in the wait. A wait that
    // missed the bytes would run for 20 seconds and log a timeout.
    std::thread pusher([&] {
        std::this_thread::sleep_for(100ms);
        printer.push("{\"a\":1}");
    });
    link->waitForDataWithTimeout(20000);
    pusher.join();
    EXPECT_FALSE(log.contains("Timed out waiting for data."));
    EXPECT_EQ(text(link->writeAndWaitForResponseJson(Bytes{}, 400, 400, std::string("}"))), "{\"a\":1}");
}

TEST_F(TcpCommTest, LinkIsLostWhenThePrinterEndsTheConnection) {
    auto link = connect(printer.managementPort());
    ASSERT_TRUE(printer.waitForOpenConnections(printer.managementPort(), 1, 5s));
    EXPECT_FALSE(link->linkLost());
    printer.push("{\"late\":1}");
    // Lets the frame reach this side before the connection is dropped, so that unread bytes and
    // the end of the connection are both pending.
    std::this_thread::sleep_for(50ms);
    printer.dropConnections();
    for (int i = 0; i < 200 && !link->linkLost(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(link->linkLost());
    // Bytes that came before the end are still read, and the window then ends at once.
    auto window = link->readJsonWindow(400, std::string("}"), -1, false);
    EXPECT_EQ(text(window.bytes), "{\"late\":1}");
    auto start = clockNow();
    // The window is 1000 seconds long on the test clock. Ending well under 100 shows that a lost
    // link cuts it short, with no bytes left to return.
    window = link->readJsonWindow(1000000, std::string("}"), -1, true);
    EXPECT_TRUE(window.ended);
    EXPECT_EQ(window.bytes, std::nullopt);
    EXPECT_LT(clockNow() - start, 100s) << "not the whole window";
    auto closed = connect(printer.managementPort());
    closed->close();
    // Only an end made by the peer counts as lost, so callers can tell it from their own close.
    EXPECT_FALSE(closed->linkLost()) << "closed here, not lost";
}

TEST_F(TcpCommTest, JsonWindowKeepsAnUnfinishedFrameForTheNextWindow) {
    printer.on("Go", [](const Request&) { return std::vector{test::send("{\"a\":")}; });
    printer.on("More", [](const Request&) { return std::vector{test::send("1}")}; });
    auto link = connect(printer.managementPort());
    link->write(toBytes("{\"Command\": \"Go\"}"));
    ASSERT_TRUE(test::eventually([&] { return link->inputStream()->hasBytesAvailable(); }));
    // The start of the frame is already waiting, but without its "1}" the window returns null and
    // must hold on to those bytes.
    EXPECT_EQ(link->writeAndWaitForResponseJson(toBytes("ignored"), 400, 400, std::string("}")), std::nullopt);
    link->write(toBytes("{\"Command\": \"More\"}"));
    // Windows that end before the rest has come keep the start too.
    std::optional<Bytes> frame;
    // One window may close before the rest has arrived, so windows are repeated until one delivers
    // the joined frame.
    EXPECT_TRUE(test::eventually([&] {
        frame = link->writeAndWaitForResponseJson(Bytes{}, 400, 400, std::string("}"));
        return frame.has_value();
    }));
    EXPECT_EQ(text(frame), "{\"a\":1}");
    // The window read writes nothing, whatever it is given.
    auto requests = printer.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The word "ignored" is absent, which shows that the window call sent none of its argument.
    EXPECT_EQ(printer.receivedOn(printer.managementPort()), "{\"Command\": \"Go\"}{\"Command\": \"More\"}");
}

TEST_F(TcpCommTest, WritingToAPeerThatHungUpFailsWithoutSigpipe) {
    printer.on("Bye", [](const Request&) { return std::vector{test::disconnect()}; });
    auto link = connect(printer.managementPort());
    link->write(toBytes("{\"Command\": \"Bye\"}"));
    ASSERT_TRUE(printer.waitForRequests(1, 2s));
    // Both waits are needed: the request must have been handled and the connection closed before
    // the writes start.
    ASSERT_TRUE(printer.waitForOpenConnections(printer.managementPort(), 0, 2s));
    // With SIGPIPE at its default the process would end here.
    Bytes big(256 * 1024, 'x');
    // The first write after a hang-up can still be accepted by the local socket, as the peer's
    // refusal arrives later. Repeating a large write makes the error show, and the checks below
    // ask for at least one because the exact number depends on timing.
    for (int i = 0; i < 3; ++i) link->write(big);
    EXPECT_GE(log.count("Error writing to output stream."), 1u);
    EXPECT_GE(log.count("Error: Not all data was written to output stream."), 1u);
}

TEST_F(TcpCommTest, OpenReportsConnectedEvenWhenNobodyListens) {
    auto link = TcpComm::withIPAddress(printer.address(), 9);  // nothing listens on port 9 here
    link->open();
    // The connected state says that open was called, not that a peer was reached; the refusal
    // shows up with the first write.
    EXPECT_TRUE(link->isConnected());
    link->write(toBytes("x"));
    EXPECT_TRUE(log.contains("Error writing to output stream."));
    EXPECT_TRUE(log.contains("Stream error occurred: Connection refused"));
}

TEST_F(TcpCommTest, ClosedLinkIsSpent) {
    auto link = connect(printer.managementPort());
    link->close();
    EXPECT_FALSE(link->isConnected());
    EXPECT_TRUE(log.contains("closing TcpComm"));
    // Opening again has no effect, so a new link is needed after close. Read, write and wait on
    // the spent one return normally and leave a log entry.
    link->open();
    EXPECT_FALSE(link->isConnected());
    log.clear();
    EXPECT_EQ(link->read(), std::nullopt);
    EXPECT_TRUE(log.contains("Input stream not initialized."));
    link->write(toBytes("x"));
    EXPECT_TRUE(log.contains("Output stream not initialized."));
    link->waitForDataWithTimeout(10);
    EXPECT_TRUE(log.contains("Timed out waiting for data."));
}

TEST_F(TcpCommTest, CloseWhileAnotherThreadReadsIsSafe) {
    // The printer sends opening braces and never a closing one, so no frame completes and the
    // reader stays busy in its window when close arrives.
    printer.on("Drip", [](const Request&) {
        std::vector<test::Step> steps;
        for (int i = 0; i < 20; ++i) {
            steps.push_back(test::send("{"));
            steps.push_back(test::pause(5ms));
        }
        return steps;
    });
    // Repeated because the point at which close hits the reader differs from run to run.
    for (int round = 0; round < 5; ++round) {
        auto link = connect(printer.managementPort());
        link->write(toBytes("{\"Command\": \"Drip\"}"));
        std::atomic<bool> done{false};
        std::thread reader([&] {
            while (!done) {
                link->writeAndWaitForResponseJson(Bytes{}, 400, 400, std::string("}"));
                link->read();
            }
        });
        std::this_thread::sleep_for(20ms);
        link->close();
        // Set after close, so the reader may go round again on a link that is already closed. The
        // join must come before the round ends, since the thread uses link and done by reference.
        done = true;
        reader.join();
        EXPECT_FALSE(link->isConnected());
    }
}

TEST_F(TcpCommTest, SendPrintFileOpensWritesAndCloses) {
    auto path = std::filesystem::temp_directory_path() / ("tarnkit-print-" + printer.address() + ".txt");
    {
        std::ofstream file(path, std::ios::binary);
        file << "^XA^FDfile^FS^XZ";
    }
    auto link = TcpComm::withIPAddress(printer.address(), printer.rawPort());
    // The link was not opened beforehand; the call does that itself and closes afterwards. The
    // given host and port 9100 are recorded on the link, yet the bytes still reach the simulator's
    // raw port, so the connection used the address from construction.
    link->sendPrintFile("ignored-host", path.string());
    EXPECT_FALSE(link->isConnected());
    EXPECT_EQ(link->ip(), "ignored-host");
    EXPECT_EQ(link->port(), 9100u);
    ASSERT_TRUE(printer.waitForAccepted(printer.rawPort(), 1, 2s));
    ASSERT_TRUE(printer.waitForOpenConnections(printer.rawPort(), 0, 2s));
    EXPECT_EQ(printer.receivedOn(printer.rawPort()), "^XA^FDfile^FS^XZ");
    std::filesystem::remove(path);

    auto second = TcpComm::withIPAddress(printer.address(), printer.rawPort());
    // A missing file is logged and the link still ends up closed.
    second->sendPrintFile("h", (path.string() + ".missing"));
    EXPECT_TRUE(log.contains("File does not exist"));
    EXPECT_FALSE(second->isConnected());
    EXPECT_TRUE(log.contains("closing TcpComm"));
}

TEST_F(TcpCommTest, SendPrintStringWritesOnlyOnAnOpenLink) {
    auto unopened = TcpComm::withIPAddress(printer.address(), printer.rawPort());
    unopened->sendPrintString("h", toBytes("never"));
    // Unlike sendPrintFile, this call does not open the link, so nothing is written here.
    EXPECT_FALSE(log.mentions("write complete."));

    auto link = connect(printer.rawPort());
    link->sendPrintString("h", toBytes("^XA^XZ"));
    EXPECT_FALSE(link->isConnected());
    ASSERT_TRUE(printer.waitForAccepted(printer.rawPort(), 1, 2s));
    ASSERT_TRUE(printer.waitForOpenConnections(printer.rawPort(), 0, 2s));
    EXPECT_EQ(printer.receivedOn(printer.rawPort()), "^XA^XZ");
}

}  // namespace
}  // namespace tarnkit
