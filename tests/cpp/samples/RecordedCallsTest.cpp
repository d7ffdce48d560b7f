// The samples against recording stand-ins: their dialogue line by line and the exact calls they
// make into their libraries, with the canned answers of the stand-ins.
#include "Staging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace samples::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Spells the request content the way the call log does: carriage returns, line feeds and quotes
// appear as backslash sequences, so a call with a multi-line argument still fills one log line and
// survives the split in calls().
const std::string Content = "{\\r\\n\\\"Speed\\\" : null,\\r\\n\\\"Label.Sensor\\\":null\\r\\n}\\r\\n";

// Console form of the same request, where the real line feeds have become line ends. The cut is
// made at line feeds only, so each carriage return the sample writes stays as the last character
// of its entry. The first entry appears only when the listener starts; tests without it begin at
// the second.
const std::vector<std::string> RequestLines = {
    "Listening.....",        "",  "Send to Printer:", "\"Command\": \"Cfg.Item\"", "\"Content\":", "{\r",
    "\"Speed\" : null,\r", "\"Label.Sensor\":null\r", "}\r"};

// Stands for "\n\nPress 0 to exit\n" when the text before it ended with a line feed. After an
// unfinished line the first entry would merge into that line instead.
const std::vector<std::string> ClosingPrompt = {"", "", "Press 0 to exit"};
// Stands for "\nProgram exit\n\n", which is 1 + 12 + 2 = 15 characters; the tests that look only
// at the tail of the output take the last 15 for that reason.
const std::vector<std::string> ProgramExit = {"", "Program exit", ""};

// Concatenates the blocks in the order given, so an expected dialogue can be composed from the
// shared constants and a few literal lines.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Each file is linked beside the sample under its bare file name, so the folder "recording"
// decides which build is used but is not visible to the sample.
const std::vector<std::string> RecordingLinkAndTalk = {"recording/libLinkpak.so", "recording/libTalkpak.so"};

// The input 5 is not 0, so the closing prompt is expected twice before the exit text. The console
// shows the program line by line, while the log must show it going out in one single Write.
TEST(RecordedRawsend, SendsTheVornProgramAndWaitsAtThePrompt)
{
    StagedSample s("rawsend", {"recording/libLinkpak.so"});
    SampleResult r = runSample(s.program, "5\n0\n", s.options());

    EXPECT_EQ(r.exitCode, 0);
    EXPECT_THAT(lines(r.output),
                ElementsAreArray(join({{"", "Send to Printer:", "SIZE 3,2\r", "GAP 0 mm, 0 mm\r", "DIRECTION 1\r",
                                        "CLS\r", "TEXT 10, 30, \"3\", 0, 1, 1, \"123456\"\r",
                                        "BARCODE 10, 100, \"EAN13\", 80, 1, 0, 2, 4, \"123456789012\"\r",
                                        "TEXT 10, 70, \"4\", 0, 1, 1, \"TEST PRINTOUT\"\r", "PRINT 1, 1\r"},
                                       ClosingPrompt, ClosingPrompt, ProgramExit})));
    EXPECT_THAT(r.errors, IsEmpty());
    // The last argument of Write counts the bytes sent, not the escaped characters of the log: the
    // eight lines with their CR LF take 10 + 16 + 13 + 5 + 37 + 58 + 44 + 12 = 195. Changing the
    // printed text means changing this number too.
    EXPECT_THAT(s.calls(),
                ElementsAre("TcpConnect(\"127.0.0.113\", 9100)", "Open()",
                            "Write(\"SIZE 3,2\\r\\nGAP 0 mm, 0 mm\\r\\nDIRECTION 1\\r\\nCLS\\r\\n"
                            "TEXT 10, 30, \\\"3\\\", 0, 1, 1, \\\"123456\\\"\\r\\n"
                            "BARCODE 10, 100, \\\"EAN13\\\", 80, 1, 0, 2, 4, \\\"123456789012\\\"\\r\\n"
                            "TEXT 10, 70, \\\"4\\\", 0, 1, 1, \\\"TEST PRINTOUT\\\"\\r\\nPRINT 1, 1\\r\\n\", 195)",
                            "Close()"));
}

