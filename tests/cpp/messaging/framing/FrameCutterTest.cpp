// Frame cutting case by case: what is a frame, what is junk, what is dropped and how the stream
// recovers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarnkit/messaging/framing/FrameCutter.h"
#include "tarnkit/support/Json.h"

using namespace tarnkit;

namespace {

using Frames = std::vector<std::string>;

// Wraps "{}" in depth - 1 outer objects, so the result has exactly depth levels: nested(3) is
// {"a":{"a":{}}}. Depths 0 and 1 both give "{}".
std::string nested(std::size_t depth) {
    std::string s;
    for (std::size_t i = 1; i < depth; ++i) s += "{\"a\":";
    s += "{}";
    for (std::size_t i = 1; i < depth; ++i) s += "}";
    return s;
}

}  // namespace

// The rest is kept from its opening brace on, without the junk "xx" before it, and the next window
// is read as its continuation: {"b": and 2} join into one frame.
TEST(FrameCutter, CutsFramesAndKeepsTheUnfinishedRest) {
    FrameCutter cutter;
    FrameCut cut = cutter.feed("xx{\"a\":1}{\"b\":");
    EXPECT_EQ(cut.frames, Frames{"{\"a\":1}"});
    EXPECT_EQ(cutter.pending(), "{\"b\":");
    cut = cutter.feed("2}");
    EXPECT_EQ(cut.frames, Frames{"{\"b\":2}"});
    EXPECT_EQ(cutter.pending(), "");
}

TEST(FrameCutter, TableOfStreams) {
    struct Case {
        const char* name;
        std::string stream;
        Frames frames;
        // Expected number of notices. The bytes left over from a broken frame add none of their
        // own: {"a":1,} gives one notice, not one for the frame and another for the tail.
        std::size_t notices;
    };
    const std::string alert =
        "{\r\n\"Command\": \"Alert.Display\",\r\n\"From\": \"9\",\r\n\"TrackNo\": \"x\",\r\n"
        "\"Content\": {\"Line1\": \"}}{ {\", \"Line2\": \"\\\"}\\\\\"}\r\n}";
    // After a short malformed frame the search goes on inside it. In {"a":[{"b":2}} the last brace
    // cannot close the array, so the outer frame is dropped, {"b":2} is found within it, and the
    // stray brace behind that is junk: two notices.
    const Case cases[] = {
        {"nested object is one frame", "{\"a\":{\"b\":1}}", {"{\"a\":{\"b\":1}}"}, 0},
        {"braces and escaped quotes inside strings", alert, {alert}, 0},
        {"white space between frames is no junk", " \r\n{}\t\n{\"a\":[]}\r\n", {"{}", "{\"a\":[]}"}, 0},
        {"stray closing brace is junk", "}{\"a\":1}", {"{\"a\":1}"}, 1},
        {"one notice per stretch of junk", "ab}}]x yz{\"a\":1}", {"{\"a\":1}"}, 1},
        {"junk on both sides of a frame", "##{\"a\":1}##{\"b\":2}", {"{\"a\":1}", "{\"b\":2}"}, 2},
        {"data-port lines around a frame", "!HVM_SETUP\nWEJO\n{\"a\":1}HVM_END\n", {"{\"a\":1}"}, 2},
        {"trailing comma drops the frame, the next is found", "{\"a\":1,}{\"b\":2}", {"{\"b\":2}"}, 1},
        {"frame inside a broken one is found again", "{\"a\":[{\"b\":2}}", {"{\"b\":2}"}, 2},
        {"raw line break inside a string", "{\"a\":\"x\ny\"}{\"c\":3}", {"{\"c\":3}"}, 1},
        {"bad escape", "{\"a\":\"\\x\"}{}", {"{}"}, 1},
        {"lone low surrogate", "{\"a\":\"\\udc00\"}{}", {"{}"}, 1},
        {"surrogate pair", "{\"a\":\"\\ud83d\\ude00\"}", {"{\"a\":\"\\ud83d\\ude00\"}"}, 0},
        {"high surrogate without its pair", "{\"a\":\"\\ud83d\"}{}", {"{}"}, 1},
        {"literals and numbers", "{\"t\":true,\"f\":false,\"n\":null,\"x\":-0.5e+3,\"y\":0}",
         {"{\"t\":true,\"f\":false,\"n\":null,\"x\":-0.5e+3,\"y\":0}"}, 0},
        {"leading zero is malformed", "{\"x\":01}{}", {"{}"}, 1},
        {"misspelt literal", "{\"x\":tru}{}", {"{}"}, 1},
        {"mismatched closer", "{\"x\":[1}]}{}", {"{}"}, 1},
        {"array at top level is junk", "[1,2]{}", {"{}"}, 1},
        {"invalid UTF-8 drops only that frame", "{\"a\":\"\xC3\x28\"}{\"b\":1}", {"{\"b\":1}"}, 1},
        {"multi-byte characters pass", "{\"a\":\"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\"}",
         {"{\"a\":\"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\"}"}, 0},
    };
    for (const auto& c : cases) {
        FrameCut cut = cutFrames(c.stream);
        EXPECT_EQ(cut.frames, c.frames) << c.name;
        EXPECT_EQ(cut.notices.size(), c.notices) << c.name;
        // The cutter must not hand out a frame that the strict parser would refuse.
        for (const auto& f : cut.frames) EXPECT_TRUE(parseJson(f)) << c.name << ": " << f;
    }
}

