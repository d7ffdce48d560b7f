// The samples with the stand-ins over Tarnkit against the printer simulator on the loopback
// addresses they are built for: their dialogue line by line and what the printer received.
#include "FixedAddresses.h"
#include "Staging.h"
#include "StatusPrinter.h"

#include "tests/support/simulator/PrinterSimulator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace samples::test {
namespace {

using ::testing::ElementsAreArray;
using tarnkit::test::PrinterSimulator;

using namespace std::chrono_literals;
using tarnkit::test::pause;
using tarnkit::test::replyTo;
using tarnkit::test::Request;
using tarnkit::test::Step;

// Has to match the address rawsend is built for, or the sample looks for its printer elsewhere.
// LinkpakStandinTest uses the same address and takes turns with these tests through the address
// lock.
const std::string RawsendPrinter = "127.0.0.113";
// Shared by configprobe and statuswatch, so their tests also wait for each other when run in
// parallel.
const std::string StatusPrinter = StatusPrinterAddress;

// The exact bytes expected on port 9100, CR LF line ends included. Its size also tells
// waitForBytes when the job is complete, so text and wait stay in step when the program changes.
const std::string VornTestProgram =
    "SIZE 3,2\r\nGAP 0 mm, 0 mm\r\nDIRECTION 1\r\nCLS\r\nTEXT 10, 30, \"3\", 0, 1, 1, \"123456\"\r\n"
    "BARCODE 10, 100, \"EAN13\", 80, 1, 0, 2, 4, \"123456789012\"\r\n"
    "TEXT 10, 70, \"4\", 0, 1, 1, \"TEST PRINTOUT\"\r\nPRINT 1, 1\r\n";

std::string program(const std::string& sample) { return samplesDir() + "/" + sample; }

// Replaces any LD_LIBRARY_PATH the test run itself carries, so that a search path set for the
// tests does not decide which libraries a sample loads. Tests add further options to the returned
// copy.
SampleOptions plainEnvironment()
{
    SampleOptions o;
    o.environment["LD_LIBRARY_PATH"] = "";
    return o;
}

// Waits (real time) until the printer has received at least n bytes on the port.
bool waitForBytes(const FixedPrinter& printer, std::uint16_t port, std::size_t n)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // At least n, not exactly n: surplus bytes pass here, so callers compare the received text
    // afterwards. On a timeout the result is false and the caller's ASSERT_TRUE ends the test.
    while (printer->receivedOn(port).size() < n) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(SampleEndToEnd, RawsendPrintsTheVornProgramOnPort9100)
{
    // The printer has to be up before the process starts, because rawsend gives up with exit code
    // 1 when it cannot connect.
    auto printer = printerAt(RawsendPrinter);
    SampleProcess p(program("rawsend"), plainEnvironment());
    ASSERT_TRUE(p.waitForOutput("Press 0 to exit\n")) << p.output();
    // The prompt only shows how far the sample has got, not what has reached the printer. Waiting
    // for the bytes before the "0" keeps the exit from racing the delivery.
    ASSERT_TRUE(waitForBytes(printer, 9100, VornTestProgram.size()));
    p.send("0\n");
    EXPECT_EQ(p.finish(), 0);

    EXPECT_EQ(printer->receivedOn(9100), VornTestProgram);
    EXPECT_EQ(printer->receivedOn(3007), "");
    // The text is split at line feeds only, so each program line keeps its carriage return here.
    EXPECT_THAT(lines(p.output()),
                ElementsAreArray({"", "Send to Printer:", "SIZE 3,2\r", "GAP 0 mm, 0 mm\r", "DIRECTION 1\r", "CLS\r",
                                  "TEXT 10, 30, \"3\", 0, 1, 1, \"123456\"\r",
                                  "BARCODE 10, 100, \"EAN13\", 80, 1, 0, 2, 4, \"123456789012\"\r",
                                  "TEXT 10, 70, \"4\", 0, 1, 1, \"TEST PRINTOUT\"\r", "PRINT 1, 1\r", "", "",
                                  "Press 0 to exit", "", "Program exit", ""}));
    // The printer may notice the closed connection a little after the process has ended, hence a
    // wait instead of a single look.
    EXPECT_TRUE(printer->waitForOpenConnections(9100, 0, std::chrono::seconds(10))) << "the link is closed at the end";
}

TEST(SampleEndToEnd, RawsendWithoutPrinterFailsToConnect)
{
    // Has to stay a named object: its destructor frees both ports and the lock, and the sample
    // must run while connections are still refused.
    NoPrinterAt nothing(RawsendPrinter);
    SampleResult r = runSample(program("rawsend"), "0\n", plainEnvironment());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "Failed to Connect Printer!\n");
}

