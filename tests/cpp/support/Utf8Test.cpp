#include <gtest/gtest.h>

#include "tarnkit/support/Utf8.h"

using namespace tarnkit;

TEST(Utf8, Validation) {
    struct Case {
        std::string_view bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"ascii", true},
        {"\xC3\xA9", true},                  // é
        {"\xE2\x82\xAC", true},              // €
        {"\xF0\x9F\x98\x80", true},          // emoji
        {"\xC3", false},                     // truncated
        {"\xC0\xAF", false},                 // overlong
        {"\xE0\x80\xAF", false},             // overlong
        {"\xED\xA0\x80", false},             // surrogate
        {"\xF4\x90\x80\x80", false},         // past U+10FFFF
        {"\xFF", false},
        {"a\x80", false},                    // stray continuation
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << testing::PrintToString(std::string(c.bytes));
    }
}

TEST(Utf8, CompletePrefixHoldsBackASplitCharacter) {
    EXPECT_EQ(utf8CompletePrefix("abc"), 3u);
    EXPECT_EQ(utf8CompletePrefix("ab\xE2\x82"), 2u);
    EXPECT_EQ(utf8CompletePrefix("ab\xE2\x82\xAC"), 5u);
    EXPECT_EQ(utf8CompletePrefix("\xF0\x9F\x98"), 0u);
    EXPECT_EQ(utf8CompletePrefix("a\xC3"), 1u);
    // Invalid bytes are not held back: they are not the start of anything that can complete.
    EXPECT_EQ(utf8CompletePrefix("a\x80\x80\x80\x80"), 5u);
}