// The junk is 208 bytes long, but the notice stays under 120 because it shows a shortened preview.
// The line break appears as \x0A, which keeps the notice on one line. rfind with position 0 tests
// for a prefix.
TEST(FrameCutter, NoticesNameTheTroubleWithAShortPreview) {
    FrameCut cut = cutFrames("HVM_END\n" + std::string(200, 'z') + "{}");
    ASSERT_EQ(cut.notices.size(), 1u);
    EXPECT_EQ(cut.notices[0].rfind("Skipping bytes between frames: 'HVM_END\\x0Azzz", 0), 0u)
        << cut.notices[0];
    EXPECT_LT(cut.notices[0].size(), 120u);

    cut = cutFrames("{\"a\":1,}");
    ASSERT_EQ(cut.notices.size(), 1u);
    EXPECT_EQ(cut.notices[0], "Dropping a malformed frame: '{\"a\":1,}'");
}

// Cutter and parser must agree on the cap, or a frame could be cut that nobody can parse.
TEST(FrameCutter, DepthCapMatchesTheStrictParser) {
    const std::string deepest = nested(kJsonMaxDepth);
    EXPECT_EQ(cutFrames(deepest).frames, Frames{deepest});
    EXPECT_TRUE(parseJson(deepest));

    // With one level too many the outer object is dropped, but objects inside it are within the
    // cap. The test leaves open whether they come out as frames, and asks that whatever comes out
    // parses and that the good frame is last.
    FrameCut cut = cutFrames(nested(kJsonMaxDepth + 1) + "{\"ok\":1}");
    ASSERT_FALSE(cut.frames.empty());
    EXPECT_EQ(cut.frames.back(), "{\"ok\":1}");
    for (const auto& f : cut.frames) EXPECT_TRUE(parseJson(f)) << f;
    ASSERT_FALSE(cut.notices.empty());
    EXPECT_NE(cut.notices[0].find("nested deeper than 64 levels"), std::string::npos);
}

TEST(FrameCutter, OversizedFrameIsDroppedWithoutKeepingItsBytes) {
    FrameLimits limits{64, kJsonMaxDepth};
    FrameCutter cutter(limits);
    // A long frame with an inner object that must not come out as a frame of its own.
    std::string big = "{\"pad\":\"" + std::string(100, '}') + "\",\"inner\":{\"x\":1}}";
    // The first 70 bytes end inside the "pad" string, past the cap of 64, so the notice comes
    // before the frame has ended. The braces in that string must not be taken for its end.
    FrameCut cut = cutter.feed(big.substr(0, 70));
    EXPECT_TRUE(cut.frames.empty());
    EXPECT_EQ(cut.notices, std::vector<std::string>{"Dropping a frame longer than 64 bytes."});
    EXPECT_LE(cutter.pending().size(), limits.maxFrameBytes);
    // The cutter still follows the dropped frame to its closing brace. If it forgot that it was
    // inside one, {"x":1} would come out as a frame, or the remaining bytes would be reported as
    // junk.
    cut = cutter.feed(big.substr(70) + "\r\n{\"small\":2}");
    EXPECT_EQ(cut.frames, Frames{"{\"small\":2}"});
    EXPECT_TRUE(cut.notices.empty());

    // Exactly at the cap is kept; one byte more is not.
    std::string atCap = "{\"p\":\"" + std::string(64 - 8, 'a') + "\"}";
    // The fixed parts {"p":" and "} take 6 + 2 = 8 bytes, so 56 letters make 64 and 57 make 65.
    ASSERT_EQ(atCap.size(), 64u);
    EXPECT_EQ(cutFrames(atCap, limits).frames, Frames{atCap});
    std::string overCap = "{\"p\":\"" + std::string(64 - 7, 'a') + "\"}";
    EXPECT_TRUE(cutFrames(overCap, limits).frames.empty());
}

TEST(FrameCutter, BrokenOversizedFrameResynchronises) {
    FrameLimits limits{64, kJsonMaxDepth};
    // The frame never closes properly: its grammar breaks after the cap has been passed.
    std::string broken = "{\"pad\":[" + std::string(80, '1') + ",}" + "{\"next\":1}";
    // The run of digits passes the cap, then the brace after the comma breaks the grammar, since
    // an array needs a value there. The cutter must leave its skipping state at that point, or it
    // would swallow the next frame too.
    FrameCut cut = cutFrames(broken, limits);
    EXPECT_EQ(cut.frames, Frames{"{\"next\":1}"});
}

