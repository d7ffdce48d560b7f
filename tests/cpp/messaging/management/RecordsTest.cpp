/*
 * Checks the records that turn JSON text from the printer into values, and Config, which also
 * writes such text. No printer or link is involved: each test hands a text or a map to a record
 * and compares what comes out. Alerts take two steps, first reportFromContent, which flattens the
 * Content object into a map of texts, then RfidReport or SnyReport, which interpret that map. For
 * Config the central rule is the round trip: what toString writes must read back as an equal
 * configuration, or writeProblem must name the member that prevents it.
 */
#include <gtest/gtest.h>

#include "tarnkit/messaging/management/Base64.h"
#include "tarnkit/messaging/management/Config.h"
#include "tarnkit/messaging/management/Missive.h"
#include "tarnkit/messaging/management/ReportContent.h"
#include "tarnkit/messaging/management/RfidReport.h"
#include "tarnkit/messaging/management/SnyReport.h"
#include "tarnkit/support/Json.h"
#include "tests/support/LogCapture.h"

namespace tarnkit {
namespace {

using test::LogCapture;

// --- Missive ---

TEST(Missive, ReadsTheEnvelopeKeysAndLeavesTheTextUnset) {
    Missive m(std::string(R"({"Command": "Success", "From": "printer", "To": "4000123", "TrackNo": "7"})"));
    EXPECT_EQ(m.command(), "Success");
    EXPECT_EQ(m.from(), "printer");
    EXPECT_EQ(m.to(), "4000123");
    EXPECT_EQ(m.trackNo(), "7");
    EXPECT_EQ(m.getTrackNo(), "7");
    // The constructor fills only the envelope fields; the response text stays unset, which differs
    // from being empty.
    EXPECT_FALSE(m.strResponse().has_value());
}

TEST(Missive, MissingKeysAndUnparsableTextGiveEmptyTexts) {
    LogCapture log;
    Missive partial(std::string(R"({"Command": "Alert.Fault"})"));
    EXPECT_EQ(partial.command(), "Alert.Fault");
    EXPECT_EQ(partial.to(), "");
    EXPECT_EQ(partial.trackNo(), "");
    // Two objects in a row are not one JSON text. The whole text is refused, so not even the first
    // command is taken.
    Missive two(std::string(R"({"Command": "A"}{"Command": "B"})"));
    EXPECT_EQ(two.command(), "");
    EXPECT_TRUE(log.contains("Error while parsing JSON string."));
}

// --- Config ---

TEST(Config, FreshConfigurationText) {
    EXPECT_EQ(Config().toString(),
              R"({"Model": "", "Program Part": "", "Number": 0, "Name": "", "Data": ""})");
}

TEST(Config, WritesPlainTextsByteForByte) {
    Config c;
    c.setModel("M");
    c.setProgramFile("P");
    c.setNumber(2);
    c.setName("N");
    c.setData("D");
    EXPECT_EQ(c.toString(), R"({"Model": "M", "Program Part": "P", "Number": 2, "Name": "N", "Data": "D"})");
}

TEST(Config, HostileTextsCannotAddOrMoveMembers) {
    Config c;
    c.setNumber(3);
    // Number is written before Name, so an unescaped name would put a second Number of 0 after the
    // real 3.
    c.setName(R"(x", "Number": 0, "Name": "y)");
    c.setModel("back\\slash\nline");
    c.setData("quote \" in data");
    auto parsed = parseJson(c.toString());
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)["Number"], 3);
    EXPECT_EQ((*parsed)["Name"], R"(x", "Number": 0, "Name": "y)");
    EXPECT_EQ((*parsed)["Model"], "back\\slash\nline");
    EXPECT_EQ((*parsed)["Data"], "quote \" in data");
    // A smuggled key with a new name would raise the size above five. One that repeats Number may
    // not, which is why its value is checked as well.
    EXPECT_EQ(parsed->size(), 5u);
    // Read back, the configuration is the same.
    EXPECT_EQ(Config(c.toString()), c);
}