// The output is compared whole, so this also proves that no closing prompt appears on failure. The
// exact call list ends at Open(): neither Write nor Close follows a refused connection.
TEST(RecordedRawsend, UnreachablePrinterEndsWithCodeOneAndSendsNothing)
{
    StagedSample s("rawsend", {"recording/libLinkpak.so"});
    SampleOptions o = s.options();
    o.environment["RECORDING_CONNECTED"] = "no";
    SampleResult r = runSample(s.program, "0\n", o);

    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "Failed to Connect Printer!\n");
    EXPECT_THAT(s.calls(), ElementsAre("TcpConnect(\"127.0.0.113\", 9100)", "Open()"));
}

// The process is driven by hand here because the 0 must wait until both replies have been printed.
// With runSample the input would be ready at once and the program could end before the listener
// has finished.
TEST(RecordedConfigprobe, ListenerPrintsEveryReplyWithAllBeforeIt)
{
    StagedSample s("configprobe", RecordingLinkAndTalk);
    SampleProcess p(s.program, s.options());
    // Each wait searches everything received so far, so it does not matter whether the second
    // reply or the prompt comes first.
    ASSERT_TRUE(p.waitForOutput("Response:{\"Speed\":\"4\"}{\"Label.Sensor\":\"gap\"}\n")) << p.output();
    ASSERT_TRUE(p.waitForOutput("Press 0 to exit\n")) << p.output();
    p.send("0\n");
    EXPECT_EQ(p.finish(), 0);

    // The replies are printed by the listener while the main thread shows the prompt; each
    // block must be whole and in its own order.
    std::vector<std::string> out = lines(p.output());
    // Guards the iterator range below: with fewer lines, begin() plus the size of RequestLines
    // would run past the end.
    ASSERT_GE(out.size(), RequestLines.size());
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + static_cast<long>(RequestLines.size())),
              RequestLines);
    // The content's only closing brace ends the request, so the first "}\r\n" marks where the
    // fixed order stops. Skipping its 3 characters leaves the part in which replies and prompt may
    // come in either order.
    const std::string rest = p.output().substr(p.output().find("}\r\n") + 3);
    // The line feed right after the brace matters: the second reply starts with the same text but
    // goes on with another brace, so it cannot satisfy this check in place of the first.
    EXPECT_THAT(rest, HasSubstr("\n\nResponse:{\"Speed\":\"4\"}\n"));
    EXPECT_THAT(rest, HasSubstr("\n\nResponse:{\"Speed\":\"4\"}{\"Label.Sensor\":\"gap\"}\n"));
    EXPECT_THAT(rest, HasSubstr("\n\nPress 0 to exit\n"));
    EXPECT_EQ(rest.substr(rest.size() - 15), "\nProgram exit\n\n");
    EXPECT_THAT(p.errors(), IsEmpty());
    // Although the printed blocks may change places, the calls have one fixed order: the request
    // is sent without waiting, two reads fetch the replies, and the messenger is released before
    // the connection is closed.
    EXPECT_THAT(s.calls(), ElementsAre("TcpConnect(\"127.0.0.112\", 3007)", "Open()", "GetComm(null)",
                                       "MessengerGet(not null, 1, 20, 0)",
                                       "MessengerSendMsg(\"Cfg.Item\", \"" + Content + "\")",
                                       "MessengerReadNextMsg(not null)", "MessengerReadNextMsg(not null)",
                                       "MessengerRelease()", "Close()"));
}

