/*
 * Drives BtComm against a fake Bluetooth backend that also plays the printer: a test sets the
 * backend's fields or sends bytes from its side, calls the link, and compares the bytes and
 * captured log lines that result. Pauses and timeouts run on a sped-up library clock, while
 * sleep_for waits in real time. Where the link blocks, a second thread acts as the printer or runs
 * the loop. The last test uses the real BlueZ backend instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <future>
#include <thread>

#include "tarnkit/connections/bluetooth/BtComm.h"
#include "tarnkit/support/Exception.h"
#include "tests/support/Eventually.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ThreadCount.h"
#include "tests/support/ThreadSleeps.h"
#include "tests/support/btusb/FakeBtBackend.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;
using test::kGenerousMs;
using test::FakeBtBackend;

// Byte i is (i * 13 + 1) mod 256, so the data starts 1, 14, 27. Because 13 is odd, 256
// neighbouring bytes all differ, and a byte lost or swapped with a near neighbour shows up in a
// comparison.
Bytes pattern(std::size_t size) {
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 13 + 1);
    return data;
}

class BtCommTest : public ::testing::Test {
protected:
    // Returns the link even when opening failed: open() reports a refused channel through the log
    // and isConnected(), not by an exception.
    std::unique_ptr<BtComm> openLink() {
        auto link = std::make_unique<BtComm>("00:11:22:AA:BB:CC", bt);
        link->open();
        return link;
    }

    // Members go in reverse order, so the clock and the log capture outlast the fixture's hold on
    // the backend. A link local to a test body goes before all three.
    test::FastClock fast{100};
    test::LogCapture log;
    std::shared_ptr<FakeBtBackend> bt = std::make_shared<FakeBtBackend>();
};

TEST_F(BtCommTest, FindsThePairedDeviceByItsAddressWithDashes) {
    bt->records = {{1, "Serial Port"}, {std::nullopt, "Audio"}, {3, "OBEX"}};
    {
        BtComm link("00:11:22:AA:BB:CC", bt);
        EXPECT_EQ(link.targetDeviceAddress(), "00-11-22-AA-BB-CC");
        EXPECT_EQ(link.pairedDevice().nameOrAddress, "Label Printer");
        EXPECT_EQ(link.pairedDevicess().size(), 1u);
        EXPECT_FALSE(link.isConnected());
        EXPECT_EQ(bt->basebandOpens, 1);
    }  // the service query has reported by now
    EXPECT_TRUE(log.contains("Found connected device: Label Printer"));
    EXPECT_TRUE(log.contains("Found RFCOMM channel ID: 1 for service Serial Port"));
    EXPECT_TRUE(log.contains("Found RFCOMM channel ID: 3 for service OBEX"));
    // The Audio record has no channel number, so three records give only two lines.
    EXPECT_EQ(log.count("Found RFCOMM channel ID"), 2u);
}

// The service query of a slow device is still running when the link goes: the link waits for it.
TEST_F(BtCommTest, TheServiceQueryEndsWithTheLink) {
    bt->queryTime = 300ms;
    auto link = std::make_unique<BtComm>("00:11:22:AA:BB:CC", bt);
    // The query thread must be seen running before the reset; otherwise the empty thread list
    // afterwards would prove nothing.
    EXPECT_TRUE(test::eventually([] { return !test::liveLibraryThreads().empty(); }));
    link.reset();
    EXPECT_EQ(test::liveLibraryThreads(), std::vector<std::string>{});
}

TEST_F(BtCommTest, AddressesMatchExactlyIncludingLetterCase) {
    try {
        // Colons become dashes but letters keep their case, so this address misses the paired
        // device, which is listed in upper case.
        BtComm link("00:11:22:aa:bb:cc", bt);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.name(), "DeviceNotFoundException");
        EXPECT_EQ(e.reason(), "Could not find the connected device with address 00-11-22-aa-bb-cc");
    }
}

TEST_F(BtCommTest, FailedServiceQueryIsLogged) {
    // A failed query costs no more than a log line: the constructor must still succeed, or its
    // exception would fail the test.
    bt->sdpStatus = 5;
    { BtComm link("00-11-22-AA-BB-CC", bt); }
    EXPECT_TRUE(log.contains("SDP query failed with status: 5"));
}

TEST_F(BtCommTest, OpenAsksForChannelOneWithMediumSecurityAndPauses) {
    auto start = clockNow();
    auto link = openLink();
    // Measured on the library clock: at a factor of 100, a pause of 500 ms takes about 5 ms of
    // real time.
    EXPECT_GE(clockNow() - start, 500ms);
    EXPECT_TRUE(link->isConnected());
    EXPECT_TRUE(log.contains("RFCOMM channel opened successfully."));
    EXPECT_EQ(bt->requestedChannel, 1);
    EXPECT_EQ(bt->requestedSecurity, BtSecurity::Medium);
}

TEST_F(BtCommTest, FailedOpenKeepsAChannelThePlatformGave) {
    // The open fails, yet the backend hands over a channel. The link then counts as not connected
    // but still writes through that channel, so isConnected() does not tell whether write() will
    // send.
    bt->openResult = ECONNREFUSED;
    bt->channelOnFailure = true;
    auto link = openLink();
    EXPECT_FALSE(link->isConnected());
    EXPECT_TRUE(log.contains("Failed to open RFCOMM channel."));
    EXPECT_TRUE(log.mentions("RFCOMM channel 1 of 00-11-22-AA-BB-CC: fake result"));
    ASSERT_NE(link->rfcommChannel(), nullptr);
    link->write(toBytes("x"));
    EXPECT_EQ(bt->printerReceive(1), toBytes("x"));
    link->close();
    EXPECT_EQ(link->rfcommChannel(), nullptr);
}

TEST_F(BtCommTest, WritesSendEveryByte) {
    auto link = openLink();
    // The two larger sizes do not fit a 16-bit length, whose limit is 65535: cut to 16 bits, 70000
    // would become 4464 and 65536 would become 0.
    for (std::size_t size : {std::size_t{70000}, std::size_t{65536}, std::size_t{1}}) {
        auto data = pattern(size);
        // The printer side reads on its own thread, so a write that has to wait for room can
        // finish.
        auto received = std::async(std::launch::async, [&] { return bt->printerReceive(size); });
        link->write(data);
        EXPECT_EQ(received.get(), data) << size;
    }
    EXPECT_EQ(log.count("Data sent successfully."), 3u);
}

TEST_F(BtCommTest, WritesThatCannotGoAreLogged) {
    BtComm unopened("00-11-22-AA-BB-CC", bt);
    unopened.write(toBytes("x"));
    EXPECT_TRUE(log.contains("RFCOMM channel is not ready or data is nil."));
    auto link = openLink();
    // The unopened link has just logged the same message; without clearing, the next check would
    // pass on that old line.
    log.clear();
    link->write(std::nullopt);
    EXPECT_TRUE(log.contains("RFCOMM channel is not ready or data is nil."));
    // Here the channel and the data are both present and only the device's connection is gone,
    // which gives a different message.
    bt->connected = false;
    link->write(toBytes("x"));
    EXPECT_TRUE(log.contains("RFCOMM channel is not open or the device is not connected: nothing was written."));
    EXPECT_TRUE(bt->printerReceive(1, 50ms).empty());
}

TEST_F(BtCommTest, ReadGivesEmptyDataBeforeBytesAndLogsCountsNotContents) {
    auto link = openLink();
    // Nothing has arrived yet: read() answers with empty data, while receivedData() shows the same
    // state as nullopt.
    EXPECT_EQ(link->read(), Bytes{});
    EXPECT_EQ(link->receivedData(), std::nullopt);
    bt->printerSend(toBytes("secret=42"));
    link->runEventLoop(1.0);
    EXPECT_EQ(link->read(), toBytes("secret=42"));
    EXPECT_EQ(link->read(), Bytes{});
    EXPECT_TRUE(log.contains("Data Received successfully. Bytes:: 9 (buffered 9)"));
    EXPECT_FALSE(log.mentions("secret"));
}

TEST_F(BtCommTest, ReceivedDataAccessorsShareTheBuffer) {
    auto link = openLink();
    link->setReceivedData(toBytes("ab"));
    bt->printerSend(toBytes("c"));
    link->runEventLoop(1.0);
    EXPECT_EQ(link->receivedData(), toBytes("abc"));
    EXPECT_EQ(link->takeReceivedData(), toBytes("abc"));
    // Taking the data leaves an empty buffer behind, not the nullopt of a link that has received
    // nothing.
    EXPECT_EQ(link->receivedData(), Bytes{});
}

TEST_F(BtCommTest, ReplyWaitEndsOnTheToken) {
    auto link = openLink();
    auto printer = std::async(std::launch::async, [&] {
        auto request = bt->printerReceive(2);
        // The reply comes in two parts and the token only with the second, so the wait must go on
        // after the first bytes.
        bt->printerSend(toBytes("{\"Command\":"));
        std::this_thread::sleep_for(5ms);
        bt->printerSend(toBytes("\"Success\"}"));
        return request;
    });
    auto reply = link->writeAndWaitForResponse(toBytes("{}"), kGenerousMs, kGenerousMs, std::string("Success"));
    EXPECT_EQ(printer.get(), toBytes("{}"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(toString(*reply), "{\"Command\":\"Success\"}");
}

TEST_F(BtCommTest, ReplyWaitWithoutATokenTimesOutWithEmptyData) {
    auto link = openLink();
    bt->printerSend(toBytes("partial"));
    auto start = clockNow();
    // With no token given, the bytes already sent cannot complete the reply: the wait lasts its
    // full 2000 ms, about 20 ms of real time, and the partial data is not returned.
    EXPECT_EQ(link->writeAndWaitForResponse(toBytes("{}"), 100, 2000, std::nullopt), Bytes{});
    EXPECT_GE(clockNow() - start, 2000ms);
    EXPECT_EQ(log.count("Response timeout."), 1u);
}

TEST_F(BtCommTest, DataWaitSeesBytesThatArriveWhileItWaits) {
    auto link = openLink();
    auto printer = std::async(std::launch::async, [&] {
        // The delay gives the wait time to begin, so that the bytes arrive during it.
        std::this_thread::sleep_for(20ms);
        bt->printerSend(toBytes("ok"));
    });
    link->waitForDataWithTimeout(kGenerousMs);
    printer.get();
    EXPECT_FALSE(log.contains("Timed out waiting for data."));
    EXPECT_EQ(link->read(), toBytes("ok"));
    // The read above emptied the buffer, so this wait finds nothing and runs to its deadline.
    link->waitForDataWithTimeout(100);
    EXPECT_TRUE(log.contains("Timed out waiting for data."));
}

TEST_F(BtCommTest, SecondCloseSaysSoAndOpenWorksAgain) {
    auto link = openLink();
    link->close();
    EXPECT_FALSE(link->isConnected());
    link->close();
    EXPECT_TRUE(log.contains("RFCOMM channel is already closed or was not opened."));
    EXPECT_FALSE(link->isConnected());
    link->open();
    EXPECT_TRUE(link->isConnected());
}

TEST_F(BtCommTest, RemoteCloseKeepsTheBytesNotYetRead) {
    auto link = openLink();
    bt->printerSend(toBytes("last words"));
    bt->printerClose();
    link->runEventLoop(1.0);
    link->runEventLoop(1.0);
    EXPECT_TRUE(log.contains("RFCOMM channel closed."));
    EXPECT_EQ(link->rfcommChannel(), nullptr);
    EXPECT_TRUE(link->isConnected());  // the flag follows open and close only
    // write() goes by the channel and not by the flag: the link still says connected, but the
    // write is refused as one without a channel.
    link->write(toBytes("x"));
    EXPECT_TRUE(log.contains("RFCOMM channel is not ready or data is nil."));
    EXPECT_EQ(link->read(), toBytes("last words"));
    EXPECT_EQ(link->read(), Bytes{});
}

TEST_F(BtCommTest, RunLoopThreadPumpsUntilStopped) {
    auto link = openLink();
    std::thread pump([&] { link->runLoopThreadEntry(); });
    bt->printerSend(toBytes("hi"));
    // Waits at most 500 times 10 ms, or 5 s of real time. If the bytes never come, the loop still
    // ends, the thread is stopped and joined, and the last read reports the failure.
    for (int i = 0; i < 500 && link->receivedData() != toBytes("hi"); ++i) std::this_thread::sleep_for(10ms);
    // The stop must come before the join, since the loop runs until it is told to end.
    link->stopRunLoopThread();
    pump.join();
    EXPECT_EQ(link->read(), toBytes("hi"));
}

// A data wait sleeps on the channel until bytes come or its deadline, and a run loop without an
// open channel sleeps until open() or stopRunLoopThread(): a few sleeps, not one per millisecond.
TEST(BtCommWaits, SleepUntilBytesComeOrAChannelOpens) {
    test::FastClock clock{10};  // the run loop's 1 s slice lasts 100 ms
    test::LogCapture log;
    auto bt = std::make_shared<FakeBtBackend>();
    BtComm link("00:11:22:AA:BB:CC", bt);
    link.open();

    long sleeps = test::sleepsOfThisThread();
    auto start = clockNow();
    link.waitForDataWithTimeout(3000);
    EXPECT_GE(clockNow() - start, 3000ms);
    EXPECT_TRUE(log.contains("Timed out waiting for data."));
    // The 3000 ms last 300 ms of real time, so a wait that polled every millisecond would sleep
    // about 300 times; ten leaves room for a few stray sleeps.
    EXPECT_LE(test::sleepsOfThisThread() - sleeps, 10);

    // A timeout that is not a number ends its wait at once.
    const double notANumber = std::nan("");
    link.waitForDataWithTimeout(notANumber);
    // One line comes from the 3000 ms wait and one from this wait.
    EXPECT_EQ(log.count("Timed out waiting for data."), 2u);
    EXPECT_EQ(link.writeAndWaitForResponse(toBytes("x"), notANumber, notANumber, std::string("}")), Bytes{});
    EXPECT_TRUE(log.contains("Response timeout."));

    link.close();
    // Starts at -1, so the later check for at least 0 shows that the thread stored its count.
    std::atomic<long> loopSleeps{-1};
    std::thread pump([&] {
        // Sleeps are counted for the calling thread, so both readings are taken on the pump thread
        // itself.
        long before = test::sleepsOfThisThread();
        link.runLoopThreadEntry();
        loopSleeps = test::sleepsOfThisThread() - before;
    });
    // At this clock 300 ms of real time are 3 s, so the loop spends about three slices without a
    // channel, and as many again after the close below.
    std::this_thread::sleep_for(300ms);
    link.open();
    bt->printerSend(toBytes("hi"));
    EXPECT_TRUE(test::eventually([&] { return link.receivedData() == toBytes("hi"); }));
    link.close();
    std::this_thread::sleep_for(300ms);
    link.stopRunLoopThread();
    pump.join();
    // About one sleep a slice (and a few for the open channel); polling would sleep hundreds of times.
    EXPECT_GE(loopSleeps.load(), 0);
    EXPECT_LE(loopSleeps.load(), 40);
    // Bytes received before the close outlast it and can still be read.
    EXPECT_EQ(link.read(), toBytes("hi"));
}

TEST_F(BtCommTest, OperationsTheLinkDoesNotSupplyFail) {
    auto link = openLink();
    // Calling through the IComm reference tests what code that knows only the interface gets.
    IComm& contract = *link;
    EXPECT_THROW(contract.descriptor(), UnrecognisedOperation);
    EXPECT_THROW(contract.bytesAvailable(), UnrecognisedOperation);
    EXPECT_THROW(link->asyncListenRead(), UnrecognisedOperation);
}

// The real BlueZ backend on this machine: no adapter, no bluetoothd; it reports that cleanly.
TEST(BluezBackend, FindsNoPairedDeviceHere) {
    test::LogCapture log;
    auto backend = bluezBackend();
    EXPECT_TRUE(backend->pairedDevices().empty());
    EXPECT_TRUE(log.mentions("Bluetooth: "));
    EXPECT_THROW(BtComm("00:11:22:33:44:55"), Exception);
    std::shared_ptr<BtChannel> channel;
    // A failed open must return a non-zero result and leave the channel null here, unlike the fake
    // backend with channelOnFailure set.
    int result = backend->openRfcommChannel(FakeBtBackend::printer(), 1, BtSecurity::Medium, channel);
    EXPECT_NE(result, 0);
    EXPECT_EQ(channel, nullptr);
    EXPECT_NE(backend->describe(ECONNREFUSED), backend->describe(EHOSTDOWN));
    EXPECT_NE(backend->describe(ECONNREFUSED).find("Connection refused"), std::string::npos);
    EXPECT_NE(backend->describe(EHOSTDOWN).find("off or out of range"), std::string::npos);
}

}  // namespace
}  // namespace tarnkit