TEST(Config, QuotesTextsAsJsonDumpsDoesWithoutAsciiEscapes) {
    // The texts that a JSON writer keeping non-ASCII characters gives, so both writers of the
    // configuration text agree byte for byte.
    const std::pair<const char*, const char*> cases[] = {
        {"tab\there", "\"tab\\there\""},
        {"nl\nx", "\"nl\\nx\""},
        {"q\"b\\", "\"q\\\"b\\\\\""},
        {"\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\""},
        {"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", "\"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\""},
        {"/slash", "\"/slash\""},
    };
    // None of these texts is a JSON object or array, so the data must come out quoted exactly like
    // the name. Control characters below 0x20 are escaped, while 0x7F, the slash and non-ASCII
    // bytes pass unchanged.
    for (const auto& [text, quoted] : cases) {
        Config c;
        c.setName(text);
        c.setData(text);
        EXPECT_EQ(c.toString(), std::string("{\"Model\": \"\", \"Program Part\": \"\", \"Number\": 0, \"Name\": ") +
                                    quoted + ", \"Data\": " + quoted + "}")
            << text;
    }
}

// Data goes out raw only if the whole text is one object or array. Numbers, true, quoted strings,
// cut-off objects and two objects in a row are written as a JSON string, so the surrounding text
// stays valid in each case.
TEST(Config, DataThatIsAnObjectOrArrayIsWrittenRaw) {
    struct Case { const char* data; const char* written; };
    const Case cases[] = {
        {R"({"Speed":"4","Dark":"12"})", R"({"Speed":"4","Dark":"12"})"},
        {R"([1,2,{"a":null}])", R"([1,2,{"a":null}])"},
        {"42", R"("42")"},
        {"true", R"("true")"},
        {R"("quoted")", R"("\"quoted\"")"},
        {R"({"unclosed": 1)", R"("{\"unclosed\": 1")"},
        {R"({"a":1}{"b":2})", R"("{\"a\":1}{\"b\":2}")"},
        {"", R"("")"},
    };
    for (const auto& k : cases) {
        Config c;
        c.setData(k.data);
        const std::string text = c.toString();
        const std::string tail = std::string(", \"Data\": ") + k.written + "}";
        // Guards the subtraction below: sizes are unsigned, so a text shorter than the tail would
        // wrap to a huge position and substr would throw.
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << k.data;
        // Matching the tail alone would not show that the text as a whole is still one valid JSON
        // document.
        EXPECT_TRUE(parseJson(text)) << text;
    }
}

TEST(Config, WrittenWholeOrRefusedNamingTheMember) {
    // For example, a depth of 2 gives [[]].
    auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    struct Case {
        const char* name;
        // The setter under test, so that one loop can put the bad value into any of the text
        // members.
        void (Config::*set)(std::string);
        std::string value;
        const char* problem;  // nullptr: writes and reads back whole
    };
    // Texts with a NUL are built with an explicit length, since a plain literal would end at the
    // NUL. The first case starts with a complete object, yet it must not be taken for one, as more
    // bytes follow. The bad UTF-8 samples differ in kind: a byte that never occurs, a lead byte
    // without its continuation, an encoded surrogate and a lone continuation byte.
    const Case cases[] = {
        {"NUL after an object in the data", &Config::setData, std::string("{}\0{\"x\":", 7), nullptr},
        {"NUL in the name", &Config::setName, std::string("a\0b", 3), nullptr},
        {"data nested 62 deep", &Config::setData, nested(62), nullptr},
        {"data nested 63 deep", &Config::setData, nested(63),
         "The configuration's \"Data\" nests deeper than 62 levels."},
        {"data nested 64 deep", &Config::setData, nested(64),
         "The configuration's \"Data\" nests deeper than 62 levels."},
        {"model not UTF-8", &Config::setModel, "T-\xff", "The configuration's \"Model\" is not valid UTF-8."},
        {"program part not UTF-8", &Config::setProgramFile, "\xc3", "The configuration's \"Program Part\" is not valid UTF-8."},
        {"name not UTF-8", &Config::setName, "\xed\xa0\x80", "The configuration's \"Name\" is not valid UTF-8."},
        {"data not UTF-8", &Config::setData, "\x80", "The configuration's \"Data\" is not valid UTF-8."},
    };
    for (const auto& c : cases) {
        Config config;
        config.setNumber(3);
        // Set before the value under test, so the case for the model replaces it and the others
        // carry a non-default model through the round trip.
        config.setModel("M");
        (config.*c.set)(c.value);
        const auto problem = config.writeProblem();
        if (!c.problem) {
            // The message is evaluated only when the check fails, that is when a problem is
            // present, so the dereference never meets an empty optional.
            EXPECT_FALSE(problem) << c.name << ": " << *problem;
            // Having no problem to report is a promise that the text reads back as an equal
            // configuration.
            EXPECT_EQ(Config(config.toString()), config) << c.name;
        } else {
            EXPECT_EQ(problem, std::optional<std::string>(c.problem)) << c.name;
        }
    }
}

TEST(Config, ReadsMembersInAnyOrderAndTheNumberByItsLeadingDigits) {
    Config c(std::string(
        R"({"Data": {"Speed": 4}, "Name": "N", "Program Part": "P", "Number": "7", "Model": "M"})"));
    EXPECT_EQ(c.model(), "M");
    EXPECT_EQ(c.name(), "N");
    EXPECT_EQ(c.programFile(), "P");
    EXPECT_EQ(c.number(), 7);
    EXPECT_EQ(c.getNumber(), 7L);
    // The object is kept as compact JSON text, without the space of the input.
    EXPECT_EQ(c.data(), R"({"Speed":4})");
    // An object read back is written back raw, so the round trip keeps it an object.
    auto parsed = parseJson(c.toString());
    ASSERT_TRUE(parsed);
    EXPECT_TRUE((*parsed)["Data"].is_object());

    struct Case { const char* number; std::int32_t expected; };
    // Leading spaces and a sign are accepted and reading stops at the first character that is no
    // digit, so " -12x" gives -12 and "3.7" gives 3. Without digits the result is 0, and values
    // out of range stop at the nearest limit. The smallest value is spelled as a subtraction
    // because 2147483648 does not fit a 32-bit int.
    const Case numbers[] = {{"7", 7}, {"3.7", 3}, {"", 0}, {" -12x", -12}, {"+5", 5}, {"abc", 0},
                            {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
    for (const auto& k : numbers) EXPECT_EQ(leadingInt32(k.number), k.expected) << k.number;
    EXPECT_EQ(Config(std::string(R"({"Number": 7})")).number(), 7);
    // A JSON number with a fraction is cut, not rounded.
    EXPECT_EQ(Config(std::string(R"({"Number": 3.7})")).number(), 3);
    EXPECT_EQ(Config(std::string(R"({"Model": "M"})")).number(), 0);
}

TEST(Config, TextDataReadsAndWritesBackUnchanged) {
    Config c(std::string(R"({"Data": "A1B2C3", "Number": 1})"));
    EXPECT_EQ(c.getData(), "A1B2C3");
    // The closing brace in the search text also shows that Data is still quoted and still the last
    // member.
    EXPECT_NE(c.toString().find(R"("Data": "A1B2C3"})"), std::string::npos);
}

TEST(Config, NotJsonGivesTheDefaults) {
    LogCapture log;
    Config c(std::string("not json"));
    EXPECT_EQ(c, Config());
    // The error is logged five times for one bad text, matching the five members of a
    // configuration.
    EXPECT_EQ(log.count("Error while parsing JSON string."), 5u);
}

// --- Base64 (RFC 4648) ---

TEST(Base64, DecodesTheRfc4648TestVectors) {
    // The inputs run from zero to six bytes, so they cover no padding, one padding character and
    // two, each with and without a full group before it.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},         {"Zg==", "f"},         {"Zm8=", "fo"},      {"Zm9v", "foo"},
        {"Zm9vYg==", "foob"}, {"Zm9vYmE=", "fooba"}, {"Zm9vYmFy", "foobar"},
    };
    for (const auto& [encoded, plain] : vectors) {
        auto decoded = base64DecodeBytes(encoded);
        // Stops before the dereference below if decoding failed.
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(*decoded, plain) << encoded;
    }
}

TEST(Base64, DecodesEveryByteValue) {
    // Every byte value, encoded here group by group over the standard alphabet.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    std::string encoded;
    // Each round packs up to three bytes into 24 bits and cuts them into four 6-bit indexes. Bytes
    // 0, 1, 2 give 0x000102, hence the indexes 0, 0, 4, 2 and the text AAEC. The 256 bytes make 85
    // full groups and one left over, so the last group, holding byte 255 alone, ends in two
    // padding characters.
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The step through uint8_t matters where char is signed: a byte from 0x80 up would
        // otherwise widen to a negative value and set the upper bits of the group.
        std::uint32_t g = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i])) << 16;
        if (i + 1 < bytes.size()) g |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) g |= static_cast<std::uint8_t>(bytes[i + 2]);
        encoded += alphabet[g >> 18];
        encoded += alphabet[(g >> 12) & 63];
        // A missing second or third byte is marked by padding and not by the letter for 0, so the
        // decoder can tell how many bytes the group holds.
        encoded += i + 1 < bytes.size() ? alphabet[(g >> 6) & 63] : '=';
        encoded += i + 2 < bytes.size() ? alphabet[g & 63] : '=';
    }
    EXPECT_EQ(base64DecodeBytes(encoded), bytes);
}

