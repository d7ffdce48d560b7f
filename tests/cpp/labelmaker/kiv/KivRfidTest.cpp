/*
 * Checks the RFID commands: writing and reading tags with properties and bit fields, the VERIFY
 * report, and the model-level write that works out its own bit count. Properties supply the header
 * line, and the bit fields follow as lines of their own. The commands keep the shared properties
 * they were given, so a change made through the pointer shows in the next rendering. Optional
 * header parts are left out when unset, but a memory bank or data format of 0 raises during
 * rendering. The last test checks that passwords, keys, masks and data stay out of error messages
 * and the log.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KivTestSupport.h"
#include "tarnkit/labelmaker/kiv/KivRfid.h"
#include "tarnkit/labelmaker/model/Enumerations.h"
#include "tests/support/LogCapture.h"

namespace tarnkit {
namespace {

using test::raised;

const std::string kEpc = "0123456789ABCDEF01234567";

TEST(KivRfidTest, WriteCommand) {
    KivRfidWrite write(1, 4, 96, kEpc);
    EXPECT_EQ(write.description(), "RFWTAG;H;96;EPC\r\n96;H;*" + kEpc + "*\r\n\r\nSTOP\r\n");

    // The header keeps its total of 96 although 32 more bits follow: adding a field does not
    // update the total, so the caller must set it.
    write.addBitField(std::make_shared<KivRfidWriteBitField>(32, 1, "1010"));
    EXPECT_EQ(write.description(),
              "RFWTAG;H;96;EPC\r\n96;H;*" + kEpc + "*\r\n\r\n32;B;*1010*\r\n\r\nSTOP\r\n");

    auto props = std::make_shared<KivRfidWriteProperties>();
    props->setLockPW("1234ABCD");
    // With both passwords set, just the LOCK one is written. The permanent one appears further
    // down, once LockPW is empty.
    props->setPermaLockPW("99999999");
    props->setBitCountTotal(64);
    props->setOffsetFromStart(16);
    props->setMemoryBlock(3);
    props->setMask("FFFF0000");
    KivRfidWrite locked(props, std::make_shared<KivRfidWriteBitField>(64, 2, "12*34"));
    EXPECT_EQ(locked.description(), "RFWTAG;LOCK1234ABCD;H;64;16;USR;FFFF0000\r\n64;D;\"12*34\"\r\n\r\nSTOP\r\n");

    // Format 0, offset 0 and an empty mask drop out of the header together with their delimiters.
    // Bank 8 lies outside the table and gives an empty word, but its delimiter stays, so the line
    // ends in a semicolon.
    props->setLockPW("");
    props->setPwFormat(0);
    props->setOffsetFromStart(0);
    props->setMask("");
    props->setMemoryBlock(8);
    EXPECT_EQ(locked.description(), "RFWTAG;PERMALOCK99999999;64;\r\n64;D;\"12*34\"\r\n\r\nSTOP\r\n");

    // Without properties the header shrinks to the command word and its delimiter, while the bit
    // fields are still written.
    locked.setProps(nullptr);
    EXPECT_EQ(locked.description(), "RFWTAG;\r\n64;D;\"12*34\"\r\n\r\nSTOP\r\n");
    EXPECT_EQ(KivRfidWrite().description(), "RFWTAG;H;0;EPC\r\nSTOP\r\n");
}

TEST(KivRfidTest, ReadCommand) {
    EXPECT_EQ(KivRfidRead(1, 4, 96, 1).description(), "RFRTAG;96;EPC\r\n\r\n96;DF1;H\r\n\r\n");
    EXPECT_EQ(KivRfidRead().description(), "RFRTAG;\r\n\r\n\r\n");

    auto props = std::make_shared<KivRfidReadProperties>(128, 2);
    props->setUnlockPW("AABBCCDD");
    props->setPermaUnLockPW("11111111");
    props->setOffsetFromStart(16);
    props->setAesKey("00112233445566778899AABBCCDDEEFF");
    // Tag number 0 means that the tag follows from the position: the first field becomes DF1 and
    // the second DF2. The third gives 5 and keeps it as DF5.
    KivRfidRead read(props, std::make_shared<KivRfidReadBitField>(64, 4, 0));
    read.addBitField(std::make_shared<KivRfidReadBitField>(32, 1, 0));
    read.addBitField(std::make_shared<KivRfidReadBitField>(32, 3, 5));
    EXPECT_EQ(read.description(),
              "RFRTAG;UNLOCKAABBCCDD;H;128;16;TID;KEY1 00112233445566778899AABBCCDDEEFF\r\n"
              "\r\n64;DF1;H\r\n32;DF2;B\r\n32;DF5;S\r\n\r\n");

    // Without a password no format word is written, whatever pwFormat holds.
    props->setUnlockPW("");
    props->setPermaUnLockPW("");
    props->setAesKey("");
    // An offset of -1 is left out here, whereas the model-level write below prints negative
    // offsets.
    props->setOffsetFromStart(-1);
    EXPECT_EQ(read.description(), "RFRTAG;128;TID\r\n\r\n64;DF1;H\r\n32;DF2;B\r\n32;DF5;S\r\n\r\n");
    props->setPermaUnLockPW("11111111");
    props->setPwFormat(0);
    // A negative tag number counts as not given, like 0, so the field falls back to DF1.
    EXPECT_EQ(KivRfidRead(props, std::make_shared<KivRfidReadBitField>(8, 2, -1)).description(),
              "RFRTAG;PERMAUNLOCK11111111;128;TID\r\n\r\n8;DF1;D\r\n\r\n");
}

TEST(KivRfidTest, FieldTags) {
    // Asked on its own, a field knows no position, so an unset number gives DF1.
    EXPECT_EQ(KivRfidReadBitField().fieldTag(), "DF1");
    EXPECT_EQ(KivRfidReadBitField(8, 1, 0).fieldTag(), "DF1");
    EXPECT_EQ(KivRfidReadBitField(8, 1, 5).fieldTag(), "DF5");
}

TEST(KivRfidTest, VerifyFramesEachText) {
    struct Case {
        std::string tag, header, trailer;
        long format;
        std::string expected;
    };
    // An empty header is built from the tag, as in "DF1: ", and an empty trailer becomes the four
    // characters \r\n spelled out, not a real line break. With an empty tag the field still reads
    // DF1, but the built header has nothing before its colon. Format 5 is outside the table and
    // leaves an empty parameter.
    const std::vector<Case> cases = {
        {"DF1", "", "", 3, "VERIFY;DF1;S;*DF1: *;*\\r\\n*\r\n"},
        {"", "", "", 4, "VERIFY;DF1;H;*: *;*\\r\\n*\r\n"},
        {"DF2", "ABC", "XYZ", 1, "VERIFY;DF2;B;*ABC*;*XYZ*\r\n"},
        // A text holding an asterisk is framed by the next free character.
        {"DF3", "A*B", "*", 2, "VERIFY;DF3;D;\"A*B\";\"*\"\r\n"},
        {"DF4", "x\"*'", "y", 5, "VERIFY;DF4;;_x\"*'_;*y*\r\n"},
    };
    for (const auto& c : cases) {
        KivVerify verify;
        verify.setFieldTag(c.tag);
        verify.setHeader(c.header);
        verify.setTrailer(c.trailer);
        verify.setReportFormat(c.format);
        EXPECT_EQ(verify.description(), c.expected);
    }
    EXPECT_EQ(KivVerify().reportFormat(), 3);
}

TEST(KivRfidTest, ModelWrite) {
    // The bit count comes from the data at four bits a character: 24 characters give 96. The
    // offset is written even when it is 0, and no format word appears without a password.
    KivRfid_Write write(RfidMemBlockEnum::EPC, kEpc);
    EXPECT_EQ(write.description(), "RFWTAG;96;0;EPC\r\n96;H;*" + kEpc + "*\r\nSTOP\r\n");

    write.setPasswordType(RfidPasswordTypeEnum::LOCK);
    write.setPassword("AABBCCDD");
    write.setOffsetFromStart(-3);
    write.setMemory(RfidMemBlockEnum::USER);
    // Replacing the data changes both counts, since four characters make 16 bits.
    write.setData("ABCD");
    EXPECT_EQ(write.description(), "RFWTAG;LOCKAABBCCDD;H;16;-3;USR\r\n16;H;*ABCD*\r\nSTOP\r\n");

    write.setPasswordType(7);  // no lock word: the password alone
    EXPECT_EQ(write.description(), "RFWTAG;AABBCCDD;H;16;-3;USR\r\n16;H;*ABCD*\r\nSTOP\r\n");
    write.setPassword("");
    // Empty data gives a count of 0 and drops the bit field line, leaving the header and STOP.
    write.setData("");
    EXPECT_EQ(write.description(), "RFWTAG;0;-3;USR\r\nSTOP\r\n");
    // Counting characters, not bytes, gives 2 * 4 = 8; counting bytes would give 12.
    write.setData("\xC3\xA9" "1");  // two characters, three bytes
    EXPECT_EQ(write.description(), "RFWTAG;8;-3;USR\r\n8;H;*\xC3\xA9" "1*\r\nSTOP\r\n");
    EXPECT_EQ(KivRfid_Write().description(), "RFWTAG;0;0;EPC\r\nSTOP\r\n");
}

TEST(KivRfidTest, Refusals) {
    const std::string noBank = "A valid RFID memory bank needs to be selected.";
    const std::string noFormat = "NSInvalidArgumentException|A valid RFID data format needs to be selected.";
    // Bank 0 is refused by both kinds of write, but with different exception kinds. Bank 8 is
    // refused by the model-level write alone; KivRfidWrite gives it an empty word, as shown above.
    EXPECT_EQ(raised([] { KivRfidWrite(0, 4, 96, "00").description(); }), "NSInvalidArgumentException|" + noBank);
    EXPECT_EQ(raised([] { KivRfidWrite(1, 0, 96, "00").description(); }), noFormat);
    EXPECT_EQ(raised([] { KivRfidRead(0, 4, 96, 1).description(); }), "NSInvalidArgumentException|" + noBank);
    EXPECT_EQ(raised([] { KivRfidRead(1, 0, 96, 1).description(); }), noFormat);
    KivVerify verify;
    verify.setReportFormat(0);
    EXPECT_EQ(raised([&] { verify.description(); }), noFormat);
    EXPECT_EQ(raised([] { KivRfid_Write(0, "00").description(); }), "ArgumentException|" + noBank);
    EXPECT_EQ(raised([] { KivRfid_Write(8, "00").description(); }),
              "ArgumentException|KIV RFID memory block type 8 not handled");
}

TEST(KivRfidTest, SecretsStayOutOfTheLog) {
    // Capturing starts before any object is made, so messages from setters and constructors would
    // be caught too.
    test::LogCapture log;
    auto writeProps = std::make_shared<KivRfidWriteProperties>();
    writeProps->setLockPW("5EC2E7A1");
    writeProps->setMask("5EC2E7A2");
    // Bank 0 here and in the model below forces both to fail while they hold secret values, which
    // puts the failure text to the test.
    auto readProps = std::make_shared<KivRfidReadProperties>(32, 0);
    readProps->setUnlockPW("5EC2E7A3");
    readProps->setAesKey("5EC2E7A4");
    KivRfid_Write model(0, "5EC2E7A5");
    model.setPassword("5EC2E7A6");
    model.setPasswordType(1);

    // The password must reach the command text, or the tag could not be locked; the ban covers
    // messages and the log.
    EXPECT_NE(KivRfidWrite(writeProps, std::make_shared<KivRfidWriteBitField>(32, 4, "00")).description().find("5EC2E7A1"),
              std::string::npos);
    for (const std::string& failure : {raised([&] { KivRfidRead(readProps, nullptr).description(); }),
                                       raised([&] { model.description(); })}) {
        // An empty result would pass the search below without proving anything, so a failure has
        // to have happened first. The text searched for is the start shared by all six values.
        EXPECT_NE(failure, "");
        EXPECT_EQ(failure.find("5EC2E7A"), std::string::npos) << failure;
    }
    EXPECT_EQ(log.count("5EC2E7A"), 0u);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace tarnkit
