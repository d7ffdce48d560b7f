/*
 * Pins the exact text of the message frames JsonStringBuilder produces, the arguments it refuses,
 * and the range of its random identifiers. Golden strings fix member order, line breaks and the
 * wrapping for the data port. Frames built from awkward texts are parsed back instead, so that
 * escaping is judged by the values a reader would get. A last test checks that Debug passes
 * percent signs through to the log.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tarnkit/messaging/core/Debug.h"
#include "tarnkit/messaging/core/JsonStringBuilder.h"
#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Json.h"
#include "tests/support/LogCapture.h"

using namespace tarnkit;

TEST(Envelope, GoldenFrames) {
    EXPECT_EQ(JsonStringBuilder::createMsgFrameWithFromId("7", "GetAllValues", "Cfg.Item",
                                                          "{\"all\": null}", ""),
              "{\r\n\"Command\": \"Cfg.Item\",\r\n\"From\": \"7\",\r\n\"TrackNo\": "
              "\"GetAllValues\",\r\n\"Content\": {\"all\": null}\r\n}");
    // Empty and absent optional members give the same frame: neither "To" nor "Content" appears,
    // and no comma follows the last member.
    const std::string bare =
        "{\r\n\"Command\": \"Cfg.Item\",\r\n\"From\": \"7\",\r\n\"TrackNo\": \"GetAllValues\"\r\n}";
    EXPECT_EQ(JsonStringBuilder::createMsgFrameWithFromId("7", "GetAllValues", "Cfg.Item", "", ""), bare);
    EXPECT_EQ(JsonStringBuilder::createMsgFrameWithFromId("7", "GetAllValues", "Cfg.Item",
                                                          std::nullopt, std::nullopt),
              bare);
    // When present, "To" stands between "From" and "TrackNo", not at the end where its argument is
    // passed.
    EXPECT_EQ(JsonStringBuilder::createMsgFrameWithFromId("7", "T", "Sys.Info", "", "42"),
              "{\r\n\"Command\": \"Sys.Info\",\r\n\"From\": \"7\",\r\n\"To\": \"42\",\r\n\"TrackNo\": "
              "\"T\"\r\n}");
}

TEST(Envelope, DataPortWrapping) {
    EXPECT_EQ(JsonStringBuilder::dataPortPrefix(), "!HVM_SETUP\nWEJO\n");
    EXPECT_EQ(JsonStringBuilder::dataPortSuffix(), "HVM_END\n");
    std::string wrapped =
        JsonStringBuilder::createMsgFrameWithFromId("1", "T", "Cfg.Item", "{}", "", true);
    EXPECT_EQ(wrapped.rfind("!HVM_SETUP\nWEJO\n{", 0), 0u);
    EXPECT_TRUE(wrapped.ends_with("}HVM_END\n"));
}

TEST(Envelope, RequiredArgumentsMustBeNonEmpty) {
    const std::optional<std::string> blanks[] = {std::nullopt, ""};
    for (const auto& blank : blanks) {
        // Blanks one required argument per round and keeps the other two valid, so two kinds of
        // blank in three positions give six calls, each of which must throw.
        for (int which = 0; which < 3; ++which) {
            std::optional<std::string> from = which == 0 ? blank : "1";
            std::optional<std::string> track = which == 1 ? blank : "T";
            std::optional<std::string> command = which == 2 ? blank : "Cfg.Item";
            try {
                JsonStringBuilder::createMsgFrameWithFromId(from, track, command, "{}", "");
                ADD_FAILURE() << "no exception for argument " << which;
            } catch (const Exception& e) {
                EXPECT_EQ(e.name(), "InvalidArgument");
                EXPECT_EQ(e.reason(), "One or more required arguments is null or empty.");
            }
        }
    }
}

TEST(Envelope, TextsThatAreNotUtf8AreRefusedByMember) {
    const std::string bad = "x\xff";
    struct Case {
        std::string from, track, command, content, to;
        const char* member;
    };
    // Each row spoils one argument, and the error must name that member. Besides the stray byte
    // 0xFF, the rows cover a lead byte 0xC3 followed by a quote instead of a continuation byte,
    // and the three-byte form of a surrogate, which UTF-8 forbids.
    const Case cases[] = {
        {bad, "T", "C", "{}", "", "From"},       {"1", bad, "C", "{}", "", "TrackNo"},
        {"1", "T", bad, "{}", "", "Command"},    {"1", "T", "C", "{\"a\":\"\xc3\"}", "", "Content"},
        {"1", "T", "C", "{}", "\xed\xa0\x80", "To"},
    };
    for (const auto& c : cases) {
        try {
            JsonStringBuilder::createMsgFrameWithFromId(c.from, c.track, c.command, c.content, c.to);
            ADD_FAILURE() << "no exception for " << c.member;
        } catch (const Exception& e) {
            EXPECT_EQ(e.name(), "InvalidArgument");
            EXPECT_EQ(e.reason(), std::string("The \"") + c.member + "\" of a message frame is not valid UTF-8.");
        }
    }
}

TEST(Envelope, HostileTextsCannotBreakTheFrameOrAddMembers) {
    std::string frame = JsonStringBuilder::createMsgFrameWithFromId(
        "1\", \"Evil\": \"x", "T\r\n}", "Cfg.Item\\", "{\"a\": 1}", "9\"");
    auto parsed = parseJson(frame);
    // Has to be an ASSERT, as the lines below dereference the result.
    ASSERT_TRUE(parsed) << frame;
    // Command, From, To, TrackNo and Content make five; a quote left unescaped in the "From" text
    // would let "Evil" in as a sixth.
    EXPECT_EQ(parsed->size(), 5u);
    EXPECT_EQ((*parsed)["From"], "1\", \"Evil\": \"x");
    EXPECT_EQ((*parsed)["TrackNo"], "T\r\n}");
    EXPECT_EQ((*parsed)["Command"], "Cfg.Item\\");
    EXPECT_EQ((*parsed)["To"], "9\"");
}

TEST(Envelope, RandomIdentifiersStayInTheirRanges) {
    for (int i = 0; i < 2000; ++i) {
        // The identifiers come as text; stol would throw on one that does not start with a number,
        // which also fails the test.
        long msg = std::stol(JsonStringBuilder::getRandomIdJson());
        long obj = std::stol(JsonStringBuilder::getRandomObjectIdJson());
        ASSERT_GE(msg, MIN_RAND_MSG_ID);
        ASSERT_LE(msg, MAX_RAND_MSG_ID);
        ASSERT_GE(obj, MIN_RAND_OBJ_ID);
        ASSERT_LE(obj, MAX_RAND_OBJ_ID);
    }
    // The loop compares against the constants themselves, so it would still pass if they changed;
    // these two lines pin the actual limits.
    EXPECT_EQ(MIN_RAND_MSG_ID, 1);
    EXPECT_EQ(MAX_RAND_OBJ_ID, 6000000);
}

TEST(Debug, WriteLineKeepsPercentSigns) {
    test::LogCapture capture;
    // Used as a printf-style format, this text would be altered or read arguments that were never
    // passed.
    Debug::writeLine("50% %@ %d");
    EXPECT_TRUE(capture.contains("50% %@ %d"));
}