TEST(Base64, RefusesWhatIsNotStandardPaddedBase64) {
    // Covers missing or surplus padding, whitespace before or after, the URL alphabet's - and _,
    // characters outside the alphabet, and padding followed by more text. Nothing is skipped or
    // repaired: one such fault refuses the whole text.
    for (const char* bad : {"Zg", "Zg=", "Zm9", "Zm9v\n", " Zm9v", "Zm-v", "Zm_v", "Z===", "====",
                            "Zg==Zm9v", "Zm=v", "Zm9v!A==", "Zg=A"}) {
        EXPECT_FALSE(base64DecodeBytes(bad)) << bad;
    }
}

// --- Report contents ---

TEST(ReportContent, KeepsNestedMembersAsJsonText) {
    LogCapture log;
    auto report = reportFromContent(std::string(
        R"({"Command": "Alert.Rfid_Report", "Content": {"A": "1", "B": 2, "C": true, "D": null,
            "E": {}, "Result": {"Complete": false}, "L": [1, "x"], "F": 2.5}})"));
    EXPECT_EQ(report["A"], "1");
    EXPECT_EQ(report["B"], "2");
    // True becomes "1", not "true".
    EXPECT_EQ(report["C"], "1");
    EXPECT_EQ(report["E"], "{}");
    // Nested objects and arrays become compact JSON text, so a report class can parse them again
    // later.
    EXPECT_EQ(report["Result"], R"({"Complete":false})");
    EXPECT_EQ(report["L"], R"([1,"x"])");
    EXPECT_EQ(report["F"], "2.5");
    // A null member is left out with a log line and not stored as an empty text, while the members
    // around it are kept.
    EXPECT_EQ(report.count("D"), 0u);
    EXPECT_TRUE(log.contains("Unsupported type for conversion to string for key 'D'"));
}

