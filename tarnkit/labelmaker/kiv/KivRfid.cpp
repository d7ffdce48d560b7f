/*
 * Turns RFID write, read and verify settings into command text through KivCmd. In the write and
 * read commands a first line carries access and memory settings, and further lines describe the
 * bit fields or data. Passwords, masks, keys and tags stand bare in a line, so checkKivField may
 * throw from description(), while data, header and trailer are framed. Text is rebuilt on each
 * call, so changes to shared properties or fields take effect the next time.
 */
#include "tarnkit/labelmaker/kiv/KivRfid.h"

#include "tarnkit/labelmaker/kiv/KIV.h"
#include "tarnkit/labelmaker/kiv/KivCmd.h"
#include "tarnkit/labelmaker/kiv/KivConstants.h"
#include "tarnkit/labelmaker/kiv/KivFraming.h"
#include "tarnkit/labelmaker/kiv/KivTranslate.h"
#include "tarnkit/support/Numbers.h"

namespace tarnkit {
namespace {

// Safe to build during static initialization, because the character array it copies is
// constant-initialized and so ready before it.
const std::string kCrLf = KIVLineTerminator;

// Characters (code points) of UTF-8 text: every byte that does not continue a sequence.
long characterCount(const std::string& text) {
    long n = 0;
    for (char c : text) {
        // Continuation bytes have the top bits 10. "é" is C3 A9 in UTF-8: C3 counts, A9 masks to
        // 80 and does not, giving one character.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

}  // namespace

KivRfidWrite::KivRfidWrite() : props_(std::make_shared<KivRfidWriteProperties>()) {}

// Delegating to the default constructor creates props_ before the body uses it. The bit count
// serves both as the total and as the size of the single field.
KivRfidWrite::KivRfidWrite(long memBank, long dataFormat, std::int32_t bitCount, std::string data) : KivRfidWrite() {
    props_->setMemoryBlock(memBank);
    props_->setBitCountTotal(bitCount);
    addBitField(std::make_shared<KivRfidWriteBitField>(bitCount, dataFormat, std::move(data)));
}

KivRfidWrite::KivRfidWrite(std::shared_ptr<KivRfidWriteProperties> writeProperties,
                           std::shared_ptr<KivRfidWriteBitField> firstBitField)
    : props_(std::move(writeProperties)) {
    addBitField(std::move(firstBitField));
}

std::string KivRfidWrite::description() const {
    // The closing word brings its own line break because the first line is given an empty suffix;
    // without it, a write with no fields would run STOP onto that line.
    KivCmd cmd(false, "RFWTAG", kCrLf + "STOP");
    auto& first = cmd.getNewParameterLineWithStartOfLine(";", "")->parameters();
    if (props_) {
        // A lock password takes precedence: when both are set, only LOCK is written.
        if (!props_->lockPW().empty()) {
            first.push_back("LOCK" + checkKivField("LockPW", props_->lockPW()));
        } else if (!props_->permaLockPW().empty()) {
            first.push_back("PERMALOCK" + checkKivField("PermaLockPW", props_->permaLockPW()));
        }
        if (props_->pwFormat() != 0) first.push_back(KIV::rfidFormatToString(props_->pwFormat()));
        first.push_back(formatInt(props_->bitCountTotal()));
        // Zero and negative offsets are omitted, so the parameter after the bit count is then the
        // memory block.
        if (props_->offsetFromStart() > 0) first.push_back(formatInt(props_->offsetFromStart()));
        first.push_back(KIV::rfidMemBlockToString(props_->memoryBlock()));
        if (!props_->mask().empty()) first.push_back(checkKivField("Mask", props_->mask()));
    }
    for (const auto& field : bitFields_) {
        // Absent fields are skipped, so they leave no empty line behind.
        if (!field) continue;
        cmd.getNewParameterLineWithStartOfLine(kCrLf, kCrLf)->parameters() = {
            formatInt(field->bitCount()), KIV::rfidFormatToString(field->dataFormat()), kivFramed(field->data())};
    }
    return cmd.description();
}

KivRfidRead::KivRfidRead(long memBank, long dataFormat, std::int32_t bitCount, std::int32_t fieldId)
    : props_(std::make_shared<KivRfidReadProperties>(bitCount, memBank)) {
    addBitField(std::make_shared<KivRfidReadBitField>(bitCount, dataFormat, fieldId));
}

KivRfidRead::KivRfidRead(std::shared_ptr<KivRfidReadProperties> readProperties,
                         std::shared_ptr<KivRfidReadBitField> firstBitField)
    : props_(std::move(readProperties)) {
    addBitField(std::move(firstBitField));
}

// A field does not know its place in the read, so an id below 1 falls back to "DF1";
// KivRfidRead::description numbers such fields by position instead.
std::string KivRfidReadBitField::fieldTag() const { return "DF" + formatInt(fieldId_ > 0 ? fieldId_ : 1); }

std::string KivRfidRead::description() const {
    KivCmd cmd(false, "RFRTAG", kCrLf);
    auto& first = cmd.getNewParameterLineWithStartOfLine(";", kCrLf)->parameters();
    if (props_) {
        // The unlock password wins over the permanent one, and the password format is written only
        // when one of them is present.
        if (!props_->unlockPW().empty() || !props_->permaUnLockPW().empty()) {
            first.push_back(!props_->unlockPW().empty()
                                ? "UNLOCK" + checkKivField("UnlockPW", props_->unlockPW())
                                : "PERMAUNLOCK" + checkKivField("PermaUnLockPW", props_->permaUnLockPW()));
            if (props_->pwFormat() != 0) first.push_back(KIV::rfidFormatToString(props_->pwFormat()));
        }
        first.push_back(formatInt(props_->bitCountTotal()));
        if (props_->offsetFromStart() > 0) first.push_back(formatInt(props_->offsetFromStart()));
        first.push_back(KIV::rfidMemBlockToString(props_->memoryBlock()));
        if (!props_->aesKey().empty()) first.push_back("KEY1 " + checkKivField("AesKey", props_->aesKey()));
    }
    long position = 0;
    for (const auto& field : bitFields_) {
        if (!field) continue;
        ++position;
        // Position counts the fields that are present, including those with their own id. Ids 0,
        // 5, 0 therefore give DF1, DF5, DF3.
        const std::string tag = field->fieldId() < 1 ? "DF" + formatInt(position) : field->fieldTag();
        cmd.getNewParameterLineWithStartOfLine(kCrLf, "")->parameters() = {
            formatInt(field->bitCount()), tag, KIV::rfidFormatToString(field->dataFormat())};
    }
    return cmd.description();
}

std::string KivVerify::description() const {
    KivCmd cmd(false, "VERIFY", "");
    const std::string header = header_.empty() ? fieldTag_ + ": " : header_;
    // The default trailer is the four visible characters \r\n, not a real line break, so the
    // VERIFY command stays on one line.
    const std::string trailer = trailer_.empty() ? "\\r\\n" : trailer_;
    cmd.getNewParameterLineWithStartOfLine(";", kCrLf)->parameters() = {
        fieldTag_.empty() ? "DF1" : checkKivField("FieldTag", fieldTag_), KIV::rfidFormatToString(reportFormat_), kivFramed(header),
        kivFramed(trailer)};
    return cmd.description();
}

std::string KivRfid_Write::description() const {
    KivCmd cmd(false, "RFWTAG", kCrLf + "STOP");
    // Counts four bits for each character of the data, matching the "H" format written below:
    // "E200" gives 16.
    const std::string bits = formatInt(4 * characterCount(data()));
    auto& first = cmd.getNewParameterLineWithStartOfLine(";", "")->parameters();
    // A lock needs both a type and a password; with either missing, the lock and its format are
    // left out together.
    if (passwordType() != 0 && !password().empty()) {
        first.push_back(KivTranslate::rfidLockTypeWithEnum(passwordType()) + checkKivField("Password", password()));
        first.push_back("H");
    }
    first.push_back(bits);
    // Unlike KivRfidWrite, the offset is written even when it is 0.
    first.push_back(formatInt(offsetFromStart()));
    first.push_back(KivTranslate::rfidMemBlockWithEnum(memory()));
    // Empty data gives a bit count of 0 and no data line. With "E200", offset 0 and no lock, the
    // data line is "16;H;" plus the framed data, followed by STOP on its own line.
    if (!data().empty()) {
        cmd.getNewParameterLineWithStartOfLine(kCrLf, "")->parameters() = {bits, "H", kivFramed(data())};
    }
    return cmd.description();
}

}  // namespace tarnkit