// The fallback path: the request goes out through the call that waits for its response, so one
// reply is printed instead of two and no MessengerReadNextMsg is logged. Nothing runs beside the
// main thread's dialogue, which lets the whole output be compared in order.
TEST(RecordedConfigprobe, WithoutListenerItWaitsForTheReplyItself)
{
    StagedSample s("configprobe", RecordingLinkAndTalk);
    SampleOptions o = s.options();
    o.environment["RECORDING_CONNECTED"] = "once";  // connected at the check, gone for the listener
    SampleResult r = runSample(s.program, "0\n", o);

    EXPECT_EQ(r.exitCode, 0);
    // Drops "Listening.....", which is not printed when the listener refuses to start.
    std::vector<std::string> request(RequestLines.begin() + 1, RequestLines.end());
    EXPECT_THAT(lines(r.output),
                ElementsAreArray(join({request, {"", "", "Response:{\"Speed\":\"4\"}"}, ClosingPrompt, ProgramExit})));
    EXPECT_EQ(r.errors, "Connect first. Can't listen without a valid open/active connection.\n");
    EXPECT_THAT(s.calls(),
                ElementsAre("TcpConnect(\"127.0.0.112\", 3007)", "Open()", "GetComm(null)",
                            "MessengerGet(not null, 1, 20, 0)",
                            "MessengerSendMsgAndWaitForResponse(\"Cfg.Item\", \"" + Content + "\", 5, not null)",
                            "MessengerRelease()", "Close()"));
}

// Takes the waiting path with an overlong reply. The label before the run and the line feed after
// it fix its length at exactly 65535 characters, and the second check rules out a longer run
// anywhere else in the output.
TEST(RecordedConfigprobe, ReplyIsBoundedByTheBuffer)
{
    StagedSample s("configprobe", RecordingLinkAndTalk);
    SampleOptions o = s.options();
    o.environment["RECORDING_CONNECTED"] = "once";
    o.environment["RECORDING_REPLY"] = "long";
    SampleResult r = runSample(s.program, "0\n", o);

    EXPECT_EQ(r.exitCode, 0);
    EXPECT_THAT(r.output, HasSubstr("\n\nResponse:" + std::string(65535, 'x') + "\n"));
    EXPECT_EQ(r.output.find(std::string(65536, 'x')), std::string::npos);
}

// A missing reply is no error for the sample: not even the "Response:" label is printed, yet it
// goes on to the prompt and ends with code 0.
TEST(RecordedConfigprobe, NoReplyPrintsNothing)
{
    StagedSample s("configprobe", RecordingLinkAndTalk);
    SampleOptions o = s.options();
    o.environment["RECORDING_CONNECTED"] = "once";
    o.environment["RECORDING_REPLY"] = "none";
    SampleResult r = runSample(s.program, "0\n", o);

    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output.find("Response:"), std::string::npos);
    EXPECT_EQ(r.output.substr(r.output.size() - 15), "\nProgram exit\n\n");
}

// The null handle is still passed on to MessengerGet, and what follows is skipped: no request
// text, no send and no read. Release and Close are expected all the same, and the exit code stays
// 0.
TEST(RecordedConfigprobe, NullLinkHandleSendsNothing)
{
    StagedSample s("configprobe", RecordingLinkAndTalk);
    SampleOptions o = s.options();
    o.environment["RECORDING_NULL_COMM"] = "1";
    SampleResult r = runSample(s.program, "0\n", o);

    EXPECT_EQ(r.exitCode, 0);
    EXPECT_THAT(lines(r.output), ElementsAreArray(join({{"Listening....."}, ClosingPrompt, ProgramExit})));
    EXPECT_THAT(s.calls(), ElementsAre("TcpConnect(\"127.0.0.112\", 3007)", "Open()", "GetComm(null)",
                                       "MessengerGet(null, 1, 20, 0)", "MessengerRelease()", "Close()"));
}

// The connection is checked before any messenger work, so GetComm and "Listening....." must both
// be missing.
TEST(RecordedConfigprobe, UnreachablePrinterEndsWithCodeOneBeforeListening)
{
    StagedSample s("configprobe", RecordingLinkAndTalk);
    SampleOptions o = s.options();
    o.environment["RECORDING_CONNECTED"] = "no";
    SampleResult r = runSample(s.program, "0\n", o);

    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "Failed to Connect Printer!\n");
    EXPECT_THAT(s.calls(), ElementsAre("TcpConnect(\"127.0.0.112\", 3007)", "Open()"));
}