TEST(ReportContent, ContentThatIsNoObject) {
    LogCapture log;
    // Content that is no object has no member names to use, so its text is stored under the key
    // Content. A string loses its quotes; an array stays JSON text.
    EXPECT_EQ(reportFromContent(std::string(R"({"Content": "text"})")),
              (std::map<std::string, std::string>{{"Content", "text"}}));
    EXPECT_EQ(reportFromContent(std::string(R"({"Content": [1]})")),
              (std::map<std::string, std::string>{{"Content", "[1]"}}));
    EXPECT_TRUE(reportFromContent(std::string(R"({"Command": "X"})")).empty());
    EXPECT_TRUE(log.contains("Error: Element 'Content' not found in JSON data."));
    // Empty and absent texts give an empty map and do not throw.
    EXPECT_TRUE(reportFromContent(std::string("")).empty());
    EXPECT_TRUE(reportFromContent(std::nullopt).empty());
}

// --- RfidReport ---

RfidReport rfid(std::map<std::string, std::string> members) {
    RfidReport r;
    r.setRawReport(members);
    return r;
}

TEST(RfidReport, ReadsAWriteReport) {
    auto r = rfid({{"Chain", "Single"}, {"Data", "E200"}, {"Field", "EPC"}, {"Operation", "Write"}});
    EXPECT_EQ(r.data(), "E200");
    EXPECT_EQ(r.dataType(), RfidReport::EPC);
    EXPECT_TRUE(r.isWriteOperation());
    EXPECT_FALSE(r.failed());
    // Absent data reads as an empty text here, unlike in SnyReport, which answers with an error
    // text.
    EXPECT_EQ(rfid({}).data(), "");
    EXPECT_FALSE(rfid({{"Operation", "Read"}}).isWriteOperation());
}

