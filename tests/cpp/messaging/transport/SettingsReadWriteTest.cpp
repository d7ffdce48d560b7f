/*
 * Drives the settings operations against a recording link first, to pin the exact bytes of each
 * request, and then against a simulated printer over TCP. The first group reads the frames back
 * from the link and checks template, message number range, escaping and logging. The printer
 * fixture runs one shared sequence of reads and writes over each way of supplying a connection,
 * and checks who closes it afterwards. The fault fixture replaces the printer's answers with
 * alerts, cut frames, bad bytes or silence. There the settings object has to be destroyed before
 * its link is closed.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tarnkit/messaging/transport/JsonCommController.h"
#include "tarnkit/messaging/core/JsonStringBuilder.h"
#include "tarnkit/messaging/transport/SettingsReadWrite.h"
#include "tests/cpp/messaging/transport/FakeLink.h"
#include "tests/support/LogCapture.h"
#include "tests/support/simulator/PrinterSimulator.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;
using test::FakeLink;
using test::FastClock;
using test::LogCapture;
using test::PrinterSimulator;
using test::Request;

// The raw Content text of an envelope as written on the wire.
std::string rawContent(const std::string& frame) {
    auto at = frame.find("\"Content\": ");
    if (at == std::string::npos) return "<none>";
    // 11 is the length of the searched text: nine characters for the quoted name, then the colon
    // and the space.
    at += 11;
    // The last line end followed by a brace closes the envelope, so braces inside the content do
    // not end the cut early.
    return frame.substr(at, frame.rfind("\r\n}") - at);
}

std::string member(const std::string& frame, const char* name) {
    auto parsed = parseJson(frame);
    if (!parsed || !parsed->contains(name)) return "<none>";
    // Throws when the member is not a JSON string, so numbers such as From must have been written
    // in quotes.
    return (*parsed)[name].get<std::string>();
}

TEST(SettingsRequests, WriteTheirTemplatesExactly) {
    FastClock fast{test::kSimulatorClockSpeed};
    LogCapture log;
    auto link = std::make_shared<FakeLink>();
    auto comm = std::make_shared<JsonComm>(link, CommType::USB_COMM);
    SettingsReadWrite settings(comm);
    struct Case {
        std::function<void()> call;
        const char* trackNo;
        const char* command;
        const char* content;
        bool objectId;
    };
    // Contents are compared as raw text, so the spacing is part of the expectation: {"all": null}
    // has a space after the colon and {"A":null} has none. Empty lists and maps still produce a
    // request, with {} as content. The last column says which number range From is drawn from; the
    // single-name property read uses the message range although the several-name read uses the
    // object range.
    const std::vector<Case> cases = {
        {[&] { settings.getAllValues(); }, "GetAllValues", "Cfg.Item", "{\"all\": null}", false},
        {[&] { settings.getValueForKey("A"); }, "GetValue", "Cfg.Item", "{\"A\": null}", false},
        {[&] { settings.getValuesForKeys({"A", "B"}); }, "GetValues", "Cfg.Item", "{\"A\":null,\"B\":null}", false},
        {[&] { settings.getValuesForKeys({}); }, "GetValues", "Cfg.Item", "{}", false},
        {[&] { settings.setValue("5", "A"); }, "SetValue", "Cfg.Item", "{\"A\": \"5\"}", false},
        {[&] { settings.setValues({{"A", "1"}, {"B", "2"}}); }, "SetValues", "Cfg.Item", "{\"A\":\"1\", \"B\":\"2\"}", false},
        {[&] { settings.setValues({{"A", "1"}}); }, "SetValues", "Cfg.Item", "{\"A\":\"1\"}", false},
        {[&] { settings.setValues({}); }, "SetValues", "Cfg.Item", "{}", false},
        {[&] { settings.getPropertiesForKey("A"); }, "GetProp", "Cfg.Prop", "{\"A\":null}", false},
        {[&] { settings.getPropertiesForKeys({"A"}); }, "GetProp", "Cfg.Prop", "{\"A\":null}", true},
        {[&] { settings.getAllProperties(); }, "GetAllProp", "Cfg.Prop", "{\"all\": null}", true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        cases[i].call();
        auto writes = link->writes();
        // The link keeps the frames of earlier cases, so a count of i + 1 shows that this call
        // wrote exactly one frame, even for an empty list.
        ASSERT_EQ(writes.size(), i + 1);
        const std::string& frame = writes.back();
        EXPECT_EQ(member(frame, "TrackNo"), cases[i].trackNo) << i;
        EXPECT_EQ(member(frame, "Command"), cases[i].command) << i;
        EXPECT_EQ(rawContent(frame), cases[i].content) << i;
        EXPECT_EQ(member(frame, "To"), "<none>");
        long from = std::stol(member(frame, "From"));
        if (cases[i].objectId) {
            EXPECT_GE(from, MIN_RAND_OBJ_ID) << i;
            EXPECT_LE(from, MAX_RAND_OBJ_ID) << i;
        } else {
            EXPECT_GE(from, MIN_RAND_MSG_ID) << i;
            EXPECT_LE(from, MAX_RAND_MSG_ID) << i;
        }
    }
    EXPECT_EQ(CMD_ITEM, std::string("Cfg.Item"));
    EXPECT_EQ(CMD_PROP, std::string("Cfg.Prop"));
    // Every frame but the several-name property read is logged.
    EXPECT_EQ(log.count("\"TrackNo\": "), cases.size() - 1);
}

TEST(SettingsRequests, HostileTextsStayInsideTheirJsonStrings) {
    FastClock fast{test::kSimulatorClockSpeed};
    LogCapture log;
    auto link = std::make_shared<FakeLink>();
    SettingsReadWrite settings(std::make_shared<JsonComm>(link, CommType::USB_COMM));
    // Pasted in unescaped, this value would close its own string and add a second member named
    // Other; the size check below would then see two members instead of one.
    settings.setValue("5\", \"Other\": \"x", "A");
    // The backslash, quote and line end in the name, and the control character 0x01 in the value,
    // each need a JSON escape. Parsing the frame must give back the same bytes.
    settings.setValues({{"k\\\"\n", "v\r\n\x01"}});
    settings.getValuesForKeys({"a\"b"});
    auto writes = link->writes();
    ASSERT_EQ(writes.size(), 3u);
    auto first = parseJson(rawContent(writes[0]));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 1u);
    EXPECT_EQ((*first)["A"], "5\", \"Other\": \"x");
    auto second = parseJson(rawContent(writes[1]));
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)["k\\\"\n"], "v\r\n\x01");
    EXPECT_TRUE(parseJson(rawContent(writes[2]))->contains("a\"b"));
    // Names are logged, values written to the printer are not.
    EXPECT_TRUE(log.mentions("\"A\": \"***\""));
    EXPECT_FALSE(log.mentions("Other"));
    // The doubled backslashes look for the value in its escaped form, which is how it would appear
    // if the frame were logged as written.
    EXPECT_FALSE(log.mentions("v\\r\\n"));
}

TEST(SettingsRequests, TextsThatAreNotUtf8AreRefusedBeforeAnythingIsWritten) {
    FastClock fast{test::kSimulatorClockSpeed};
    LogCapture log;
    auto link = std::make_shared<FakeLink>();
    SettingsReadWrite settings(std::make_shared<JsonComm>(link, CommType::USB_COMM));
    // The byte 0xFF cannot occur anywhere in UTF-8, so the text is invalid whatever surrounds it.
    const std::string bad = "secret\xff";
    EXPECT_FALSE(settings.setValue(bad, "print.speed"));
    // One bad value refuses the whole map: the valid media.type entry is not sent either, so a
    // caller never gets a partial write from this cause.
    EXPECT_FALSE(settings.setValues({{"media.type", "gap"}, {"print.tone", bad}}));
    EXPECT_FALSE(settings.setValue("4", bad));
    EXPECT_EQ(settings.getValueForKey(bad), "");
    EXPECT_TRUE(settings.getValuesForKeys({"a", bad}).empty());
    EXPECT_FALSE(settings.getPropertiesForKey(bad).type());
    EXPECT_TRUE(settings.getPropertiesForKeys({bad}).empty());
    EXPECT_TRUE(link->writes().empty());
    // One line for each of the seven calls, in call order. A bad value is reported by its
    // setting's name only, and a bad name is not repeated at all, so neither the secret text nor
    // the invalid byte reaches the log.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "SetValue: the value of setting 'print.speed' is not valid UTF-8; nothing was sent.",
                               "SetValues: the value of setting 'print.tone' is not valid UTF-8; nothing was sent.",
                               "SetValue: a setting name is not valid UTF-8; nothing was sent.",
                               "GetValue: a setting name is not valid UTF-8; nothing was sent.",
                               "GetValues: a setting name is not valid UTF-8; nothing was sent.",
                               "GetProp: a setting name is not valid UTF-8; nothing was sent.",
                               "GetProp: a setting name is not valid UTF-8; nothing was sent.",
                           }));
}

// Provides a simulated printer with three settings, two of which have properties, and one sequence
// of operations that each connection test repeats. The tests differ in how the settings object
// gets its connection and in what must be left of it afterwards.
class SettingsOnPrinter : public ::testing::Test {
protected:
    void SetUp() override {
        printer.enableSettingsPrinter(
            {{"print.speed", "4"}, {"print.tone", "10"}, {"media.type", "gap"}},
            {{"print.speed", R"({"Type": "integer", "Perm": "rw", "Value": 4, "Min": 2, "Max": 12, "Inc": 1})"},
             {"media.type", R"({"Type": "enum", "Perm": "rw", "Value": "gap", "Options": ["gap", "mark", "continuous"]})"}});
    }

    // Runs the whole set of operations against the printer through one object.
    void exercise(SettingsReadWrite& settings) {
        // The order counts: the reads expect the starting values from SetUp, so they come before
        // the writes. A second run on the same printer would fail here, because speed, tone and
        // media type have changed by then.
        auto all = settings.getAllValues();
        EXPECT_EQ(all, (SettingsReadWrite::Dictionary{{"media.type", "gap"}, {"print.speed", "4"}, {"print.tone", "10"}}));
        EXPECT_EQ(settings.getValueForKey("print.tone"), "10");
        // An unknown name reads as an empty text, which a caller cannot tell from a setting whose
        // value is empty.
        EXPECT_EQ(settings.getValueForKey("no.such"), "");
        EXPECT_EQ(settings.getValuesForKeys({"print.speed", "media.type"}),
                  (SettingsReadWrite::Dictionary{{"media.type", "gap"}, {"print.speed", "4"}}));
        EXPECT_TRUE(settings.setValue("6", "print.speed"));
        EXPECT_FALSE(settings.setValue("1", "no.such"));
        EXPECT_TRUE(settings.setValues({{"print.tone", "12"}, {"media.type", "mark"}}));
        // Looks at the simulator's own table, so a write that reported success without changing
        // anything would be noticed.
        EXPECT_EQ(printer.settingValues()["print.speed"], "6");
        EXPECT_EQ(printer.settingValues()["media.type"], "mark");

        auto speed = settings.getPropertiesForKey("print.speed");
        EXPECT_EQ(speed.type(), std::optional<std::string>("integer"));
        EXPECT_DOUBLE_EQ(speed.maximum(), 12.0);
        auto several = settings.getPropertiesForKeys({"print.speed", "media.type"});
        ASSERT_EQ(several.size(), 2u);
        EXPECT_EQ(several["media.type"].toString(),
                  "Value= gap, Type= enum, Permission= rw, Options= gap,mark,continuous, Minimum= 0.00, "
                  "Maximum= 0.00, Increment= 0.00");
        // Two, not three: print.tone has a value but was given no properties in SetUp.
        EXPECT_EQ(settings.getAllProperties().size(), 2u);
    }

    // Members are destroyed in reverse order, so the log capture and the fast clock are in place
    // before the printer starts and outlast its shutdown.
    LogCapture log;
    FastClock fast{test::kSimulatorClockSpeed};
    PrinterSimulator printer;
};

TEST_F(SettingsOnPrinter, OverAnOpenTcpComm) {
    auto link = TcpComm::withIPAddress(printer.address(), printer.managementPort());
    link->open();
    {
        // The inner scope destroys the settings object before the link is examined; without it the
        // check after the block would say nothing about ownership.
        SettingsReadWrite settings(link);
        EXPECT_EQ(settings.ptrComm(), link);
        EXPECT_FALSE(settings.sdkManagedComm());
        exercise(settings);
    }
    EXPECT_TRUE(link->isConnected());  // the caller's link stays open
    link->close();
}

TEST_F(SettingsOnPrinter, OverACallersJsonCommWhichItDisposes) {
    auto link = TcpComm::withIPAddress(printer.address(), printer.managementPort());
    link->open();
    auto comm = std::make_shared<JsonComm>(link, CommType::TCP_COMM);
    {
        SettingsReadWrite settings(comm);
        exercise(settings);
    }
    // Unlike a plain link, a JsonComm given by the caller is disposed when the settings object
    // goes, so it cannot be shared with a longer-lived user.
    EXPECT_TRUE(comm->disposed());
    EXPECT_TRUE(log.contains("Deallocating instance of SettingsReadWrite"));
    link->close();
}

TEST_F(SettingsOnPrinter, FromADescriptorThroughTheSharedRegistry) {
    auto registry = JsonCommController::sharedInstance();
    {
        // Two objects for the same address share one managed connection. The registry counts both
        // as users, the printer sees a single accepted connection, and the connection is closed
        // only once both have left the scope.
        SettingsReadWrite settings(printer.address());
        SettingsReadWrite another(printer.address());
        EXPECT_TRUE(settings.sdkManagedComm());
        EXPECT_EQ(settings.managedDescriptor(), std::optional<std::string>(printer.address()));
        EXPECT_EQ(settings.mgmtComm(), another.mgmtComm());
        EXPECT_EQ(registry->userCountForCommDescriptor(printer.address()), 2);
        exercise(settings);
        // The second object reads the 6 that exercise wrote through the first one.
        EXPECT_EQ(another.getValueForKey("print.speed"), "6");
        EXPECT_EQ(printer.connectionsAccepted(printer.managementPort()), 1);
    }
    EXPECT_EQ(registry->userCountForCommDescriptor(printer.address()), 0);
    // The printer notices a closed socket a little later, so the test waits for up to two seconds
    // rather than checking at once.
    EXPECT_TRUE(printer.waitForOpenConnections(printer.managementPort(), 0, 2s));
}

TEST_F(SettingsOnPrinter, HostileValuesWriteOneSettingOnly) {
    auto link = TcpComm::withIPAddress(printer.address(), printer.managementPort());
    link->open();
    {
        SettingsReadWrite settings(link);
        // Without escaping the request would read {"print.speed": "5", "print.tone": "ZQX"} and
        // change two settings. The marker ZQX is also what the log is searched for.
        const std::string hostile = "5\", \"print.tone\": \"ZQX";
        EXPECT_TRUE(settings.setValue(hostile, "print.speed"));
        EXPECT_TRUE(settings.setValues({{"media.type", "a\\\"}\n{"}}));
        auto values = printer.settingValues();
        EXPECT_EQ(values["print.speed"], hostile);
        // Still the starting value from SetUp, so the hostile text stayed inside print.speed.
        EXPECT_EQ(values["print.tone"], "10");
        EXPECT_EQ(values["media.type"], "a\\\"}\n{");
        EXPECT_FALSE(log.mentions("ZQX"));  // written values stay out of the log
        EXPECT_EQ(settings.getValueForKey("print.speed"), hostile);
    }
    link->close();
}

// Provides an open link to a simulated printer on which settings support is not enabled, so each
// test decides through its handlers what comes back. The settings object sits behind a pointer so
// that TearDown can destroy it at a chosen moment.
class SettingsFaults : public ::testing::Test {
protected:
    void SetUp() override {
        link = TcpComm::withIPAddress(printer.address(), printer.managementPort());
        link->open();
        settings = std::make_unique<SettingsReadWrite>(link);
    }
    void TearDown() override {
        // The settings object goes first, while its link is still open.
        settings.reset();
        link->close();
    }
    // Lists what each operation gives when no usable reply arrives. Reading all values is the
    // exception: it returns a map with one Error entry, so testing that result for emptiness does
    // not detect the failure.
    void expectEmptyResults() {
        EXPECT_EQ(settings->getAllValues(), (SettingsReadWrite::Dictionary{{"Error", "No Response From Printer"}}));
        EXPECT_EQ(settings->getValueForKey("A"), "");
        EXPECT_TRUE(settings->getValuesForKeys({"A"}).empty());
        EXPECT_FALSE(settings->setValue("1", "A"));
        EXPECT_FALSE(settings->setValues({{"A", "1"}}));
        EXPECT_EQ(settings->getPropertiesForKey("A").type(), std::nullopt);
        EXPECT_TRUE(settings->getPropertiesForKeys({"A"}).empty());
        EXPECT_TRUE(settings->getAllProperties().empty());
    }

    LogCapture log;
    FastClock fast{test::kSimulatorClockSpeed};
    PrinterSimulator printer;
    std::shared_ptr<TcpComm> link;
    std::unique_ptr<SettingsReadWrite> settings;
};

TEST_F(SettingsFaults, AnswerIsTakenFromTheReplyNotFromAnAlertThatCameWithIt) {
    // The alert carries a member A of its own. If the wrong frame were read, the value would be
    // "alert" instead of "7".
    const std::string alert = test::alertFrame("Alert.Fault", "{\"FaultNum\": 3, \"A\": \"alert\"}");
    printer.on("Cfg.Item", [&](const Request& r) {
        // Read requests hold null in place of values and these writes do not, so one handler can
        // tell them apart. Reads get the alert before the reply and writes get it after, which
        // covers both orders.
        if (r.content.find("null") != std::string::npos) {
            return std::vector{test::send(alert + "\r\n" + test::replyTo(r, "Cfg.Item", "{\"A\": \"7\"}"))};
        }
        return std::vector{test::send(test::replyTo(r, "Success") + alert)};
    });
    printer.on("Cfg.Prop", [&](const Request& r) {
        return std::vector{test::send(test::replyTo(r, "Cfg.Prop", R"({"A": {"Type": "integer"}})") + alert +
                                      "{\"Command\": \"Alert.Eng")};  // and the cut start of another
    });
    EXPECT_EQ(settings->getValueForKey("A"), "7");
    EXPECT_EQ(settings->getAllValues(), (SettingsReadWrite::Dictionary{{"A", "7"}}));
    EXPECT_TRUE(settings->setValue("1", "A"));
    EXPECT_TRUE(settings->setValues({{"A", "1"}}));
    EXPECT_EQ(settings->getPropertiesForKey("A").type(), std::optional<std::string>("integer"));
    EXPECT_EQ(settings->getPropertiesForKeys({"A"}).size(), 1u);
}

TEST_F(SettingsFaults, ReplyWithoutAddresseeIsStillPickedOverAnAlert) {
    printer.on("Cfg.Item", [](const Request&) {
        // The alert's text holds }{ inside a string, so frames cannot be separated by counting
        // braces without regard to quotes. With no addressee in the reply, only the command tells
        // it from the alert.
        return std::vector{test::send(test::alertFrame("Alert.Display", "{\"Line1\": \"}{\"}") +
                                      "{\"Command\": \"Success\"}")};
    });
    EXPECT_TRUE(settings->setValue("1", "A"));
}

TEST_F(SettingsFaults, SinglePropertyReadAcceptsBothReplyShapes) {
    // Captured by reference, so changing it between the two reads switches the handler's answer
    // from the bare properties to the same properties under the setting's name.
    bool nested = false;
    printer.on("Cfg.Prop", [&](const Request& r) {
        const char* flat = R"({"Type": "text", "Perm": "r", "Value": "x"})";
        const char* named = R"({"A": {"Type": "text", "Perm": "r", "Value": "x"}})";
        return std::vector{test::send(test::replyTo(r, "Cfg.Prop", nested ? named : flat))};
    });
    auto flat = settings->getPropertiesForKey("A");
    nested = true;
    auto named = settings->getPropertiesForKey("A");
    EXPECT_EQ(flat.toString(), named.toString());
    EXPECT_EQ(named.value(), std::optional<std::string>("x"));
}

TEST_F(SettingsFaults, SilentPrinter) {
    // No handler is installed and settings are not enabled, so the requests get no answer.
    expectEmptyResults();
    EXPECT_TRUE(log.mentions("Error parsing JSON"));
}

TEST_F(SettingsFaults, PrinterThatHangsUp) {
    printer.onAny([](const Request&) { return std::vector{test::disconnect()}; });
    expectEmptyResults();
    EXPECT_EQ(printer.openConnections(printer.managementPort()), 0);
}

TEST_F(SettingsFaults, ReplyThatIsNotValidUtf8) {
    printer.onAny([](const Request& r) {
        // The command says Success, yet the writes must report failure: bytes that are not UTF-8
        // make the whole reply unusable.
        return std::vector{test::send(test::replyTo(r, "Success", "{\"A\": \"\xff\xfe\"}"))};
    });
    expectEmptyResults();
}

TEST_F(SettingsFaults, JunkAndAFrameCutAcrossWrites) {
    printer.on("Cfg.Item", [](const Request& r) {
        std::string reply = test::replyTo(r, "Cfg.Item", "{\"A\": \"cut\"}");
        // The first write ends 20 bytes into the reply and the rest follows after a pause, so the
        // reader must skip the junk and go on collecting until the frame is complete.
        return std::vector{test::send("\x02junk\r\n" + reply.substr(0, 20)), test::pause(5ms),
                           test::send(reply.substr(20))};
    });
    EXPECT_EQ(settings->getValueForKey("A"), "cut");
}

}  // namespace
}  // namespace tarnkit