// With empty input the end of input is read at the first prompt and taken as 0. Equal first and
// last positions of the prompt prove that it was shown once. The replies are left unchecked, since
// the listener prints them independently of the prompt.
TEST(RecordedConfigprobe, EndOfInputAtThePromptEndsTheProgram)
{
    StagedSample s("configprobe", RecordingLinkAndTalk);
    SampleResult r = runSample(s.program, "", s.options());

    EXPECT_EQ(r.exitCode, 0);
    EXPECT_THAT(r.output, HasSubstr("\n\nPress 0 to exit\n"));
    EXPECT_EQ(r.output.find("Press 0 to exit"), r.output.rfind("Press 0 to exit"));
    EXPECT_EQ(r.output.substr(r.output.size() - 15), "\nProgram exit\n\n");
    EXPECT_EQ(s.calls().back(), "Close()");
}

// The leading empty entry is the line feed that opens the usage text, and the last entry has no
// line feed of its own. Two usage texts in a row therefore share a line end.
const std::vector<std::string> UsageLines = {"",      "Usage: \r", " '1' print test file \r", " '0' quit\r",
                                             " Enter the number and then press <Enter>. Or, press 0 to exit. "};

// Everything statuswatch prints before its first usage text: the printer's data, then the alert,
// engine and display reports in that order.
std::vector<std::string> statuswatchHead()
{
    return {"",
            "Printer Model: RX-4",
            "Printer SN: SN0042",
            "Printer FW PN: FW-77",
            "Printer FW Ver: 1.2.3",
            "Printhead Resolution (Dots/Inch): 300",
            "",
            "Has RFID: yes",
            "Has SNY: no",
            // the stand-in reports two alerts, then none; only the first entry is printed
            "Printer Alert #: ",
            "  1043 - Paper out",
            "",
            "Engine Status: ",
            "  Idle",
            "",
            // a display report without lines, then one with three
            "Printer Display: ",
            "Printer Display: ",
            "  READY",
            "  Speed 4",
            "  Darkness 10"};
}

// Calls expected before the first key is handled. The connection is made twice, once for the
// printer information and once for the monitor, and for each kind of report listening is switched
// on before its callback is set. Pointers are logged only as null or not null, because their
// values change from run to run.
std::vector<std::string> statuswatchStart()
{
    return {"PrinterMonitorConnection(\"127.0.0.112\", 2)", "GetPrinterInfo(not null, 2)",
            "PrinterMonitorConnection(\"127.0.0.112\", 2)", "SetAlertStatusListening(true)",
            "SetAlertStatusCallback(not null)",           "SetEngineStatusListening(true)",
            "SetEngineStatusCallback(not null)",          "SetDisplayStatusListening(true)",
            "SetDisplayStatusCallback(not null)"};
}

// Keys are taken one character at a time: 2 shows the usage again, 11 counts as two presses of 1
// and so gives two SendPrintFile calls, and 0 quits. Line feeds between the keys cause no output,
// and neither does a 1.
TEST(RecordedStatuswatch, KeysSendThePrintFileOrShowTheUsage)
{
    StagedSample s("statuswatch", RecordingLinkAndTalk);
    SampleResult r = runSample(s.program, "2\n11\n0\n", s.options());

    EXPECT_EQ(r.exitCode, 0);
    // The usage text ends without a line feed, so the second one continues the last line.
    std::vector<std::string> expected = join({statuswatchHead(), UsageLines});
    // Appending the empty first entry leaves the open line as it is and accounts for the line feed
    // that ends it. The usage thus adds five lines the first time and four the second.
    expected.back() += UsageLines.front();
    expected.insert(expected.end(), UsageLines.begin() + 1, UsageLines.end());
    EXPECT_THAT(lines(r.output), ElementsAreArray(expected));
    EXPECT_THAT(r.errors, IsEmpty());
    std::vector<std::string> calls = statuswatchStart();
    calls.insert(calls.end(), {"SendPrintFile(\"127.0.0.112\", \"Hello_1.kiv\")",
                               "SendPrintFile(\"127.0.0.112\", \"Hello_1.kiv\")", "PrinterMonitorDispose(2)",
                               "Close()"});
    EXPECT_THAT(s.calls(), ElementsAreArray(calls));
}

