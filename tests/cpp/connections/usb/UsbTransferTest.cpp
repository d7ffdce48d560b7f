/*
 * Drives a UsbComm link against a scripted printer interface, then checks what reached the
 * interface, what the link hands back and what it logs. The fixture speeds up the clock, captures
 * the log and owns a fake bus; openLink plugs a printer in, keeps its interface for scripting and
 * counting, and opens the link. Reading happens on the link's own thread once asyncListenRead is
 * called, so tests poll with eventually before they judge its results. A read is counted when it
 * begins, so seeing read n+1 shows that the loop has finished with read n.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tarnkit/connections/usb/UsbComm.h"
#include "tests/cpp/connections/usb/UsbTestSupport.h"
#include "tests/support/Eventually.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ThreadCount.h"
#include "tests/support/ThreadSleeps.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;
using test::FakeUsbBackend;
using test::FakeUsbInterface;
using test::kGenerousMs;

// Byte i is i * 7 + 3 modulo 256: 3, 10, 17 and so on, with i = 36 giving 255 and i = 37 wrapping
// to 6. The sequence repeats after 256 bytes, so neighbouring 64-byte packets differ, while two
// 512-byte packets begin alike.
Bytes pattern(std::size_t size) {
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return data;
}

// A caller that is not scheduled for a while right after it switched the read loop on.
class StallingUsbComm : public UsbComm {
public:
    using UsbComm::UsbComm;
    // The base call comes first so that the loop is already running while the stall holds the
    // caller. The stall runs on the calling thread, between switching the loop on and whatever
    // that caller does next.
    void asyncListenRead() override {
        UsbComm::asyncListenRead();
        if (stall) stall();
    }
    std::function<void()> stall;
};

// GoogleTest builds a new fixture for each test, so the bus starts empty and no log lines carry
// over from another test.
class UsbTransferTest : public ::testing::Test {
protected:
    // A link opened on one printer interface with the given packet size.
    template <typename Link = UsbComm>
    std::unique_ptr<Link> openLink(std::uint16_t packetSize = 512) {
        // The interface is shared between the bus and the fixture, so results scripted through
        // printer after opening still reach the link, and its counters can be read after the link
        // is gone. The packet size has to be chosen here because the link reads it while opening.
        auto device = FakeUsbBackend::printer("1-2", test::kMakerVendor, 5, 1, packetSize);
        printer = device.interfaces[0];
        bus->plug(device);
        auto link = std::make_unique<Link>("4660", "5", bus);
        link->open();
        return link;
    }

    // Members are destroyed in reverse order, after the test body and its local link. The accepted
    // vendors, the clock and the log therefore outlast the link's thread.
    test::AcceptedVendors vendors;
    // Clock time runs 100 times faster than real time: a pause of one clock second takes about 10
    // ms, whereas std::this_thread::sleep_for(100ms) lets about ten clock seconds pass.
    test::FastClock fast{100};
    test::LogCapture log;
    std::shared_ptr<FakeUsbBackend> bus = std::make_shared<FakeUsbBackend>();
    std::shared_ptr<FakeUsbInterface> printer;
};

TEST_F(UsbTransferTest, OpenMatchesByDecimalValueAndReadsThePacketSizes) {
    auto device = FakeUsbBackend::printer("1-2", test::kMakerVendor, 5);
    printer = device.interfaces[0];
    bus->plug(device);
    // Leading blanks and zeros must not matter, and the zero must not select octal: 04660 read as
    // octal would be 2480 and match nothing.
    UsbComm link(" 04660", "005", bus);
    link.open();
    EXPECT_TRUE(link.isConnected());
    EXPECT_EQ(link.matchedInterfaces()->interface(), printer);
    EXPECT_EQ(link.matchedInterfaces()->interfaceInEndpointPacketSize(), 512);
    EXPECT_EQ(link.matchedInterfaces()->interfaceOutEndpointPacketSize(), 512);
}

// The link's thread, busy with its read loop, ends with the link.
TEST_F(UsbTransferTest, TheLinksThreadEndsWithIt) {
    auto link = openLink();
    link->asyncListenRead();
    // The thread needs a moment to show up, hence the polling. After the reset there is none,
    // because destroying the link joins the thread before it returns.
    EXPECT_TRUE(test::eventually([] { return test::liveLibraryThreads() == std::vector<std::string>{"tarnkit-usb"}; }));
    link.reset();
    EXPECT_EQ(test::liveLibraryThreads(), std::vector<std::string>{});
}

TEST_F(UsbTransferTest, OpenWithoutAMatch) {
    {
        // With an empty bus there is no descriptor to judge, so the link stays unconnected without
        // the descriptor line. The line expected further down needs a device that is present but
        // has the wrong product.
        UsbComm link("4660", "5", bus);
        link.open();
        EXPECT_FALSE(link.isConnected());
        EXPECT_EQ(log.count("Invalid descriptor format"), 0u);
    }
    bus->plug(FakeUsbBackend::printer("1-2", test::kMakerVendor, 6, 2));
    UsbComm link("4660", "5", bus);
    link.open();
    EXPECT_FALSE(link.isConnected());
    EXPECT_EQ(log.count("Invalid descriptor format: {isValid = 1; productIds = (\"5\"); vendorIds = (\"4660\")}"), 2u);
}

// Each case makes one step of opening fail. The codes are logged as 32-bit two's complement hex,
// so -6 appears as fffffffa. The console flag tells whether the line is looked for among the
// console lines or in the captured log.
TEST_F(UsbTransferTest, InterfaceFailuresLeaveTheLinkUnconnected) {
    struct Case {
        const char* name;
        void (*script)(FakeUsbInterface&);
        const char* line;
        bool console;
    };
    const Case cases[] = {
        {"open", [](FakeUsbInterface& i) { i.openResult = -6; }, "Unable to open interface (fffffffa)", true},
        {"endpoints", [](FakeUsbInterface& i) { i.endpointResult = -1; }, "Unable to get number of endpoints (ffffffff)", true},
        {"event source", [](FakeUsbInterface& i) { i.asyncSourceResult = -2; }, "Unable to create asynchronous event source(fffffffe)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This bus hides the fixture's, so a case cannot match the printer of the case before it.
        // The log is shared by the cases and has to be cleared for the same reason.
        auto bus = std::make_shared<FakeUsbBackend>();
        auto device = FakeUsbBackend::printer("1-2", test::kMakerVendor, 5);
        c.script(*device.interfaces[0]);
        bus->plug(device);
        log.clear();
        UsbComm link("4660", "5", bus);
        link.open();
        EXPECT_FALSE(link.isConnected());
        auto lines = c.console ? log.consoleLines() : log.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end());
    }
}

TEST_F(UsbTransferTest, FailedPipeContributesNoSize) {
    auto device = FakeUsbBackend::printer("1-2", test::kMakerVendor, 5, 1, 64);
    // Pipe 1 is the outgoing one here: its size stays 0 while the incoming size is still read as
    // 64. One unreadable pipe does not stop the link from connecting.
    device.interfaces[0]->failingPipes = {1};
    bus->plug(device);
    UsbComm link("4660", "5", bus);
    link.open();
    EXPECT_TRUE(link.isConnected());
    EXPECT_EQ(log.consoleLines(), (std::vector<std::string>{"Unable to get properties of pipe 1 (ffffffff)"}));
    EXPECT_EQ(link.matchedInterfaces()->interfaceOutEndpointPacketSize(), 0);
    EXPECT_EQ(link.matchedInterfaces()->interfaceInEndpointPacketSize(), 64);
}

TEST_F(UsbTransferTest, WriteSendsPacketSizedChunksWithAPauseEachThenOneShortRead) {
    auto link = openLink();
    auto data = pattern(1000);
    auto start = clockNow();
    link->write(data);
    // 1000 bytes at 512 per packet make chunks of 512 and 488. Each is followed by a pause of a
    // clock second, hence at least two seconds on the sped-up clock.
    EXPECT_GE(clockNow() - start, 2s);
    auto chunks = printer->chunks();
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].size(), 512u);
    EXPECT_EQ(chunks[1].size(), 488u);
    EXPECT_EQ(printer->written(), data);
    EXPECT_EQ(log.count("write success"), 2u);
    EXPECT_EQ(log.count("write call back complete."), 2u);
    // The pair holds both timeouts of the single read that ends a write. They are 100 here,
    // against 1000 for the reads of the loop.
    EXPECT_EQ(printer->readTimeouts(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{100, 100}}));
    EXPECT_TRUE(log.contains("read failed."));  // the short read found nothing in time
}

TEST_F(UsbTransferTest, EmptyWriteSendsNothingAndStillReadsOnce) {
    auto link = openLink();
    // Empty and absent data part ways: an empty buffer has no chunks but still gets the closing
    // read, while nullopt is reported and returns before it, so the read count stays at 1.
    link->write(Bytes{});
    EXPECT_EQ(printer->submissions(), 0);
    EXPECT_EQ(printer->reads(), 1);
    link->write(std::nullopt);
    EXPECT_TRUE(log.contains("Printer interface or data is nil."));
    EXPECT_EQ(printer->reads(), 1);
}

TEST_F(UsbTransferTest, StagingBufferIsNotRefilledWhileAWriteIsInFlight) {
    auto link = openLink(64);
    printer->completionDelay = 150ms;  // longer than the chunk pause on the fast clock
    // 329 bytes make five full packets and one of 9. Refilling the buffer before a transfer
    // completes would put a later packet's bytes in place of the earlier ones, which the
    // comparison shows because neighbouring packets differ.
    auto data = pattern(64 * 5 + 9);
    link->write(data);
    EXPECT_EQ(printer->written(), data);
}

TEST_F(UsbTransferTest, WriteCutShortResumesFromWhatWasSent) {
    auto link = openLink();
    // The limit applies to one submission: the first takes 100 bytes and the next may take the 412
    // that remain of its packet.
    printer->transferLimits = {100};
    auto data = pattern(700);
    link->write(data);
    EXPECT_EQ(printer->written(), data);
    EXPECT_EQ(printer->submissions(), 3);  // 100 of 512, the other 412, then 188
    // A chunk that makes no progress is reported with how much of the data went out.
    printer->transferLimits = {0};
    link->write(data);
    EXPECT_TRUE(log.contains("Bulk write stopped after 0 of 700 bytes (fffffff9)"));
}

TEST_F(UsbTransferTest, RefusedSubmissionsAreReportedPerChunk) {
    auto link = openLink();
    // 600 bytes make two chunks, and a refused first chunk does not keep the second from being
    // tried. This differs from a transfer that is accepted but moves nothing, which ends the
    // write.
    printer->writeSubmitResult = -4;
    link->write(pattern(600));
    EXPECT_EQ(log.count("Unable to perform asynchronous bulk write (fffffffc)"), 2u);
    EXPECT_EQ(link->kr(), -4);
}

TEST_F(UsbTransferTest, SecondWritePathSendsWithoutTheShortRead) {
    auto link = openLink(64);
    auto data = pattern(100);
    link->writeInternal(data);
    EXPECT_EQ(printer->written(), data);
    EXPECT_EQ(log.count("write success."), 2u);
    EXPECT_EQ(printer->reads(), 0);
    // The job carries a valid interface but no data, so the refusal comes from the missing data
    // alone.
    link->writeToUsbInternal(UsbWriteJob{std::nullopt, link->matchedInterfaces()});
    EXPECT_TRUE(log.contains("Printer interface or data is nil."));
}

TEST_F(UsbTransferTest, PacketSizesThatDoNotFitTheStagingBufferAreRefused) {
    {
        auto bus = std::make_shared<FakeUsbBackend>();
        UsbComm unopened("4660", "5", bus);
        // The log is shared by both halves of the test, so the two refusals counted at the end are
        // this one with size 0 and the later one with size 1024.
        unopened.write(pattern(10));  // no interface yet: packet size 0
    }
    auto link = openLink(1024);
    link->write(pattern(10));
    EXPECT_EQ(printer->submissions(), 0);
    EXPECT_EQ(log.count("does not fit the 512-byte staging buffer"), 2u);
}

TEST_F(UsbTransferTest, ReadHandsOutWhatTheReadLoopCollected) {
    auto link = openLink();
    // Nullopt means that nothing has been collected yet. Once the loop has stored bytes, a drained
    // buffer reads as empty Bytes instead, as the last line of the test expects.
    EXPECT_EQ(link->read(), std::nullopt);
    printer->pushRead(Bytes{});
    printer->pushRead(toBytes("abc"));
    link->asyncListenRead();
    // The flag is set with the bytes (an idle pass after them clears it again).
    ASSERT_TRUE(test::eventually([&] { return printer->reads() >= 3; }));
    link->stopListenRead();
    EXPECT_EQ(link->read(), toBytes("abc"));
    EXPECT_EQ(link->read(), Bytes{});
}

TEST_F(UsbTransferTest, PartialDataOfATimedOutReadIsKept) {
    auto link = openLink();
    // The scripted read returns three bytes together with a timeout status, so the loop must store
    // the bytes before it treats the pass as failed.
    printer->pushRead(toBytes("par"), test::kFakeUsbTimeout);
    link->asyncListenRead();
    ASSERT_TRUE(test::eventually([&] { return printer->reads() >= 1; }));
    link->stopListenRead();
    // The read counter rises before the bytes are stored, and stopping the loop does not wait for
    // the running pass, so the buffer needs a wait of its own.
    ASSERT_TRUE(test::eventually([&] { return link->matchedInterfaces()->receivedData().has_value(); }));
    EXPECT_EQ(link->read(), toBytes("par"));
}

TEST_F(UsbTransferTest, IdleReadLoopReportsFailedReadsAndClearsTheFlag) {
    auto link = openLink();
    // Raising the flag by hand gives the idle pass something to clear. Waiting for two failure
    // lines ensures that the first pass has ended before the flag is checked.
    link->matchedInterfaces()->setBytesAvailable(true);
    link->asyncListenRead();
    ASSERT_TRUE(test::eventually([&] { return log.count("read failed.") >= 2; }));
    EXPECT_FALSE(link->matchedInterfaces()->bytesAvailable());
    EXPECT_EQ(printer->readTimeouts().front(), (std::pair<std::uint32_t, std::uint32_t>{1000, 1000}));
}

TEST_F(UsbTransferTest, ReadLoopDoesNotSpinOnImmediateFailures) {
    auto link = openLink();
    printer->failReadsWith(-4);
    auto start = clockNow();
    link->asyncListenRead();
    std::this_thread::sleep_for(100ms);
    link->stopListenRead();
    // The bound follows the clock time that really passed, so a slow machine only raises it: 10
    // clock seconds allow 102 reads.
    auto elapsed = std::chrono::duration<double>(clockNow() - start).count();
    // One pass per 0.1 s pause at most (plus the pass running when the loop was stopped).
    EXPECT_LE(printer->reads(), static_cast<int>(elapsed * 10) + 2);
    EXPECT_GE(printer->reads(), 1);
}

TEST_F(UsbTransferTest, OneReadLoopAtATime) {
    auto link = openLink();
    link->asyncListenRead();
    // The second start must not add a loop, and the start after the stop must withdraw the stop
    // request even if the old loop has not ended yet. Two loops would show up as overlapping
    // reads.
    link->asyncListenRead();
    link->stopListenRead();
    link->asyncListenRead();
    ASSERT_TRUE(test::eventually([&] { return printer->reads() >= 5; }));
    EXPECT_EQ(printer->maxConcurrentReads(), 1);
    EXPECT_FALSE(link->shouldStopReadLoop());
}

TEST_F(UsbTransferTest, LinkGoesWhileItsReadLoopRuns) {
    auto link = openLink();
    link->asyncListenRead();
    ASSERT_TRUE(test::eventually([&] { return printer->reads() >= 1; }));
    link.reset();  // stops the loop and joins the thread
    int reads = printer->reads();
    // 50 ms are about five clock seconds, time enough for a surviving loop to make dozens of
    // passes.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(printer->reads(), reads);
}

TEST_F(UsbTransferTest, WriteAndWaitForResponseEndsOnTheToken) {
    auto link = openLink();
    // The write's short read takes the first part and the loop brings the second. The token is in
    // the second part, yet the reply must hold both.
    printer->pushRead(toBytes("{\"Command\":"));
    printer->pushRead(toBytes("\"Success\"}"));
    auto reply = link->writeAndWaitForResponse(toBytes("{}"), 3000, kGenerousMs, std::string("Success"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(toString(*reply), "{\"Command\":\"Success\"}");
    EXPECT_TRUE(link->shouldStopReadLoop());
    EXPECT_FALSE(link->matchedInterfaces()->bytesAvailable());
}

// The read loop brings the reply's last bytes and then, before the waiting caller looks, an idle
// pass clears the flag: the bytes are taken all the same, and none is left for the next read.
TEST_F(UsbTransferTest, ReplyBytesAreTakenAfterAnIdlePassClearedTheFlag) {
    // The virtual asyncListenRead lets the stall run inside writeAndWaitForResponse, before it
    // starts to wait. A failed ASSERT in the lambda leaves the lambda but not the test.
    auto link = openLink<StallingUsbComm>();
    printer->pushRead(toBytes("{\"Command\":"));
    printer->pushRead(toBytes("\"Success\"}"));
    link->stall = [&] {
        // Read 1 was the write's short read, 2 the loop's with the rest of the reply, 3 an idle
        // one; 4 begins once 3 has cleared the flag.
        ASSERT_TRUE(test::eventually([&] { return printer->reads() >= 4; }));
        ASSERT_FALSE(link->matchedInterfaces()->bytesAvailable());
    };
    // The whole reply is buffered when the wait first looks (before it looks at its window).
    auto reply = link->writeAndWaitForResponse(toBytes("{}"), 3000, 10000, std::string("Success"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(toString(*reply), "{\"Command\":\"Success\"}");
    EXPECT_EQ(link->read(), Bytes{});
}

TEST_F(UsbTransferTest, WriteAndWaitForResponseWithoutATokenTimesOut) {
    auto link = openLink();
    printer->pushRead(toBytes("reply"));
    auto start = clockNow();
    long sleeps = test::sleepsOfThisThread();
    // Without a token the bytes that arrive do not end the wait: it lasts the full 3000 ms of
    // clock time and the reply is not returned. At one look per 0.1 s that is some 30 sleeps,
    // whereas a look each millisecond would need up to 3000.
    EXPECT_EQ(link->writeAndWaitForResponse(toBytes("{}"), 500, 3000, std::nullopt), std::nullopt);
    EXPECT_GE(clockNow() - start, 3s);
    // The reply wait sleeps until the read loop brings bytes, looking again each 0.1 s read pass,
    // instead of every millisecond.
    EXPECT_LE(test::sleepsOfThisThread() - sleeps, 60);
    EXPECT_EQ(log.count("Response timeout."), 1u);
    EXPECT_TRUE(link->shouldStopReadLoop());

    // Timeouts that are not numbers end the wait at once.
    const double notANumber = std::nan("");
    // Comparisons such as < and > are false for NaN, so a wait that ends when the elapsed time
    // exceeds its limit would go on forever.
    EXPECT_EQ(link->writeAndWaitForResponse(toBytes("{}"), notANumber, notANumber, std::nullopt), std::nullopt);
    EXPECT_EQ(log.count("Response timeout."), 2u);
}

// Three calls give two lines: the write completion logs its line even for a result of -1, while
// the read completion is silent on 0 and reports -16 as fffffff0. Null pointers are accepted for
// the other arguments.
TEST(UsbCompletions, ExportedFunctionsLog) {
    test::LogCapture log;
    WriteCompletion(nullptr, -1, nullptr);
    ReadCompletion(nullptr, 0, nullptr);
    ReadCompletion(nullptr, -16, nullptr);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"write call back complete.",
                                                     "Error from asynchronous bulk read (fffffff0)"}));
}

}  // namespace
}  // namespace tarnkit
