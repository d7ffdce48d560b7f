// The Vorn MAXICODE command and the three message kinds.

#include <gtest/gtest.h>

#include "tarnkit/labelmaker/units/Pair.h"
#include "tarnkit/labelmaker/units/Ruler.h"
#include "tarnkit/labelmaker/vorn_pdf417/VornMaxicode.h"
#include "tarnkit/support/Exception.h"
#include "tests/support/LogCapture.h"

namespace tarnkit {
namespace {

std::shared_ptr<MaxicodeBarcode> symbol(std::shared_ptr<IMaxicodeData> message) {
    auto s = std::make_shared<MaxicodeBarcode>(std::make_shared<Points>(10.0f, 20.0f), std::move(message));
    s->setRuler(std::make_shared<Ruler>(ScaleEnum::DOT));
    return s;
}

// FAIL() returns from this helper, not from the calling test, which carries on with its next
// check. Comparing name and reason is stricter than EXPECT_THROW, which would accept any
// Exception.
void expectThrows(const std::shared_ptr<MaxicodeBarcode>& s, const std::string& name, const std::string& reason) {
    try {
        s->description();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.name(), name);
        EXPECT_EQ(e.reason(), reason);
    }
}

TEST(VornMaxicode, StructuredModeTwo) {
    // The code is written as two unquoted numbers whether or not the input has the comma. 001 goes
    // out before 840, the reverse of the constructor's order.
    for (const char* postal : {"12345,6789", "123456789"}) {
        auto s = symbol(std::make_shared<MaxicodeMsgStructured>(2, postal, "840", "001", "Parcel"));
        EXPECT_EQ(s->description(), "MAXICODE 10,20,2,001,840,12345,6789,\"Parcel\"\r\n") << postal;
    }
    // The whole string has to match, so a wrong separator, a digit too few or too many, an empty
    // string and even a trailing newline are refused.
    for (const char* postal : {"1234-6789", "12345,678", "12345,67890", "123456789\n", "1234567890", ""}) {
        auto s = symbol(std::make_shared<MaxicodeMsgStructured>(2, postal, "840", "001", "Parcel"));
        expectThrows(s, "InvalidPostalCodeException", "Invalid [PostalCode] data.");
    }
}

TEST(VornMaxicode, StructuredModeThreeMatchesTheWholeCode) {
    // Mode 3 writes its six-character code in quotes, and absent data becomes an empty quoted
    // string, not a missing parameter.
    auto s = symbol(std::make_shared<MaxicodeMsgStructured>(3, "AB12CD", "276", "002", std::nullopt));
    EXPECT_EQ(s->description(), "MAXICODE 10,20,3,002,276,\"AB12CD\",\"\"\r\n");
    // Five and seven characters are refused, and so are a space and a quote, which would close the
    // quoted field.
    for (const char* postal : {"AB12C", "XAB12CD", "AB 2CD", "A\"12CD"}) {
        auto bad = symbol(std::make_shared<MaxicodeMsgStructured>(3, postal, "276", "002", std::nullopt));
        expectThrows(bad, "InvalidPostalCodeException", "Invalid [PostalCode] data.");
    }
}

TEST(VornMaxicode, OpenSystemStandardMessage) {
    auto message = std::make_shared<MaxicodeMsgStructuredOpenSystemStandard>(2, "26", "12345", "840", "001", "Box");
    expectThrows(symbol(message), "UnsupportedFormatException",
                 "Format [MaxicodeMsgStructuredOpenSystemStandard] is not supported.");
    // The literals are split because a hex escape swallows every hex digit that follows: \x1d
    // directly before 26 would be read as one longer escape.
    EXPECT_EQ(message->data(), "[)>\x1e" "01\x1d" "26\x1d" "12345\x1d" "840\x1d" "001\x1d" "Box\x1e\x04");
    // The structured mode 2 is refused for this message, but mode 4 writes the same data as one
    // quoted string.
    message->setMode(4);
    EXPECT_EQ(symbol(message)->description(), "MAXICODE 10,20,4,\"" + message->data() + "\"\r\n");
}

TEST(VornMaxicode, PlainMessage) {
    // The two parts are joined without a separator, and modes 2 and 4 both write the result as one
    // quoted string.
    auto message = std::make_shared<MaxicodeMsg>(2, "PRIMARY", "REST");
    EXPECT_EQ(message->data(), "PRIMARYREST");
    EXPECT_EQ(symbol(message)->description(), "MAXICODE 10,20,2,\"PRIMARYREST\"\r\n");
    message->setMode(4);
    EXPECT_EQ(symbol(message)->description(), "MAXICODE 10,20,4,\"PRIMARYREST\"\r\n");
}

TEST(VornMaxicode, StructuredDataIsTheRemainingMessage) {
    MaxicodeMsgStructured message(2, "123456789", "840", "001", "Rest");
    EXPECT_EQ(message.data(), "Rest");
}

TEST(VornMaxicode, UnsupportedOptionsAreLogged) {
    test::LogCapture log;
    auto s = symbol(std::make_shared<MaxicodeMsg>(4, "A", "B"));
    EXPECT_FALSE(s->zipperPattern());
    s->setZipperPattern(true);
    s->setRotation(1);
    EXPECT_EQ(s->description(), "MAXICODE 10,20,4,\"AB\"\r\n");
    EXPECT_TRUE(log.contains("Parameter [ZipperPattern] is not supported."));
    EXPECT_TRUE(log.contains("Parameter [Rotation] is not supported."));
    // Clearing drops the messages of the first call, so the final check covers the second call
    // alone.
    log.clear();
    s->setZipperPattern(false);
    s->setRotation(9);  // no rotation word: nothing to report
    s->description();
    EXPECT_TRUE(log.lines().empty());
}

TEST(VornMaxicode, UnquotedFieldsCannotBreakTheCommand) {
    // These two fields go out without quotes, so a CR LF would end the command early and a comma
    // would shift the parameters after it.
    auto s = symbol(std::make_shared<MaxicodeMsgStructured>(2, "123456789", "840\r\nPRINT", "001", "x"));
    EXPECT_THROW(s->description(), Exception);
    auto t = symbol(std::make_shared<MaxicodeMsgStructured>(2, "123456789", "840", "0,1", "x"));
    EXPECT_THROW(t->description(), Exception);
}

}  // namespace
}  // namespace tarnkit
