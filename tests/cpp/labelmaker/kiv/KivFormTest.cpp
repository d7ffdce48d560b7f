/*
 * Checks whole forms: the CREATE line, the rendered objects in the order they were added, and the
 * closing END, EXECUTE, NORMAL and optional DELETE FORM lines. KivLabel wraps a KivForm and puts a
 * scale in as its first object, while a bare KivForm starts empty. Objects are held by shared
 * pointer and rendered when the description is asked for, so later changes show and bad values
 * raise at that point, not when the object is added. The last test checks that unframed fields
 * refuse characters that would break the line structure.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KivTestSupport.h"
#include "tarnkit/labelmaker/kiv/KivForm.h"
#include "tarnkit/labelmaker/kiv/KivShapes.h"
#include "tarnkit/labelmaker/kiv/KivText.h"
#include "tarnkit/labelmaker/model/Rfid.h"

namespace tarnkit {
namespace {

using test::raised;

// Holds the name L1, so it fits labels of that name which still delete their form after use. It
// starts with a line break of its own, which shows as a blank line after the last object.
const std::string kTail = "\r\nEND\r\n~EXECUTE;L1\r\n~NORMAL\r\n~DELETE FORM;L1\r\n";

TEST(KivFormTest, EmptyLabel) {
    KivLabel label("L1");
    EXPECT_EQ(label.description(), "~CREATE;L1;X\r\nSCALE;DOT;300;300\r\n" + kTail);
    EXPECT_EQ(label.name(), "L1");
    ASSERT_EQ(label.form()->kivObjects().size(), 1u);
    EXPECT_EQ(label.form()->kivObjects()[0], label.scale());

    // Turning deletion off drops the DELETE FORM line. An empty name is accepted and leaves its
    // delimiter in place.
    label.form()->setDeleteAfterUse(false);
    label.setName("");
    EXPECT_EQ(label.description(), "~CREATE;;X\r\nSCALE;DOT;300;300\r\n\r\nEND\r\n~EXECUTE;\r\n~NORMAL\r\n");
}

TEST(KivFormTest, LabelReadsDefaultsOnce) {
    test::DefaultsGuard guard;
    test::DefaultsGuard::useDpi(203.9f);
    KivLabel label("L1");
    // The scale took its resolution when the label was made, so this change must not show. The
    // 203.9 was cut to 203, not rounded.
    test::DefaultsGuard::useDpi(600.0f);
    EXPECT_EQ(label.description(), "~CREATE;L1;X\r\nSCALE;DOT;203;203\r\n" + kTail);

    // The label's scale is the form's first object; replacing it leaves the form alone.
    label.scale()->setUnits(1);
    label.scale()->setHorzResolution(200);
    label.scale()->setVertResolution(300);
    // The text carries the vertical resolution before the horizontal one, the reverse of the
    // constructor's order, so 200 across and 300 down appears as 300;200.
    EXPECT_EQ(label.description(), "~CREATE;L1;X\r\nSCALE;CHAR;300;200\r\n" + kTail);
    label.setScale(std::make_shared<KivScale>());
    EXPECT_EQ(label.description(), "~CREATE;L1;X\r\nSCALE;CHAR;300;200\r\n" + kTail);
}

TEST(KivFormTest, ObjectsAreRenderedAnew) {
    KivLabel label("L1");
    auto line = std::make_shared<KivLine>(3, 10, 20, 10, 200);
    label.addObject(line);
    // Raw content gets a line break before and after it, hence the blank line in front of PAPER.
    label.addRawContent("PAPER;LENGTH 100");
    EXPECT_EQ(label.description(), "~CREATE;L1;X\r\nSCALE;DOT;300;300\r\nHORZ\r\n3;10;20;200\r\nSTOP\r\n"
                                   "\r\nPAPER;LENGTH 100\r\n" + kTail);
    // Moving the end to row 300, column 20 makes both columns equal, so the same object changes
    // from HORZ to VERT on the next rendering.
    line->setER(300);
    line->setEC(20);
    EXPECT_EQ(label.description(), "~CREATE;L1;X\r\nSCALE;DOT;300;300\r\nVERT\r\n3;20;10;300\r\nSTOP\r\n"
                                   "\r\nPAPER;LENGTH 100\r\n" + kTail);
}

TEST(KivFormTest, Builders) {
    KivForm form("F");
    form.scaleWithUnits(0, 203, 203);
    form.boxWithLineThickness(2, 10, 10, 100, 200);
    form.lineWithLineThickness(1, 5, 5, 5, 50);
    form.textWithStartRow(30, 40, 2, 2, "Hello");
    form.barcode1DWithType(5, 60, 70, "123456789012");
    KivBarcode1DProperties setup1D;
    setup1D.setType(1);
    setup1D.setHeight(3.0f);
    form.barcode1DWithSetup(setup1D, 80, 90, "ABC");
    form.barcode2DWithType(2, 100, 110, "QR");
    KivBarcode2DProperties setup2D;
    setup2D.setType(4);
    setup2D.setRotation(2);
    form.barcode2DWithSetup(setup2D, 120, 130, "AZ");
    form.rfidWriteWithProps(std::make_shared<KivRfidWriteProperties>(), std::make_shared<KivRfidWriteBitField>(32, 4, "CAFE"));
    form.rfidWriteWithMemBank(2, 4, 16, "BEEF");
    // This one call adds two objects, a read and a matching VERIFY, so thirteen calls leave
    // fourteen objects. The bit field's tag number 2 appears as DF2 in both, and its format 4 as
    // H.
    form.rfidVerifyWithProps(std::make_shared<KivRfidReadProperties>(32, 1),
                             std::make_shared<KivRfidReadBitField>(32, 4, 2));
    form.rawContent("X");
    // A plain string is written exactly as given, without the line breaks that rawContent puts
    // around its text.
    form.addKivObject(std::string("RAW"));
    ASSERT_EQ(form.kivObjects().size(), 14u);
    EXPECT_EQ(form.getAsString(),
              "~CREATE;F;X\r\n"
              "SCALE;DOT;203;203\r\n"
              "BOX\r\n2;10;10;100;200\r\nSTOP\r\n"
              "HORZ\r\n1;5;5;50\r\nSTOP\r\n"
              "ALPHA\r\n30;40;2;2;*Hello*\r\nSTOP\r\n"
              "BARCODE\r\nEAN13;60;70\r\n*123456789012*\r\nSTOP\r\n"
              "BARCODE\r\nC3/9;H3;80;90\r\n*ABC*\r\nSTOP\r\n"
              "BARCODE\r\nQRCODE;100;110\r\n*QR*\r\nSTOP\r\n"
              "BARCODE\r\nAZTEC;CCW;120;130\r\n*AZ*\r\nSTOP\r\n"
              "RFWTAG;H;0;EPC\r\n32;H;*CAFE*\r\n\r\nSTOP\r\n"
              "RFWTAG;H;16;TID\r\n16;H;*BEEF*\r\n\r\nSTOP\r\n"
              "RFRTAG;32;EPC\r\n\r\n32;DF2;H\r\n\r\n"
              "VERIFY;DF2;H;*DF2: *;*\\r\\n*\r\n"
              "\r\nX\r\n"
              "RAW"
              "\r\nEND\r\n~EXECUTE;F\r\n~NORMAL\r\n~DELETE FORM;F\r\n");
}

TEST(KivFormTest, ScaleText) {
    EXPECT_EQ(KivScale().description(), "SCALE;DOT;300;300\r\n");
    EXPECT_EQ(KivScale(1, 200, 300).description(), "SCALE;CHAR;300;200\r\n");
    // A negative resolution is passed through as it stands; the scale applies no minimum.
    EXPECT_EQ(KivScale(0, -1, 600).description(), "SCALE;DOT;-1;600\r\n");
}

TEST(KivFormTest, ObjectFailuresReachTheCaller) {
    KivLabel label("L1");
    // Bank 0 is accepted by the constructor and by addObject. The refusal comes from rendering and
    // passes through the label unchanged, and once the bank is set, the same label renders.
    auto write = std::make_shared<KivRfidWrite>(0, 4, 8, "00");
    label.addObject(write);
    EXPECT_EQ(raised([&] { label.description(); }),
              "NSInvalidArgumentException|A valid RFID memory bank needs to be selected.");
    write->props()->setMemoryBlock(1);
    EXPECT_NE(label.description().find("RFWTAG;H;8;EPC"), std::string::npos);
}

TEST(KivFormTest, ModelObjectsInALabel) {
    test::DefaultsGuard guard;
    KivLabel label("SHIP");
    // TextItem takes x before y, but the command writes row before column and height before width:
    // 20, 10, 10, 12 becomes 10;20;12;10. The asterisk in the text moves the frame on to the
    // double quote.
    auto text = std::make_shared<_KivText>(std::make_shared<TextItem>(20.0f, 10.0f, 10.0f, 12.0f, "To: A*B"));
    label.addObject(text);
    label.addObject(std::make_shared<_KivBox>(0.0f, 0.0f, 600.0f, 400.0f, 3.0f));
    EXPECT_EQ(label.description(),
              "~CREATE;SHIP;X\r\nSCALE;DOT;300;300\r\n"
              "FONT;NAME 93779.sf\r\nALPHA\r\nPOINT;10;20;12;10;\"To: A*B\"\r\nSTOP\r\n"
              "BOX\r\n3;0;0;400;600\r\nSTOP\r\n"
              "\r\nEND\r\n~EXECUTE;SHIP\r\n~NORMAL\r\n~DELETE FORM;SHIP\r\n");
}

// Absent entries of the lists contribute nothing.
TEST(KivFormTest, AbsentEntriesAreSkipped) {
    KivForm form("N");
    // A null object must not fail the rendering. The text and barcode below start from a null item
    // and the write from a null bit field, and what is added later still renders.
    form.addKivObject(std::shared_ptr<ILabelObject>());
    auto text = std::make_shared<_KivText>(std::shared_ptr<ITextItem>());
    text->text().push_back(std::make_shared<TextItem>(1.0f, 2.0f, "t"));
    form.addKivObject(text);
    auto barcode = std::make_shared<KivBarcode_1D>(std::shared_ptr<IBarcodeItem>());
    // A barcode type alone writes nothing: without an item there is no BARCODE block in the
    // expected text.
    barcode->setBarcodeType(2);
    form.addKivObject(barcode);
    auto write = std::make_shared<KivRfidWrite>(std::make_shared<KivRfidWriteProperties>(), nullptr);
    write->addBitField(std::make_shared<KivRfidWriteBitField>(8, 4, "AB"));
    form.addKivObject(write);
    EXPECT_EQ(form.description(),
              "~CREATE;N;X\r\nFONT;NAME 93779.sf\r\nALPHA\r\n2;1;0;0;*t*\r\nSTOP\r\n"
              "RFWTAG;H;0;EPC\r\n8;H;*AB*\r\n\r\nSTOP\r\n"
              "\r\nEND\r\n~EXECUTE;N\r\n~NORMAL\r\n~DELETE FORM;N\r\n");
}

// Unframed fields cannot end their line or add parameters; the refusal names the field only.
TEST(KivFormTest, UnframedFieldsRefuseLineBreaksAndDelimiters) {
    // The three values cover a full line break, a lone LF and a lone delimiter, since each of them
    // must be refused on its own.
    const std::vector<std::string> hostile = {"S3CR\r\n~DELETE FORM;X", "S3CR\nX", "S3CR;X"};
    for (const std::string& value : hostile) {
        KivForm form(value);
        KivFont font(value);
        KivBarcode1D bc(1, 0, 0, "A");
        bc.setMagnification(value);
        auto writeProps = std::make_shared<KivRfidWriteProperties>();
        auto readProps = std::make_shared<KivRfidReadProperties>();
        KivVerify verify;
        verify.setFieldTag(value);
        KivRfid_Write model(1, "00");
        model.setPasswordType(1);
        model.setPassword(value);
        // The command is built anew on each call from the shared properties, so the setters
        // further down take effect without changing these lambdas.
        const auto write = [&] { KivRfidWrite(writeProps, nullptr).description(); };
        const auto read = [&] { KivRfidRead(readProps, nullptr).description(); };

        std::vector<std::pair<std::string, std::string>> cases = {
            {raised([&] { form.description(); }), "Name"},
            {raised([&] { font.description(); }), "FontName"},
            {raised([&] { bc.description(); }), "Magnification"},
            {raised([&] { verify.description(); }), "FieldTag"},
            {raised([&] { model.description(); }), "Password"},
        };
        // The order of the setters matters. Once LockPW is set as well, the refusal names it
        // instead of PermaLockPW, because it takes precedence. Both must be emptied before the
        // mask, or the password would be refused first.
        writeProps->setPermaLockPW(value);
        cases.emplace_back(raised(write), "PermaLockPW");
        writeProps->setLockPW(value);
        cases.emplace_back(raised(write), "LockPW");
        writeProps->setLockPW("");
        writeProps->setPermaLockPW("");
        writeProps->setMask(value);
        cases.emplace_back(raised(write), "Mask");
        // The same pattern for reading: UnlockPW takes precedence over PermaUnLockPW, and both are
        // emptied before the key is tested.
        readProps->setPermaUnLockPW(value);
        cases.emplace_back(raised(read), "PermaUnLockPW");
        readProps->setUnlockPW(value);
        cases.emplace_back(raised(read), "UnlockPW");
        readProps->setUnlockPW("");
        readProps->setPermaUnLockPW("");
        readProps->setAesKey(value);
        cases.emplace_back(raised(read), "AesKey");
        // Comparing the complete message also proves that the refused value is not repeated in it.
        for (const auto& [got, field] : cases) {
            EXPECT_EQ(got, "InvalidArgument|Invalid [" + field +
                               "] data: CR, LF or the parameter delimiter cannot stand in this field.");
        }
    }
    // Framed data may hold them.
    EXPECT_EQ(KivAlphanumeric(1, 2, 3, 4, "a;b\r\nc").description(), "ALPHA\r\n1;2;3;4;*a;b\r\nc*\r\nSTOP\r\n");
}

}  // namespace
}  // namespace tarnkit
