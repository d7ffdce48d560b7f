// The samples with the stand-ins over Tarnkit against the printer simulator on the loopback
// addresses they are built for: their dialogue line by line and what the printer received.
#include "Staging.h"

#include "tests/support/simulator/PrinterSimulator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace samples::test {
namespace {

using ::testing::ElementsAreArray;
using tarnkit::test::PrinterSimulator;

const std::string RawsendPrinter = "127.0.0.113";

const std::string VornTestProgram =
    "SIZE 3,2\r\nGAP 0 mm, 0 mm\r\nDIRECTION 1\r\nCLS\r\nTEXT 10, 30, \"3\", 0, 1, 1, \"123456\"\r\n"
    "BARCODE 10, 100, \"EAN13\", 80, 1, 0, 2, 4, \"123456789012\"\r\n"
    "TEXT 10, 70, \"4\", 0, 1, 1, \"TEST PRINTOUT\"\r\nPRINT 1, 1\r\n";

std::string program(const std::string& sample) { return samplesDir() + "/" + sample; }

SampleOptions plainEnvironment()
{
    SampleOptions o;
    o.environment["LD_LIBRARY_PATH"] = "";
    return o;
}

// Waits (real time) until the printer has received at least n bytes on the port.
bool waitForBytes(const PrinterSimulator& printer, std::uint16_t port, std::size_t n)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (printer.receivedOn(port).size() < n) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST(SampleEndToEnd, RawsendPrintsTheVornProgramOnPort9100)
{
    PrinterSimulator printer(RawsendPrinter);
    SampleProcess p(program("rawsend"), plainEnvironment());
    ASSERT_TRUE(p.waitForOutput("Press 0 to exit\n")) << p.output();
    ASSERT_TRUE(waitForBytes(printer, 9100, VornTestProgram.size()));
    p.send("0\n");
    EXPECT_EQ(p.finish(), 0);

    EXPECT_EQ(printer.receivedOn(9100), VornTestProgram);
    EXPECT_EQ(printer.receivedOn(3007), "");
    EXPECT_THAT(lines(p.output()),
                ElementsAreArray({"", "Send to Printer:", "SIZE 3,2\r", "GAP 0 mm, 0 mm\r", "DIRECTION 1\r", "CLS\r",
                                  "TEXT 10, 30, \"3\", 0, 1, 1, \"123456\"\r",
                                  "BARCODE 10, 100, \"EAN13\", 80, 1, 0, 2, 4, \"123456789012\"\r",
                                  "TEXT 10, 70, \"4\", 0, 1, 1, \"TEST PRINTOUT\"\r", "PRINT 1, 1\r", "", "",
                                  "Press 0 to exit", "", "Program exit", ""}));
    EXPECT_TRUE(printer.waitForOpenConnections(9100, 0, std::chrono::seconds(10))) << "the link is closed at the end";
}

TEST(SampleEndToEnd, RawsendWithoutPrinterFailsToConnect)
{
    SampleResult r = runSample(program("rawsend"), "0\n", plainEnvironment());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "Failed to Connect Printer!\n");
}

TEST(SampleEndToEnd, LabelsamplePrintsTheVornLabelWithFourAztecSymbols)
{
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
