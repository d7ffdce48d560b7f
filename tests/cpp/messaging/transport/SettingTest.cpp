/*
 * Checks that a settings record can be built from a parsed JSON object and rendered as one summary
 * line. The tests feed small literal objects through fromProperties, read the fields back, and
 * compare toString character by character, so spacing and the two-decimal numbers are fixed here.
 * The joining helper is tested apart with its own separators.
 */
#include <gtest/gtest.h>

#include "tarnkit/messaging/transport/Setting.h"

namespace tarnkit {
namespace {

TEST(Setting, FreshRecordSummary) {
    EXPECT_EQ(Setting().toString(),
              "Value= , Type= , Permission= , Options= None, Minimum= 0.00, Maximum= 0.00, Increment= 0.00");
}

TEST(Setting, FilledFromAPropertiesObject) {
    auto setting = Setting::fromProperties(*parseJson(
        R"({"Type": "enum", "Perm": "rw", "Value": 5, "Inc": "0.5", "Options": ["A", "B", 3], "Max": 10.25})"));
    EXPECT_EQ(setting.type(), std::optional<std::string>("enum"));
    EXPECT_EQ(setting.permission(), std::optional<std::string>("rw"));
    EXPECT_EQ(setting.value(), std::optional<std::string>("5"));
    EXPECT_DOUBLE_EQ(setting.increment(), 0.5);
    EXPECT_DOUBLE_EQ(setting.minimum(), 0.0);  // absent: keeps its starting value
    EXPECT_DOUBLE_EQ(setting.maximum(), 10.25);
    ASSERT_TRUE(setting.options());
    EXPECT_EQ(*setting.options(), (std::vector<std::string>{"A", "B", "3"}));
    EXPECT_EQ(setting.toString(),
              "Value= 5, Type= enum, Permission= rw, Options= A,B,3, Minimum= 0.00, Maximum= 10.25, Increment= 0.50");
}

// A fresh record prints empty texts, while one filled from an object lacking those members prints
// (null); callers can tell the two apart.
TEST(Setting, MissingMembersAreNull) {
    auto setting = Setting::fromProperties(Json::object());
    EXPECT_EQ(setting.type(), std::nullopt);
    EXPECT_EQ(setting.value(), std::nullopt);
    EXPECT_EQ(setting.options(), std::nullopt);
    EXPECT_EQ(setting.toString(),
              "Value= (null), Type= (null), Permission= (null), Options= None, Minimum= 0.00, Maximum= 0.00, "
              "Increment= 0.00");
}

TEST(Setting, NumbersFromTexts) {
    struct Case {
        const char* inc;
        double expected;
    };
    // Texts are read up to the first character that is no longer numeric: " -2.5e1x" skips the
    // space, takes -2.5e1 and drops the x, giving -25. Texts without a leading number, null and
    // arrays give 0.
    for (const Case& c : {Case{"\"0.5\"", 0.5}, Case{"\" -2.5e1x\"", -25.0}, Case{"\"abc\"", 0.0},
                          Case{"null", 0.0}, Case{"[1]", 0.0}, Case{"7", 7.0}}) {
        auto setting = Setting::fromProperties(*parseJson(std::string("{\"Inc\": ") + c.inc + "}"));
        EXPECT_DOUBLE_EQ(setting.increment(), c.expected) << c.inc;
    }
}

TEST(Setting, JoinWithArray) {
    EXPECT_EQ(Setting::joinWithArray({}, ','), "");
    EXPECT_EQ(Setting::joinWithArray({"a"}, ';'), "a");
    EXPECT_EQ(Setting::joinWithArray({"a", "b", "c"}, '|'), "a|b|c");
}

}  // namespace
}  // namespace tarnkit
