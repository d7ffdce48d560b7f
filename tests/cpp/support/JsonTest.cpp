/*
 * Pins down the JSON helpers: strict parsing with a depth cap and error text, compact output in
 * source order, and quoting that parses back unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "tarnkit/support/Json.h"

using namespace tarnkit;

TEST(Json, ParsesObjectsAndArraysKeepingMemberOrder) {
    auto v = parseJson(R"({"b": 1, "a": [true, null, "x"]})");
    ASSERT_TRUE(v);
    EXPECT_EQ(compactJson(*v), R"({"b":1,"a":[true,null,"x"]})");
}

TEST(Json, RefusesWhatAStrictParserRefuses) {
    struct Case {
        std::string text;
        const char* why;
    };
    // The two NUL cases pass explicit lengths (27 and 12) because a string built from the bare
    // literal would stop at the NUL, leaving the first as a complete, valid object.
    const Case cases[] = {
        {"", "empty"},
        {"3", "scalar root"},
        {"\"x\"", "string root"},
        {"{} {}", "two frames"},
        {"!HVM_SETUP\n{}", "text before the frame"},
        {"{\"a\": 1,}", "trailing comma"},
        {"{\"a\": \"\xff\"}", "invalid UTF-8"},
        {"{\"a\": 1", "unterminated"},
        {std::string("{\"Command\":\"Success\"}\0{\"x\":", 27), "a NUL after the value"},
        {std::string("{\"a\": \"x\0y\"}", 12), "a raw NUL inside a string"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseJson(c.text, &error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
    EXPECT_TRUE(parseJson("3", nullptr, /*allowScalarRoot=*/true));
}

TEST(Json, DepthCapRefusesDeepNestingWithoutRecursingIntoIt) {
    std::string ok(kJsonMaxDepth, '[');
    ok += std::string(kJsonMaxDepth, ']');
    EXPECT_TRUE(parseJson(ok));

    // The brackets balance, so nesting depth is the only reason to refuse this input.
    std::string deep(200000, '[');
    deep += std::string(200000, ']');
    std::string error;
    EXPECT_FALSE(parseJson(deep, &error));
    EXPECT_NE(error.find("deeper"), std::string::npos);
}

TEST(Json, NestingDepthIgnoresBracketsInsideStrings) {
    // The escaped quote must not end the string, so only the outer object counts.
    EXPECT_EQ(jsonNestingDepth(R"({"a": "{{[[\"{"})"), 1u);
    EXPECT_EQ(jsonNestingDepth(R"([{"a": {}}])"), 3u);
}

TEST(Json, QuoteEscapesWhatCouldEndOrBreakAString) {
    EXPECT_EQ(jsonQuote("plain text 12"), "\"plain text 12\"");
    // Left unescaped, the quote after 5 would close the string and let the rest add a separate
    // member.
    EXPECT_EQ(jsonQuote("5\", \"Other\": \"x"), R"("5\", \"Other\": \"x")");
    EXPECT_EQ(jsonEscape("a\\b\r\n\t\x01"), "a\\\\b\\r\\n\\t\\u0001");
    EXPECT_EQ(jsonEscape("\xC3\xA9"), "\xC3\xA9");
    // A quoted text always reads back as itself.
    std::string hostile = "}\"{\\\"\x1f,:[";
    auto v = parseJson("[" + jsonQuote(hostile) + "]");
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)[0].get<std::string>(), hostile);
}