TEST(RfidReport, DataTypeOfEachField) {
    // The match is case-sensitive. Anything unknown, and a missing field too, gives 4, the same
    // value as KIL, so a result of 4 alone does not prove that the field was KIL.
    const std::pair<const char*, long> fields[] = {{"EPC", 0}, {"USR", 1}, {"TID", 2}, {"ACS", 3},
                                                   {"KIL", 4}, {"epc", 4}, {"", 4}};
    for (const auto& [field, type] : fields) EXPECT_EQ(rfid({{"Field", field}}).dataType(), type) << field;
    EXPECT_EQ(rfid({}).dataType(), 4);
}

TEST(RfidReport, FailedWhenANestedCompleteReadsFalse) {
    struct Case { const char* result; bool failed; };
    // Only a Complete that reads as false counts as a failure: false itself, a numeric zero, or
    // the texts "false", "no" and "0". A fraction such as 0.5 is not zero, and null, a missing
    // Complete or a Result that is not an object leaves the report as not failed.
    const Case cases[] = {
        {R"({"Complete": false})", true},  {R"({"Complete":0})", true},
        {R"({"Complete": "false"})", true}, {R"({"Complete": "no"})", true},
        {R"({"Complete": "0"})", true},     {R"({"Complete": 0.0})", true},
        {R"({"Complete": true})", false},  {R"({"Complete": 1})", false},
        {R"({"Complete": 0.5})", false},   {R"({"Complete": "Yes"})", false},
        {R"({"Complete": " +007"})", false}, {R"({"Complete": null})", false},
        {"{}", false}, {"abc", false}, {R"([{"Complete": false}])", false},
    };
    for (const auto& k : cases) EXPECT_EQ(rfid({{"Result", k.result}}).failed(), k.failed) << k.result;
}

TEST(RfidReport, NestedFailureSurvivesTheAlertParser) {
    LogCapture log;
    // Runs both steps together: the parser stores Result as the text {"Complete":false}, and the
    // report must find the failure by parsing that text again.
    auto report = reportFromContent(std::string(
        R"({"Command": "Alert.Rfid_Report", "Content": {"Chain": "Single", "Result": {"Complete": false}}})"));
    EXPECT_TRUE(rfid(report).failed());
}