TEST(SampleEndToEnd, ConfigprobeSendsTheSettingsRequestAndPrintsTheReply)
{
    auto printer = printerAt(StatusPrinter);
    // The handler builds the reply from the request it gets, so its text is known only at run
    // time. It is kept here for the comparison below, under the mutex because the handler runs
    // while the test thread goes on.
    std::string reply;
    std::mutex replyMutex;
    // The reply comes late, so the closing prompt is shown before it.
    printer->on("Cfg.Item", [&](const Request& request) {
        std::lock_guard<std::mutex> lock(replyMutex);
        reply = replyTo(request, "Cfg.Item", R"({"Speed":"4","Label.Sensor":"gap"})");
        return std::vector<Step>{pause(1500ms), tarnkit::test::send(reply)};
    });
    SampleProcess p(program("configprobe"), plainEnvironment());
    ASSERT_TRUE(p.waitForOutput("Response:")) << p.output();
    ASSERT_TRUE(p.waitForOutput("\n", 5s));
    p.send("0\n");
    EXPECT_EQ(p.finish(), 0);

    ASSERT_EQ(printer->requests().size(), 1u);
    const Request request = printer->requests()[0];
    EXPECT_EQ(request.command, "Cfg.Item");
    // The sample shows this content with spaces and line breaks, but the request's content is
    // compared in compact form.
    EXPECT_EQ(request.content, R"({"Speed":null,"Label.Sensor":null})");
    EXPECT_EQ(request.trackNo, "2");
    std::lock_guard<std::mutex> lock(replyMutex);
    // Comparing the whole output fixes the order as well: the prompt comes before the response,
    // and the reply follows "Response:" unchanged.
    EXPECT_EQ(p.output(),
              "Listening.....\n\nSend to Printer:\n\"Command\": \"Cfg.Item\"\n\"Content\":\n"
              "{\r\n\"Speed\" : null,\r\n\"Label.Sensor\":null\r\n}\r\n"
              "\n\nPress 0 to exit\n"
              "\n\nResponse:" + reply + "\n"
              "\nProgram exit\n\n");
    EXPECT_TRUE(printer->waitForOpenConnections(3007, 0, 10s)) << "the link is closed at the end";
}

TEST(SampleEndToEnd, ConfigprobeReplyIsCutToTheBuffer)
{
    auto printer = printerAt(StatusPrinter);
    std::string reply;
    std::mutex replyMutex;
    printer->on("Cfg.Item", [&](const Request& request) {
        std::lock_guard<std::mutex> lock(replyMutex);
        // The 70000 fours alone exceed the 65535 characters that are kept, so the cut falls inside
        // the run of fours.
        reply = replyTo(request, "Cfg.Item", "{\"Speed\":\"" + std::string(70000, '4') + "\"}");
        return std::vector<Step>{pause(1500ms), tarnkit::test::send(reply)};
    });
    SampleProcess p(program("configprobe"), plainEnvironment());
    ASSERT_TRUE(p.waitForOutput("Response:")) << p.output();
    // The closing quote and brace are cut off, so the shown reply ends in a 4 followed by the
    // sample's own line feed. That pair marks the end of the long line.
    ASSERT_TRUE(p.waitForOutput("4\n", 10s));
    p.send("0\n");
    EXPECT_EQ(p.finish(), 0);

    std::lock_guard<std::mutex> lock(replyMutex);
    const std::string out = p.output();
    // 9 is the length of "Response:", so start is the first character of the reply. The text is
    // taken up to the next line feed, which works only while the reply itself has none.
    const auto start = out.find("Response:") + 9;
    EXPECT_EQ(out.substr(start, out.find('\n', start) - start), reply.substr(0, 65535));
}

TEST(SampleEndToEnd, ConfigprobeWithoutPrinterFailsToConnect)
{
    NoPrinterAt nothing(StatusPrinter);
    SampleResult r = runSample(program("configprobe"), "0\n", plainEnvironment());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "Failed to Connect Printer!\n");
}