// Keys typed on a terminal: the poll switches canonical mode off only for its instant.
TEST(RecordedStatuswatch, KeysFromATerminal)
{
    // Same keys and same calls as with a pipe, but sent step by step, so that the sample really
    // polls a terminal between them.
    StagedSample s("statuswatch", RecordingLinkAndTalk);
    SampleOptions o = s.options();
    o.terminalInput = true;
    o.terminalOutput = true;  // the usage text is not flushed
    SampleProcess p(s.program, o);
    ASSERT_TRUE(p.waitForOutput(" '0' quit\r\n")) << p.output();  // the rest waits for a line end
    p.send("2\n");
    // This text spans the seam between two usage texts, so it can only appear once the 2 has been
    // handled. It also brings out the unfinished last line of the first usage, which was held back
    // until a line feed followed.
    ASSERT_TRUE(p.waitForOutput("press 0 to exit. \nUsage: \r\n")) << p.output();
    p.send("11\n");
    p.send("0\n");
    EXPECT_EQ(p.finish(), 0);

    // Can be asked after the sample has ended because the test process keeps its own descriptor of
    // the terminal open.
    EXPECT_TRUE(p.inputTerminalCanonical()) << "the terminal is left in canonical mode";
    std::vector<std::string> calls = statuswatchStart();
    calls.insert(calls.end(), {"SendPrintFile(\"127.0.0.112\", \"Hello_1.kiv\")",
                               "SendPrintFile(\"127.0.0.112\", \"Hello_1.kiv\")", "PrinterMonitorDispose(2)",
                               "Close()"});
    EXPECT_THAT(s.calls(), ElementsAreArray(calls));
}

// Empty input acts like a typed 0: one usage text, no print file sent, and the monitor still
// disposed before Close.
TEST(RecordedStatuswatch, EndOfInputCountsAsZero)
{
    StagedSample s("statuswatch", RecordingLinkAndTalk);
    SampleResult r = runSample(s.program, "", s.options());

    EXPECT_EQ(r.exitCode, 0);
    EXPECT_THAT(lines(r.output), ElementsAreArray(join({statuswatchHead(), UsageLines})));
    std::vector<std::string> calls = statuswatchStart();
    calls.insert(calls.end(), {"PrinterMonitorDispose(2)", "Close()"});
    EXPECT_THAT(s.calls(), ElementsAreArray(calls));
}

// The exception comes out of SetEngineStatusListening, which is logged as the last setup call. The
// later callbacks, the usage text and the waiting 1 are never reached, but the cleanup is the same
// as after a normal end and the exit code remains 0.
TEST(RecordedStatuswatch, ExceptionFromTheLibraryIsReportedAndTheMonitorDisposed)
{
    StagedSample s("statuswatch", RecordingLinkAndTalk);
    SampleOptions o = s.options();
    o.environment["RECORDING_THROW"] = "1";
    SampleResult r = runSample(s.program, "1\n0\n", o);

    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.errors, "Exception Msg: engine reports refused\n");
    EXPECT_EQ(r.output.find("Usage"), std::string::npos);
    EXPECT_THAT(s.calls(), ElementsAre("PrinterMonitorConnection(\"127.0.0.112\", 2)", "GetPrinterInfo(not null, 2)",
                                       "PrinterMonitorConnection(\"127.0.0.112\", 2)", "SetAlertStatusListening(true)",
                                       "SetAlertStatusCallback(not null)", "SetEngineStatusListening(true)",
                                       "PrinterMonitorDispose(2)", "Close()"));
}

