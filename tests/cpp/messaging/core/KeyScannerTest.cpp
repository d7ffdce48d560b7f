/*
 * Feeds small JSON texts to the static readers of KeyScanner and compares the text, flag or
 * dictionary that comes back. The readers parse the text given to them on each call, so the cases
 * share no state beyond the constant reply at the top. Log lines are part of the contract: a
 * LogCapture stands in scope while the readers run, and its contents are then checked for exact
 * counts, for single messages or for silence. The same JSON value can come back as different text
 * from different readers, so the expectations of one test don't carry over to another.
 */
#include <gtest/gtest.h>

#include <string>

#include "tarnkit/messaging/core/KeyScanner.h"
#include "tests/support/LogCapture.h"

using namespace tarnkit;

namespace {
// The blanks after colons and commas matter: an expected value such as {"x":[1,"a"]} shows that an
// object is written out anew, not cut from the source text.
const std::string kReply =
    R"({"Command": "Success", "From": "12", "To": "7", "Number": 3, "Ratio": 2.5, "Flag": true,)"
    R"( "Nothing": null, "Obj": {"x": [1, "a"]}, "Content": {"a": 1, "b": "x"}})";
}

// Strings come back without quotes, other values as their JSON text, so null gives "null" while a
// missing key gives "". "Content" is the exception in layout: its members stand on separate lines
// with no indent, where "Obj" is compact.
TEST(KeyScanner, GetKeyValue) {
    struct Case {
        const char* key;
        std::string expected;
    };
    const Case cases[] = {
        {"Command", "Success"}, {"Number", "3"},       {"Ratio", "2.5"},
        {"Flag", "true"},       {"Nothing", "null"},   {"Obj", R"({"x":[1,"a"]})"},
        {"Missing", ""},        {"Content", "{\n\"a\":1,\n\"b\":\"x\"\n}"},
    };
    test::LogCapture capture;
    for (const auto& c : cases) EXPECT_EQ(KeyScanner::getKeyValue(c.key, kReply), c.expected) << c.key;
    // A missing key is an ordinary answer here, so even the "Missing" case must log nothing.
    EXPECT_TRUE(capture.lines().empty());
}

// "Content" has to be an object. The number 5 gives "" here, though the number under "Number"
// above comes back as "3". An empty object still gets its line breaks, so it differs from a
// missing one.
TEST(KeyScanner, ContentThatIsNotAnObject) {
    EXPECT_EQ(KeyScanner::getKeyValue("Content", R"({"Content": "text"})"), "");
    EXPECT_EQ(KeyScanner::getKeyValue("Content", R"({"Content": 5})"), "");
    EXPECT_EQ(KeyScanner::getKeyValue("Content", R"({"To": "1"})"), "");
    EXPECT_EQ(KeyScanner::getKeyValue("Content", R"({"Content": {}})"), "{\n\n}");
}

TEST(KeyScanner, UnparsableTextsGiveDefaultsAndTheirLogLines) {
    // Each text fails for a different reason: no value, a second value, trailing bytes, no text at
    // all, extreme nesting with balanced brackets, and a byte that is not UTF-8. In the last one a
    // complete success reply stands before a NUL byte, so a reader that stopped at the NUL would
    // wrongly accept it.
    const std::optional<std::string> bad[] = {
        std::string(""), std::string("{} {}"), std::string("[1] x"), std::nullopt,
        std::string(100000, '[') + std::string(100000, ']'),
        std::string("{\"Command\": \"Succ\xff\"}"),
        std::string("{\"Command\":\"Success\"}") + '\0' + "{\"x\":",
    };
    for (const auto& text : bad) {
        // A new capture for each text makes the counts below belong to that text alone.
        test::LogCapture capture;
        EXPECT_FALSE(KeyScanner::hasKey("a", text));
        EXPECT_FALSE(KeyScanner::hasKeyAtPath("Line1", text));
        EXPECT_EQ(KeyScanner::getKeyValue("a", text), "");
        EXPECT_FALSE(KeyScanner::getKeyValueAtPath("a", text));
        EXPECT_TRUE(KeyScanner::getKeyValuePairsFromElementList("a", text).empty());
        EXPECT_FALSE(KeyScanner::isCommandSuccessInJson(text));
        // The counts are totals over the six calls above, so adding or removing a call there can
        // change them.
        EXPECT_EQ(capture.count("JSON parsing error: "), 2u);
        EXPECT_EQ(capture.count("Error while parsing JSON string."), 2u);
        EXPECT_EQ(capture.count("Description: "), 2u);
        EXPECT_EQ(capture.count("Error parsing JSON: "), 2u);
    }
}