TEST(SampleEndToEnd, StatuswatchShowsIdentityAndAlertsAndSendsThePrintFile)
{
    auto printer = printerAt(StatusPrinter);
    // Scripted before the sample starts, since its identity request and alert subscriptions go out
    // without any input.
    scriptStatusPrinter(*printer);
    TempDir dir;
    // Written in binary mode and compared byte for byte with what port 9100 receives, so the CR LF
    // line ends must survive the trip.
    const std::string printFile = "~CREATE;HELLO_1;X\r\nSCALE;DOT;300;300\r\n\r\nEND\r\n~EXECUTE;HELLO_1\r\n~NORMAL\r\n";
    { std::ofstream(dir.file("Hello_1.kiv"), std::ios::binary) << printFile; }
    SampleOptions o = plainEnvironment();
    // The sample is given no path to the print file; the file lies in this directory, which has to
    // be set before the process starts.
    o.workingDirectory = dir.path();
    o.terminalOutput = true;  // the callbacks' lines do not flush; a terminal shows them at once

    const std::string usage =
        "\nUsage: \r\n '1' print test file \r\n '0' quit\r\n Enter the number and then press <Enter>. Or, press 0 to exit. ";
    const std::string alerts = "Printer Alert #: \n  2001 - Paper Out\n\n"
                               "Engine Status: \n  Paused\n\n"
                               "Printer Display: \n  PAPER OUT\n  Load labels\n";
    SampleProcess p(program("statuswatch"), o);
    ASSERT_TRUE(p.waitForOutput(alerts, 60s)) << p.output();
    // "2" is not on the menu: the sample answers with the usage text again and sends no request.
    // Seeing it after the alerts shows that input is still handled once they have arrived.
    p.send("2\n");
    ASSERT_TRUE(p.waitForOutput(alerts + usage)) << p.output();
    // Choosing "1" adds nothing to the expected output, so the bytes on port 9100 are the only
    // sign that the file went out.
    p.send("1\n");
    ASSERT_TRUE(waitForBytes(printer, 9100, printFile.size()));
    p.send("0\n");
    EXPECT_EQ(p.finish(), 0);

    EXPECT_EQ(printer->receivedOn(9100), printFile);
    const std::string head = "\nPrinter Model: Demo 4\nPrinter SN: DEMO-0112\nPrinter FW PN: FW-0042\n"
                             "Printer FW Ver: 1.0.7\nPrinthead Resolution (Dots/Inch): 300\n\nHas RFID: yes\nHas SNY: no\n";
    EXPECT_EQ(p.output(), head + usage + alerts + usage);
    std::vector<std::string> commands, contents;
    for (const Request& r : printer->requests()) {
        commands.push_back(r.command);
        // Only the subscriptions' contents are kept; for Sys.Info just the command and its place
        // ahead of them are checked.
        if (r.command == "Alert.Set") contents.push_back(r.content);
    }
    EXPECT_THAT(commands, ElementsAreArray({"Sys.Info", "Alert.Set", "Alert.Set", "Alert.Set"}));
    EXPECT_THAT(contents, ElementsAreArray({R"({"Fault":true})", R"({"Engine":true})", R"({"Display":true})"}));
    EXPECT_TRUE(printer->waitForOpenConnections(3007, 0, 10s)) << "the monitor's link is closed at the end";
}

TEST(SampleEndToEnd, LabelsamplePrintsTheVornLabelWithFourAztecSymbols)
{
    // No printer or address lock is needed, as the label program is checked from the output alone.
    // Positions there are in dots: at 300 dpi, 450 is 1.5 in and 675 is 2.25 in.
    SampleResult r = runSample(program("labelsample"), "0\n", plainEnvironment());
    EXPECT_EQ(r.exitCode, 0);
    // 0.25 in at 300 dpi is 75 dots; the cell of 0.025 in is 7.5 dots, rounded to 8.
    EXPECT_THAT(lines(r.output),
                ElementsAreArray({"REM AztecBcodes FORM BEGIN\r", "CLS\r", "DPI = 300\r", "FONT$ = \"1\"\r",
                                  "FH = 8\r", "FV = 12\r", "REM SCALE 300,300\r", "\r",
                                  "AZTEC 75,300,0,8,0,1,\"Mr. AirTraveler, seat A, flight 200\"\r",
                                  "AZTEC 450,300,0,8,30,1,\"Mr. AirTraveler, seat A, flight 200\"\r",
                                  "AZTEC 75,675,0,8,104,1,\"Mr. AirTraveler, seat A, flight 200\"\r",
                                  "AZTEC 225,1200,0,8,300,1,\"255\"\r", "PRINT 1\r", "REM AztecBcodes FORM END\r", "",
                                  "", "", "Press 0 to exit", "", "Program exit", ""}));
    EXPECT_EQ(r.errors, "");
}

}  // namespace
}  // namespace samples::test