TEST(FrameCutter, OversizedMalformedFrameGivesTheSameFramesWhateverTheSplit) {
    FrameLimits limits{64, kJsonMaxDepth};
    // Past the cap inside one string run, then a raw line break breaks the grammar; a good frame
    // sits inside the broken one. Whole or byte by byte, the broken frame is dropped whole.
    const std::string stream = "{\"pad\":\"" + std::string(80, 'a') + "{\"inner\":1}\n\"}{\"next\":2}";
    // The cap is passed among the letters, before {"inner":1} begins. A short broken frame would
    // be searched again from inside, but an oversized one is not, so the inner object stays hidden
    // and the leftover quote and brace give no second notice.
    const FrameCut whole = cutFrames(stream, limits);
    EXPECT_EQ(whole.frames, Frames{"{\"next\":2}"});
    EXPECT_EQ(whole.notices, std::vector<std::string>{"Dropping a frame longer than 64 bytes."});
    FrameCutter cutter(limits);
    FrameCut split;
    // Single bytes are the hardest split: the inner object arrives long after the frame was given
    // up, yet frames and notices must match those of the whole stream.
    for (char c : stream) {
        FrameCut cut = cutter.feed(std::string(1, c));
        split.frames.insert(split.frames.end(), cut.frames.begin(), cut.frames.end());
        split.notices.insert(split.notices.end(), cut.notices.begin(), cut.notices.end());
    }
    EXPECT_EQ(split.frames, whole.frames);
    EXPECT_EQ(split.notices, whole.notices);
}

// What counts is whether the value fits a double, not how large the exponent looks. 0.001e312 is
// 1e309 and too large, while 400 nines with e-300 come to about 1e100 and fit. Values too small
// are kept, as is zero with any exponent.
TEST(FrameCutter, NumbersTheParserRefusesDropTheFrame) {
    struct Case {
        std::string number;
        bool kept;
    };
    const Case cases[] = {
        {"1e999", false}, {"-1E+309", false}, {"1" + std::string(400, '0'), false},
        {"0.001e312", false}, {"1.7976931348623157e308", true}, {"1e-999", true},
        {"0.0000e999", true}, {"-" + std::string(400, '9') + "e-300", true}, {"4e-320", true},
    };
    for (const auto& c : cases) {
        const std::string frame = "{\"Command\":\"Success\",\"n\":[" + c.number + "]}";
        FrameCut cut = cutFrames(frame + "{\"b\":1}");
        const Frames expected = c.kept ? Frames{frame, "{\"b\":1}"} : Frames{"{\"b\":1}"};
        EXPECT_EQ(cut.frames, expected) << c.number;
        EXPECT_EQ(cut.notices.size(), c.kept ? 0u : 1u) << c.number;
        // Ties the table to the strict parser, so that a change in its number range shows up here
        // as well.
        EXPECT_EQ(static_cast<bool>(parseJson(frame)), c.kept) << c.number;
    }
}

// A window may end inside a character, here one of three bytes and one of four. An unfinished
// sequence must therefore not be judged as invalid UTF-8 while more bytes may follow.
TEST(FrameCutter, MultiByteCharacterSplitAcrossWindowsStaysWhole) {
    const std::string frame = "{\"Line1\":\"\xE2\x82\xAC \xF0\x9F\x98\x80\"}";
    FrameCutter cutter;
    Frames got;
    for (char c : frame) {
        FrameCut cut = cutter.feed(std::string(1, c));
        EXPECT_TRUE(cut.notices.empty());
        got.insert(got.end(), cut.frames.begin(), cut.frames.end());
    }
    EXPECT_EQ(got, Frames{frame});
}

// Each call removes the text up to the end of the frame it returns, including the junk before it,
// and leaves what follows untouched. The list of notices may be omitted.
TEST(FrameCutter, TakeFirstFrameCutsOneFrameAtATime) {
    std::string text = "  junk{\"a\":1} {\"b\":2}{\"c\"";
    std::vector<std::string> notices;
    EXPECT_EQ(takeFirstFrame(text, &notices), "{\"a\":1}");
    EXPECT_EQ(text, " {\"b\":2}{\"c\"");
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(takeFirstFrame(text), "{\"b\":2}");
    // An empty result means that no whole frame is there, which cannot be confused with a frame,
    // since the shortest is "{}". The unfinished start stays in the text so that more bytes can be
    // appended.
    EXPECT_EQ(takeFirstFrame(text), "");
    EXPECT_EQ(text, "{\"c\"");
    std::string empty;
    EXPECT_EQ(takeFirstFrame(empty), "");
}

// The first feed stops inside a string. Without the clear, the next window would be read as more
// of that string and {"b":1} would not be seen as a new frame.
TEST(FrameCutter, ClearForgetsAFrameInProgress) {
    FrameCutter cutter;
    cutter.feed("{\"a\":\"unfinished");
    cutter.clear();
    EXPECT_EQ(cutter.pending(), "");
    EXPECT_EQ(cutter.feed("{\"b\":1}").frames, Frames{"{\"b\":1}"});
}
