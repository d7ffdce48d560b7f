// Key lookups over random and mutated JSON texts: no lookup throws or crashes; a text the strict
// parser refuses gives every lookup its default and its log line.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "tarnkit/messaging/core/KeyScanner.h"
#include "tarnkit/support/Json.h"
#include "tests/support/LogCapture.h"

namespace tarnkit {
namespace {

// The last key is built with an explicit length of 3, since a plain literal would end at its NUL.
// The empty key and the two-byte character are looked up and written like the others.
const std::vector<std::string> kKeys = {
    "Command", "To", "From", "Content", "Line1", "Line2", "FaultNum", "x", "", "\xc3\xa9", std::string("a\0b", 3)};

std::string randomKey(test::Fuzz& fuzz) { return fuzz.pick(kKeys); }

// A JSON value of the printer's kind of messages, nested up to `depth` levels.
std::string randomValue(test::Fuzz& fuzz, int depth) {
    static const std::vector<std::string> scalars = {
        "0", "-0", "1", "-1", "3.5", "1e999", "-1e999", "1e-400", "18446744073709551615", "18446744073709551616",
        "-9223372036854775808", "-9223372036854775809", "true", "false", "null", "\"\"", "\"Success\"",
        "\"a\\\"b\\\\c\\n\\u0000\\ud83d\\ude00\"", "\"\\ud800\"", "\"\xc3\xa9\xe2\x82\xac\""};
    // At depth 0 only scalars are drawn, which ends the recursion. Otherwise 0 is a scalar, 1 an
    // array, and 2 and 3 both an object, so objects come twice as often as arrays.
    const auto kind = depth <= 0 ? 0 : fuzz.between(0, 3);
    if (kind == 0) return fuzz.pick(scalars);
    std::string out = kind == 1 ? "[" : "{";
    for (auto n = fuzz.between(0, 4); n > 0; --n) {
        // The text starts with its opening bracket, so a length above 1 means an element is
        // already there and a comma is due.
        if (out.size() > 1) out += ",";
        if (kind != 1) out += jsonQuote(randomKey(fuzz)) + ":";
        out += randomValue(fuzz, depth - 1);
    }
    return out + (kind == 1 ? "]" : "}");
}

std::string randomFrame(test::Fuzz& fuzz) {
    std::string out = "{\"Command\":\"" + std::string(fuzz.chance(50) ? "Success" : "Alert") + "\"";
    for (auto n = fuzz.between(0, 5); n > 0; --n) out += "," + jsonQuote(randomKey(fuzz)) + ":" + randomValue(fuzz, 4);
    return out + "}";
}

// Flips, cuts, inserts bytes or nests the frame deeply.
std::string mutate(std::string text, test::Fuzz& fuzz) {
    // Six equally likely outcomes; the last returns the frame unchanged, so that valid texts stay
    // in the mix.
    switch (fuzz.between(0, 5)) {
        case 0:
            // Each step flips a single bit of one random byte.
            for (auto n = fuzz.between(1, 3); n > 0 && !text.empty(); --n)
                text[fuzz.below(text.size())] ^=
                    static_cast<char>(1 << fuzz.between(0, 7));
            return text;
        // The length runs from 0 to the full size, so the cut may leave nothing or everything.
        case 1: return text.substr(0, fuzz.below(text.size() + 1));
        case 2: {
            static const std::vector<std::string> junk = {"\xff", "\xc3", "\xed\xa0\x80", "\xc0\xaf", "\"", "{", "]",
                                                          ",", std::string(1, '\0'), "\\u", "\\"};
            text.insert(fuzz.below(text.size() + 1), fuzz.pick(junk));
            return text;
        }
        case 3: {
            // Half of the depths fall between 60 and 70, the others anywhere from 1 to 400.
            const auto depth = fuzz.chance(50) ? fuzz.between(60, 70) : fuzz.between(1, 400);
            std::string open, close;
            for (std::int64_t i = 0; i < depth; ++i) {
                const bool array = fuzz.chance(50);
                open += array ? "[" : "{\"Content\":";
                // Closers go in at the front, so that they match the openers in reverse: [ then {
                // is closed by } then ].
                close.insert(close.begin(), array ? ']' : '}');
            }
            return open + text + close;
        }
        case 4: return fuzz.bytes(200);
        default: return text;
    }
}

TEST(KeyScannerRobustness, RandomAndMutatedFrames) {
    test::Fuzz fuzz(4711);
    const std::vector<std::string> paths = {"Content.FaultNum", "Content", "Content.", ".", "", "a..b", "To",
                                            "Content.Content.Content", "Content.\xff"};
    const std::vector<std::optional<std::string>> elements = {std::nullopt, "", "Content", "To", "Missing"};
    int refused = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::optional<std::string> text =
            fuzz.chance(2) ? std::nullopt : std::optional<std::string>(mutate(randomFrame(fuzz), fuzz));
        SCOPED_TRACE(text ? jsonQuote(*text) : "null");
        const bool parses = text && parseJson(*text).has_value();
        const std::string key = randomKey(fuzz);
        const std::string path = fuzz.pick(paths);
        const auto element = fuzz.pick(elements);

        // A new capture for each case, so the line count below belongs to this text alone.
        test::LogCapture capture;
        const bool has = KeyScanner::hasKey(key, text);
        const bool hasAtPath = KeyScanner::hasKeyAtPath(fuzz.chance(50) ? "Line1" : key, text);
        const std::string value = KeyScanner::getKeyValue(key, text);
        const std::string content = KeyScanner::getKeyValue("Content", text);
        const auto atPath = KeyScanner::getKeyValueAtPath(path, text);
        const auto pairs = KeyScanner::getKeyValuePairsFromElementList(element, text);
        const bool solicited = KeyScanner::isSolicitedMessageInJson(text);
        const bool success = KeyScanner::isCommandSuccessInJson(text);
        const std::string to = KeyScanner::getMessageIdFromJson(text);
        const std::string from = KeyScanner::getExpectedMessageIdOnResponseFromJson(text);
        // For a text that parses, it is enough that none of the lookups threw; the values are
        // checked only for refused ones, null included.
        if (parses) continue;

        ++refused;
        EXPECT_FALSE(has || hasAtPath || solicited || success);
        EXPECT_EQ(value + content + to + from, "");
        EXPECT_FALSE(atPath);
        EXPECT_TRUE(pairs.empty());
        EXPECT_GE(capture.lines().size(), 6u);
    }
    // Both bounds guard the generator: too few refusals would leave the defaults untested, and too
    // many would mean that hardly any valid frame was looked at.
    EXPECT_GT(refused, 300);
    EXPECT_LT(refused, 1950);
}

TEST(KeyScannerRobustness, ConvertsAnyParsedValue) {
    test::Fuzz fuzz(99);
    int converted = 0;
    for (int i = 0; i < 2000; ++i) {
        // Lone surrogates and numbers out of range are refused by the parser.
        auto value = parseJson(randomValue(fuzz, 4), nullptr, true);
        if (!value) continue;
        ++converted;
        KeyScanner::Dictionary target;
        test::LogCapture capture;
        KeyScanner::convertDictionaryValuesToStrings(*value, target);
        // A value that is not an object must add nothing. For an object the target may hold fewer
        // entries than there are members, but never more.
        EXPECT_LE(target.size(), value->is_object() ? value->size() : 0u);
    }
    EXPECT_GT(converted, 1000);
}

}  // namespace
}  // namespace tarnkit