TEST(RecordedLabelsample, BuildsFourAztecBarcodesAndPrintsTheLabelText)
{
    StagedSample s("labelsample", {"recording/libFormpak.so"});
    SampleResult r = runSample(s.program, "0\n", s.options());

    EXPECT_EQ(r.exitCode, 0);
    // The empty entry after "PRINT 1" belongs to the printing of the label text, so three blank
    // lines in all precede the prompt.
    EXPECT_THAT(lines(r.output),
                ElementsAreArray(join({{"REM AztecBcodes\r", "PRINT 1\r", ""}, ClosingPrompt, ProgramExit})));
    // The first three barcodes share this data. The quotes are part of the string because the log
    // puts text arguments in quotes.
    const std::string d = "\"Mr. AirTraveler, seat A, flight 200\"";
    EXPECT_THAT(s.calls(), ElementsAre("CreateLabel(0, \"AztecBcodes\", 300, 2)",
                                       "CreateAztecBarcodes(0.25, 1, " + d + ", 2, 0.025, 0, -1, -1, 0)",
                                       "CreateAztecBarcodes(1.5, 1, " + d + ", 2, 0.025, 1, 30, -1, 0)",
                                       "CreateAztecBarcodes(0.25, 2.25, " + d + ", 2, 0.025, 2, -1, 4, 0)",
                                       "CreateAztecBarcodes(0.75, 4, \"255\", 2, 0.025, 4, -1, -1, 0)",
                                       "LabelToString(not null)", "CloseLabel()"));
}

// Without label text the extra blank line after it goes too, so the output begins directly with
// the closing prompt.
TEST(RecordedLabelsample, EmptyLabelTextPrintsOnlyThePrompt)
{
    StagedSample s("labelsample", {"recording/libFormpak.so"});
    SampleOptions o = s.options();
    o.environment["RECORDING_EMPTY_LABEL"] = "1";
    SampleResult r = runSample(s.program, "0\n", o);

    EXPECT_EQ(r.exitCode, 0);
    EXPECT_THAT(lines(r.output), ElementsAreArray(join({ClosingPrompt, ProgramExit})));
}

// The closing prompt shows itself again until it reads 0; end of input counts as 0.
TEST(RecordedLabelsample, ClosingPromptRepeatsUntilZero)
{
    // Pairs an input with the number of times the prompt must appear: one for the first display
    // and one more for each complete line that is not 0.
    struct Case {
        std::string input;
        int prompts;
    };
    // "5\n" gives 2 because the line repeats the prompt and the end of input then counts as 0,
    // while "abc" without a line feed meets the end at once and gives 1. "abc\n" is dropped as a
    // whole line, not letter by letter. 99999999999 exceeds a 32-bit int (at most 2147483647) and
    // must count as not 0.
    for (const Case& c : {Case{"0\n", 1}, Case{"5\n0\n", 2}, Case{"5\n7\n0\n", 3}, Case{"", 1}, Case{"5\n", 2},
                          Case{"abc\n0\n", 2}, Case{"abc", 1}, Case{"99999999999\n0\n", 2}}) {
        SCOPED_TRACE("input: " + c.input);
        // A new directory for each case keeps its files and call log apart from those of the case
        // before.
        StagedSample s("labelsample", {"recording/libFormpak.so"});
        SampleOptions o = s.options();
        o.environment["RECORDING_EMPTY_LABEL"] = "1";
        SampleResult r = runSample(s.program, c.input, o);

        EXPECT_EQ(r.exitCode, 0);
        std::vector<std::string> expected;
        for (int i = 0; i < c.prompts; ++i) expected.insert(expected.end(), ClosingPrompt.begin(), ClosingPrompt.end());
        expected.insert(expected.end(), ProgramExit.begin(), ProgramExit.end());
        EXPECT_THAT(lines(r.output), ElementsAreArray(expected));
    }
}

}  // namespace
}  // namespace samples::test