// A key whose value is null counts as present, and case matters.
TEST(KeyScanner, HasKeyAndTheDisplayLineCheck) {
    EXPECT_TRUE(KeyScanner::hasKey("Nothing", kReply));
    EXPECT_FALSE(KeyScanner::hasKey("nothing", kReply));
    const std::string display = R"({"Command": "Alert.Display", "Content": {"Line1": ""}})";
    EXPECT_TRUE(KeyScanner::hasKeyAtPath("Line1", display));
    EXPECT_FALSE(KeyScanner::hasKeyAtPath("Line2", display));
    // "Command" is a root member of this text and "Content.Line1" would lead to a real value, yet
    // both give false: the argument is not treated as a general path.
    for (const char* other : {"Line3", "Content.Line1", "To", "Command"}) {
        EXPECT_FALSE(KeyScanner::hasKeyAtPath(other, display)) << other;
    }
}

// Texts differ from getKeyValue: true is "1" instead of "true", and null is "<null>" instead of
// "null". A path that leads nowhere gives no value at all, which keeps it apart from an empty
// string. Stepping into a number or indexing an array, as in "Top.0", also leads nowhere.
TEST(KeyScanner, DottedPaths) {
    const std::string fault =
        R"({"Content": {"FaultNum": 2001, "On": true, "Off": false, "N": null, "Msg": "Paper out",)"
        R"( "Sub": {"k": [1]}}, "Top": [1, 2]})";
    struct Case {
        const char* path;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"Content.FaultNum", "2001"}, {"Content.On", "1"},   {"Content.Off", "0"},
        {"Content.N", "<null>"},      {"Content.Msg", "Paper out"},
        {"Content.Sub", R"({"k":[1]})"}, {"Top", "[1,2]"},
        {"Content.Missing", std::nullopt}, {"Content.FaultNum.x", std::nullopt},
        {"Top.0", std::nullopt},      {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyScanner::getKeyValueAtPath(c.path, fault), c.expected) << c.path;
    EXPECT_FALSE(KeyScanner::getKeyValueAtPath("a", "[1, 2]"));
}

TEST(KeyScanner, ElementMembersAsTexts) {
    const std::string reply =
        R"({"Content": {"A": "1", "B": 2, "C": true, "D": null, "E": {}, "F": 0.5}, "S": "s", "L": [1], "N": 3})";
    test::LogCapture capture;
    auto content = KeyScanner::getKeyValuePairsFromElementList("Content", reply);
    // D and E are left out of the dictionary, each with its own log line, and the other members
    // are still returned.
    EXPECT_EQ(content, (KeyScanner::Dictionary{{"A", "1"}, {"B", "2"}, {"C", "1"}, {"F", "0.5"}}));
    EXPECT_TRUE(capture.contains("Unsupported type for conversion to string for key 'D'"));
    EXPECT_TRUE(capture.contains("Unsupported type for conversion to string for key 'E'"));

    // An element that is not an object gives one pair under its own name.
    EXPECT_EQ(KeyScanner::getKeyValuePairsFromElementList("S", reply), (KeyScanner::Dictionary{{"S", "s"}}));
    EXPECT_EQ(KeyScanner::getKeyValuePairsFromElementList("L", reply), (KeyScanner::Dictionary{{"L", "[1]"}}));
    EXPECT_EQ(KeyScanner::getKeyValuePairsFromElementList("N", reply), (KeyScanner::Dictionary{{"N", "3"}}));

    // An empty name selects the root. Its object "Content" and its array "L" are left out,
    // although "L" asked for by name gives "[1]" above.
    auto root = KeyScanner::getKeyValuePairsFromElementList("", reply);
    EXPECT_EQ(root, (KeyScanner::Dictionary{{"S", "s"}, {"N", "3"}}));
    EXPECT_TRUE(KeyScanner::getKeyValuePairsFromElementList(std::nullopt, "[1]").empty());

    capture.clear();
    EXPECT_TRUE(KeyScanner::getKeyValuePairsFromElementList("Nope", reply).empty());
    EXPECT_TRUE(capture.contains("Error: Element 'Nope' not found in JSON data."));
}

// The message's own id is read from "To" and the id expected on a response from "From", so kReply
// gives "7" and "12". A message is solicited when "To" is present and not empty. Absent keys log
// nothing.
TEST(KeyScanner, EnvelopeReaders) {
    test::LogCapture capture;
    EXPECT_TRUE(KeyScanner::isCommandSuccessInJson(kReply));
    EXPECT_FALSE(KeyScanner::isCommandSuccessInJson(R"({"Command": "success"})"));
    EXPECT_EQ(KeyScanner::getMessageIdFromJson(kReply), "7");
    EXPECT_EQ(KeyScanner::getExpectedMessageIdOnResponseFromJson(kReply), "12");
    EXPECT_EQ(KeyScanner::getMessageIdFromJson(R"({"From": "1"})"), "");
    EXPECT_TRUE(KeyScanner::isSolicitedMessageInJson(kReply));
    EXPECT_FALSE(KeyScanner::isSolicitedMessageInJson(R"({"To": ""})"));
    EXPECT_FALSE(KeyScanner::isSolicitedMessageInJson(R"({"Command": "Alert.Fault"})"));
    EXPECT_TRUE(capture.lines().empty());
}
