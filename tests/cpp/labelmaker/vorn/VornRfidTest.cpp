/*
 * Compares, character by character, the text that the RFID write, read and verify commands
 * produce, and the exceptions raised for values they refuse. A command takes its header line from
 * a properties object, and its bit fields add one line each in the order they were added. The
 * setters used here accept bad values; the refusal comes when description() is called, so that
 * call is wrapped in thrown(). The form test then checks that the builders place the same text, in
 * call order, before the PRINT line.
 */
#include <gtest/gtest.h>

#include "VornTestSupport.h"
#include "tarnkit/labelmaker/model/Enumerations.h"
#include "tarnkit/labelmaker/vorn/VornForm.h"
#include "tarnkit/labelmaker/vorn/VornRfid.h"
#include "tests/support/LogCapture.h"

namespace tarnkit {
namespace {

using test::thrown;

TEST(VornRfidTest, TagWrite) {
    RfidWrite fieldOnly;
    fieldOnly.addBitField(std::make_shared<RfidWriteBitField>(32, 2, "12"));

    auto props = std::make_shared<RfidWriteProperties>();
    props->setLockPW("1234");
    props->setPermaLockPW("ignored");
    // 3 yields no format word, so the slot after the password stays empty, as in LOCK1234,,64. The
    // permalock case below writes 0 as a digit. With both passwords set, the lock password is the
    // one written.
    props->setPwFormat(3);
    props->setBitCountTotal(64);
    props->setOffsetFromStart(16);
    props->setMemoryBlock(3);
    props->setMask("FF00");
    RfidWrite locked(props, std::make_shared<RfidWriteBitField>(64, 1, "AB"));
    locked.addBitField(std::make_shared<RfidWriteBitField>(8, 5, "C"));

    auto perma = std::make_shared<RfidWriteProperties>();
    perma->setPermaLockPW("abc");
    perma->setPwFormat(0);
    // A null bit field adds no entry, so the command is the header line alone.
    RfidWrite permaLocked(perma, nullptr);

    struct Case { std::string got, want; };
    // Banks 1 and 3 come out as EPC and USR, while 8 has no name and leaves its slot empty. Field
    // formats 1, 2 and 4 become B, D and H, and 5 leaves an empty slot.
    const Case cases[] = {
        {RfidWrite(1, 4, 96, "ABCD").description(), "RFWTAG ,H,96,EPC\r\n96,H,\"ABCD\"\r\n"},
        {fieldOnly.description(), "RFWTAG ,\r\n32,D,\"12\"\r\n"},
        {locked.description(), "RFWTAG ,LOCK1234,,64,16,USR,FF00\r\n64,B,\"AB\"\r\n8,,\"C\"\r\n"},
        {permaLocked.description(), "RFWTAG ,PERMALOCKabc,0,EPC\r\n"},
        {RfidWrite(8, 4, 16, "").description(), "RFWTAG ,H,16,\r\n16,H,\"\"\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    EXPECT_EQ(permaLocked.bitFields().size(), 0u);

    // Zero is refused for the format and for the bank, unlike the unknown 5 and 8 above, which
    // become empty slots.
    EXPECT_EQ(thrown([] { (void)RfidWrite(1, 0, 8, "A").description(); }),
              "InvalidFormatException: A valid RFID data format needs to be selected.");
    EXPECT_EQ(thrown([] { (void)RfidWrite(0, 4, 8, "A").description(); }),
              "InvalidMemBlockException: A valid RFID memory bank needs to be selected.");
}

TEST(VornRfidTest, TagRead) {
    // The arguments are bank, format, bit count and field number. -1 asks for a number taken from
    // the field's position, so this one becomes DF1, while the 5 on the next field is kept as DF5.
    RfidRead twoFields(1, 4, 96, -1);
    twoFields.addBitField(std::make_shared<RfidReadBitField>(32, 2, 5));
    // RfidReadProperties takes the bit count before the bank, the reverse of the RfidRead
    // constructor above. Both fields carry 0 and are numbered by position, DF1 and DF2.
    RfidRead unnumbered(std::make_shared<RfidReadProperties>(64, 2), std::make_shared<RfidReadBitField>(32, 1, 0));
    unnumbered.addBitField(std::make_shared<RfidReadBitField>(32, 1, 0));

    auto props = std::make_shared<RfidReadProperties>(128, 3);
    props->setUnlockPW("9");
    props->setOffsetFromStart(8);
    props->setAesKey("00112233");
    RfidRead keyed(props, std::make_shared<RfidReadBitField>(128, 4, 2));
    auto perma = std::make_shared<RfidReadProperties>(16, 1);
    perma->setPermaUnLockPW("77");
    RfidRead permaUnlocked(perma, nullptr);

    struct Case { std::string got, want; };
    const Case cases[] = {
        {twoFields.description(), "RFRTAG ,H,96,EPC\r\n96,DF1,H\r\n32,DF5,D\r\n"},
        {unnumbered.description(), "RFRTAG ,H,64,TID\r\n32,DF1,B\r\n32,DF2,B\r\n"},
        {keyed.description(), "RFRTAG ,UNLOCK9,H,128,8,USR,KEY1 00112233\r\n128,DF2,H\r\n"},
        {permaUnlocked.description(), "RFRTAG ,PERMAUNLOCK77,H,16,EPC\r\n"},
        {RfidRead().description(), "RFRTAG ,\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    EXPECT_EQ(RfidReadBitField().fieldTag(), "DF1");
    EXPECT_EQ(RfidReadBitField(8, 1, 7).fieldTag(), "DF7");
}

TEST(VornRfidTest, Verification) {
    Verify custom;
    custom.setFieldTag("DF2");
    custom.setReportFormat(4);
    custom.setHeader("H:");
    custom.setTrailer("T");
    Verify tagged;
    tagged.setFieldTag("DF3");
    tagged.setReportFormat(1);
    Verify none;
    none.setReportFormat(0);

    // An untouched Verify leaves the format slot empty, whereas a format set to 0 is refused
    // below. The default trailer is written as the four characters backslash, r, backslash, n, not
    // as a real line break.
    EXPECT_EQ(Verify().description(), "VERIFY ,DF1,,\": \",\"\\r\\n\"\r\n\r\n");
    EXPECT_EQ(custom.description(), "VERIFY ,DF2,H,\"H:\",\"T\"\r\n\r\n");
    // With no header set, one is made from the tag that was set, here "DF3: ". If no tag was set
    // either, the header is just ": ".
    EXPECT_EQ(tagged.description(), "VERIFY ,DF3,B,\"DF3: \",\"\\r\\n\"\r\n\r\n");
    EXPECT_EQ(thrown([&] { (void)none.description(); }),
              "InvalidFormatException: A valid RFID data format needs to be selected.");
}

TEST(VornRfidTest, ModelTagWrite) {
    Rfid_Write epc(RfidMemBlockEnum::EPC, "0123ABCD");
    epc.setOffsetFromStart(32);
    Rfid_Write empty;
    Rfid_Write locked(RfidMemBlockEnum::USER, "AB");
    locked.setPasswordType(RfidPasswordTypeEnum::LOCK);
    locked.setPassword("ABCDEF01");
    locked.setOffsetFromStart(-1);

    // The offset is written in hexadecimal and the bit count in decimal, at four bits per data
    // character: offset 32 becomes 20, and the eight characters of 0123ABCD make 32 bits. An
    // offset of -1 shows as its 32-bit pattern, FFFFFFFF.
    EXPECT_EQ(epc.description(), "RFID WRITE 0,H,20,32,EPC,\"0123ABCD\"\r\n");
    EXPECT_EQ(empty.description(), "RFID WRITE 0,H,0,0,EPC\r\n");
    EXPECT_EQ(locked.description(), "RFID WRITE ABCDEF01,H,FFFFFFFF,8,USR,\"AB\"\r\n");

    Rfid_Write badType(RfidMemBlockEnum::EPC, "AB");
    badType.setPasswordType(RfidPasswordTypeEnum::PERMA_LOCK);
    EXPECT_EQ(thrown([&] { (void)badType.description(); }), "InvalidArgument: Invalid Password Type");
    Rfid_Write badBank(0, "AB");
    EXPECT_EQ(thrown([&] { (void)badBank.description(); }),
              "ArgumentException: A valid RFID memory bank needs to be selected.");
}

TEST(VornRfidTest, FormBuilders) {
    VornForm form("R");
    auto writeProps = std::make_shared<RfidWriteProperties>();
    writeProps->setBitCountTotal(16);
    form.rfidWriteWithProps(writeProps, std::make_shared<RfidWriteBitField>(16, 4, "ABCD"));
    form.rfidWriteWithMemBank(3, 1, 8, "1");
    // This call adds two objects, the read and then the verify, which brings the total to four.
    // The verify takes its tag DF3 and its format H from the read field.
    form.rfidVerifyWithProps(std::make_shared<RfidReadProperties>(32, 1), std::make_shared<RfidReadBitField>(32, 4, 3));
    ASSERT_EQ(form.vornObjects().size(), 4u);
    EXPECT_NE(std::dynamic_pointer_cast<RfidRead>(form.vornObjects()[2]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<Verify>(form.vornObjects()[3]), nullptr);
    EXPECT_NE(form.getAsString().find("FV = 12\r\n"
                                      "RFWTAG ,H,16,EPC\r\n16,H,\"ABCD\"\r\n"
                                      "RFWTAG ,H,8,USR\r\n8,B,\"1\"\r\n"
                                      "RFRTAG ,H,32,EPC\r\n32,DF3,H\r\n"
                                      "VERIFY ,DF3,H,\"DF3: \",\"\\r\\n\"\r\n\r\n"
                                      "PRINT 1\r\n"),
              std::string::npos);
}

TEST(VornRfidTest, SecretsAreWrittenButNeverLoggedAndFramingIsRefused) {
    test::LogCapture log;
    auto props = std::make_shared<RfidReadProperties>(32, 1);
    props->setUnlockPW("S3CRET");
    props->setAesKey("K3Y");
    const std::string text = RfidRead(props, std::make_shared<RfidReadBitField>(32, 4, 1)).description();
    EXPECT_NE(text.find("UNLOCKS3CRET"), std::string::npos);
    EXPECT_FALSE(log.mentions("S3CRET"));
    EXPECT_FALSE(log.mentions("K3Y"));

    auto field = [](const char* name) {
        return "InvalidArgument: Invalid [" + std::string(name) +
               "] data: CR, LF or the parameter delimiter cannot stand in this field.";
    };
    auto framed = [](const char* name) {
        return "InvalidArgument: Invalid [" + std::string(name) +
               "] data: a framing quote, CR or LF cannot stand inside framed data.";
    };
    struct Case { std::string got, want; };
    // The setup runs outside thrown(), so the refusal has to come from building or writing the
    // command, not from the setter.
    auto write = [](auto setup) {
        auto p = std::make_shared<RfidWriteProperties>();
        setup(*p);
        return thrown([&] { (void)RfidWrite(p, std::make_shared<RfidWriteBitField>(8, 4, "A")).description(); });
    };
    auto read = [](auto setup) {
        auto p = std::make_shared<RfidReadProperties>(8, 1);
        setup(*p);
        return thrown([&] { (void)RfidRead(p, std::make_shared<RfidReadBitField>(8, 4, 1)).description(); });
    };
    auto verify = [](auto setup) {
        Verify v;
        setup(v);
        return thrown([&] { (void)v.description(); });
    };
    Rfid_Write model(RfidMemBlockEnum::EPC, "AB");
    model.setPasswordType(RfidPasswordTypeEnum::LOCK);
    model.setPassword("12,34");
    // Fields written without quotes refuse the comma as well as CR and LF, since a comma would
    // start a new parameter. Quoted fields refuse the quote that would close them. A tag holding
    // both a comma and a quote gets the delimiter message, so that check wins.
    const Case cases[] = {
        {write([](RfidWriteProperties& p) { p.setLockPW("12\r\nCLS"); }), field("LockPW")},
        {write([](RfidWriteProperties& p) { p.setPermaLockPW("1,2"); }), field("PermaLockPW")},
        {write([](RfidWriteProperties& p) { p.setMask("FF\n"); }), field("Mask")},
        {read([](RfidReadProperties& p) { p.setUnlockPW("a\rb"); }), field("UnlockPW")},
        {read([](RfidReadProperties& p) { p.setPermaUnLockPW("a,b"); }), field("PermaUnLockPW")},
        {read([](RfidReadProperties& p) { p.setAesKey("00,11"); }), field("AesKey")},
        {verify([](Verify& v) { v.setFieldTag("DF1,\"x\""); }), field("FieldTag")},
        {verify([](Verify& v) { v.setFieldTag("DF\"1"); }),
         "InvalidArgument: Invalid [FieldTag] data: a framing quote cannot stand in this field."},
        {verify([](Verify& v) { v.setHeader("a\"b"); }), framed("Header")},
        {verify([](Verify& v) { v.setTrailer("\r\n"); }), framed("Trailer")},
        {thrown([] { (void)RfidWrite(1, 4, 8, "A\"\r\nPRINT 1").description(); }), framed("Data")},
        {thrown([&] { (void)model.description(); }), field("Password")},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    EXPECT_FALSE(log.mentions("12\r\nCLS"));
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace tarnkit