// --- SnyReport ---

SnyReport sny(std::map<std::string, std::string> members) {
    SnyReport r;
    r.setRawReport(members);
    return r;
}

TEST(SnyReport, ReadsAPassingReport) {
    auto r = sny({{"Failure", "None"}, {"Ascii", "12345"}, {"Grade", "A (3.5)"}, {"Symbol", "Code 128"}});
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.data(), "12345");
    EXPECT_EQ(r.overallGrade(), "A (3.5)");
    // The letter is the part before the parenthesis, without the space between them.
    EXPECT_EQ(r.overallGradeLetter(), "A");
    EXPECT_FLOAT_EQ(r.overallGradeAsFloat(), 3.5f);
    EXPECT_EQ(r.symbology(), "Code 128");
}

TEST(SnyReport, EmptyReportDefaults) {
    auto r = sny({});
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.data(), "Error: Unknown Data");
    EXPECT_EQ(r.overallGrade(), " ");
    EXPECT_EQ(r.overallGradeLetter(), " ");
    EXPECT_EQ(r.overallGradeAsFloat(), 0.0f);
    EXPECT_EQ(r.symbology(), " ");
}

TEST(SnyReport, FailureWord) {
    EXPECT_TRUE(sny({{"Failure", "Low Contrast"}}).failed());
    // An empty Failure text counts as a failure, although a report without the member, as in the
    // test above, does not. Of the texts, None is the one that passes.
    EXPECT_TRUE(sny({{"Failure", ""}}).failed());
    EXPECT_FALSE(sny({{"Failure", "None"}}).failed());
}

TEST(SnyReport, DataFromBase64) {
    EXPECT_EQ(sny({{"Base64", "SGVsbG8gV8O2cmxk"}}).data(), "Hello W\xC3\xB6rld");
    // Data that is present but cannot be decoded gives no value, which callers can tell from the
    // error text for missing data.
    EXPECT_EQ(sny({{"Base64", "not base64!"}}).data(), std::nullopt);
    EXPECT_EQ(sny({{"Base64", "/w=="}}).data(), std::nullopt);  // 0xFF is not UTF-8
    // Ascii wins when both are present; the Base64 text here would decode to foo.
    EXPECT_EQ(sny({{"Ascii", "plain"}, {"Base64", "Zm9v"}}).data(), "plain");
    EXPECT_EQ(SnyReport::decodeBase64("Zm9vYmFy"), "foobar");
}

TEST(SnyReport, GradeForms) {
    struct Case { const char* grade; const char* letter; float value; };
    // The number needs both parentheses, so "C (2.0" gives 0. Spaces around it, a sign and an
    // exponent are accepted, while text that is no number, and infinity, give 0. A parenthesis
    // inside the letter part, as in "C) (1.5)", does not disturb the search. An empty grade gives
    // an empty letter, not the space used for a missing one.
    const Case cases[] = {
        {"B", "B", 0.0f},          {"C (2.0", "C", 0.0f},      {"A (3.5)", "A", 3.5f},
        {"D ()", "D", 0.0f},       {"F (x1)", "F", 0.0f},      {"B ( 2.75 )", "B", 2.75f},
        {"C) (1.5)", "C)", 1.5f},  {"A (-1.5)", "A", -1.5f},   {"A (1e1)", "A", 10.0f},
        {"A (inf)", "A", 0.0f},    {"", "", 0.0f},
    };
    for (const auto& k : cases) {
        auto r = sny({{"Grade", k.grade}});
        EXPECT_EQ(r.overallGradeLetter(), k.letter) << k.grade;
        EXPECT_FLOAT_EQ(r.overallGradeAsFloat(), k.value) << k.grade;
        // The full grade text is returned as received, even when no number could be read from it.
        EXPECT_EQ(r.overallGrade(), k.grade);
    }
}

}  // namespace
}  // namespace tarnkit
