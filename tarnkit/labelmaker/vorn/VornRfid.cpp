/*
 * Renders RFID write, read and verify requests as Vorn command text. Each description() builds a
 * fresh VornCmd, replaces its parameter lines, pushes parameters in the order they are to appear
 * and returns the finished string. RfidWrite and RfidRead share the RfidCommand helper: settings
 * go on the first line and each non-null bit field adds a line of its own. Caller strings pass
 * through the VornFraming checks on the way in, so a refused value throws before any text is
 * returned.
 */
#include "tarnkit/labelmaker/vorn/VornRfid.h"

#include <cstdio>

#include "tarnkit/labelmaker/model/Enumerations.h"
#include "tarnkit/labelmaker/vorn/Translate.h"
#include "tarnkit/labelmaker/vorn/VORN.h"
#include "tarnkit/labelmaker/vorn/VornCmd.h"
#include "tarnkit/labelmaker/vorn/VornConstants.h"
#include "tarnkit/labelmaker/vorn/VornFraming.h"
#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Numbers.h"

namespace tarnkit {

namespace {

constexpr long kHexFormat = 4;
constexpr int kBitsPerHexDigit = 4;

// A command whose first line starts with ","; further lines are added by the caller.
struct RfidCommand {
    // Clears the list of lines first, so that the one opened with "," comes first and carries the
    // settings; newLine() adds the field lines after it in call order.
    explicit RfidCommand(const char* word) : cmd(false, word, "") {
        cmd.clearParameterLines();
        first = cmd.getNewParameterLineWithStartOfLine(",", "");
    }
    std::vector<std::string>& newLine() {
        return cmd.getNewParameterLineWithStartOfLine(VORNLineTerminator, "")->parameters();
    }

    VornCmd cmd;
    std::shared_ptr<VornParamLine> first;
};

// Characters as the platform counts them (UTF-16 units).
std::size_t characterCount(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        // Continuation bytes (10xxxxxx) are skipped and each UTF-8 lead byte counts 1, or 2 for a
        // four-byte sequence, which needs a surrogate pair in UTF-16. So "E2" gives 2, a two-byte
        // letter 1 and a four-byte emoji 2.
        if ((c & 0xC0) != 0x80) count += (c >= 0xF0) ? 2 : 1;
    }
    return count;
}

// A negative value prints as its 32-bit two's complement: 26 gives 1A, -1 gives FFFFFFFF. Eight
// digits and the terminator fit in buf.
std::string upperHex(std::int32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned int>(value));
    return buf;
}

}  // namespace

std::string RfidReadBitField::fieldTag() const { return "DF" + formatInt(fieldId_ > 0 ? fieldId_ : 1); }

RfidWrite::RfidWrite(long memBank, long dataFormat, std::int32_t bitCount, std::string data)
    : props_(std::make_shared<RfidWriteProperties>()) {
    // The total starts as the bit count of the one field; addBitField does not raise it, so a
    // caller adding fields must set it through props().
    props_->setBitCountTotal(bitCount);
    props_->setMemoryBlock(memBank);
    addBitField(std::make_shared<RfidWriteBitField>(bitCount, dataFormat, std::move(data)));
}

RfidWrite::RfidWrite(std::shared_ptr<RfidWriteProperties> writeProperties,
                     std::shared_ptr<RfidWriteBitField> firstBitField)
    : props_(std::move(writeProperties)) {
    addBitField(std::move(firstBitField));
}

void RfidWrite::addBitField(std::shared_ptr<RfidWriteBitField> bitField) {
    if (bitField) bitFields_.push_back(std::move(bitField));
}

std::string RfidWrite::description() const {
    RfidCommand c("RFWTAG");
    if (props_) {
        auto& p = c.first->parameters();
        if (!props_->lockPW().empty()) {
            p.push_back("LOCK" + checkVornField("LockPW", props_->lockPW()));
        } else if (!props_->permaLockPW().empty()) {
            p.push_back("PERMALOCK" + checkVornField("PermaLockPW", props_->permaLockPW()));
        }
        if (props_->pwFormat() != 0) p.push_back(VORN::rfidFormatForType(props_->pwFormat()));
        p.push_back(formatInt(props_->bitCountTotal()));
        if (props_->offsetFromStart() > 0) p.push_back(formatInt(props_->offsetFromStart()));
        p.push_back(VORN::rfidMemBlockToString(props_->memoryBlock()));
        if (!props_->mask().empty()) p.push_back(checkVornField("Mask", props_->mask()));
    }
    for (const auto& field : bitFields_) {
        // addBitField drops nulls, but setBitFields() and bitFields() can still put them in the
        // list.
        if (!field) continue;
        c.newLine() = {formatInt(field->bitCount()), VORN::rfidFormatForType(field->dataFormat()),
                       vornFramedData("Data", field->data())};
    }
    return c.cmd.description();
}

RfidRead::RfidRead(long memBank, long dataFormat, std::int32_t bitCount, std::int32_t fieldId)
    : props_(std::make_shared<RfidReadProperties>(bitCount, memBank)) {
    addBitField(std::make_shared<RfidReadBitField>(bitCount, dataFormat, fieldId));
}

RfidRead::RfidRead(std::shared_ptr<RfidReadProperties> readProperties, std::shared_ptr<RfidReadBitField> firstBitField)
    : props_(std::move(readProperties)) {
    addBitField(std::move(firstBitField));
}

void RfidRead::addBitField(std::shared_ptr<RfidReadBitField> bitField) {
    if (bitField) bitFields_.push_back(std::move(bitField));
}

std::string RfidRead::description() const {
    RfidCommand c("RFRTAG");
    if (props_) {
        auto& p = c.first->parameters();
        if (!props_->unlockPW().empty()) {
            p.push_back("UNLOCK" + checkVornField("UnlockPW", props_->unlockPW()));
        } else if (!props_->permaUnLockPW().empty()) {
            p.push_back("PERMAUNLOCK" + checkVornField("PermaUnLockPW", props_->permaUnLockPW()));
        }
        if (props_->pwFormat() != 0) p.push_back(VORN::rfidFormatForType(props_->pwFormat()));
        p.push_back(formatInt(props_->bitCountTotal()));
        if (props_->offsetFromStart() > 0) p.push_back(formatInt(props_->offsetFromStart()));
        p.push_back(VORN::rfidMemBlockToString(props_->memoryBlock()));
        if (!props_->aesKey().empty()) p.push_back("KEY1 " + checkVornField("AesKey", props_->aesKey()));
    }
    long index = 0;
    for (const auto& field : bitFields_) {
        if (!field) continue;
        ++index;
        // index counts each non-null field, including those with an id of their own, so ids -1, 5,
        // -1 give DF1, DF5, DF3. The test on fieldId matters because fieldTag() answers DF1 for
        // any field without a positive id.
        c.newLine() = {formatInt(field->bitCount()),
                       field->fieldId() < 1 ? "DF" + formatInt(index) : field->fieldTag(),
                       VORN::rfidFormatForType(field->dataFormat())};
    }
    return c.cmd.description();
}

std::string Verify::description() const {
    const char frame = VORNDataFrameChar;
    VornCmd cmd(false, "VERIFY", "");
    cmd.clearParameterLines();
    auto& p = cmd.getNewParameterLineWithStartOfLine(",", VORNLineTerminator)->parameters();
    p.push_back(fieldTag_.empty() ? "DF1" : checkVornField("FieldTag", fieldTag_));
    p.push_back(VORN::rfidFormatForType(reportFormat_));
    p.push_back(header_.empty() ? frame + checkVornFramedData("FieldTag", fieldTag_) + ": " + frame
                                : vornFramedData("Header", header_));
    // The default trailer is four printable characters, not a real CR and LF, which would break
    // the command line inside the frame. The std::string wrapper is needed because a char plus a
    // literal would be pointer arithmetic.
    p.push_back(trailer_.empty() ? frame + std::string("\\r\\n") + frame : vornFramedData("Trailer", trailer_));
    return cmd.description();
}

std::string Rfid_Write::description() const {
    VornCmd cmd(false, "RFID WRITE", std::string(VORNLineTerminator));
    cmd.clearParameterLines();
    auto& p = cmd.getNewParameterLineWithStartOfLine("", "")->parameters();
    switch (passwordType()) {
        case RfidPasswordTypeEnum::NONE: p.push_back("0"); break;
        case RfidPasswordTypeEnum::LOCK: p.push_back(checkVornField("Password", password())); break;
        default: throw Exception("InvalidArgument", "Invalid Password Type");
    }
    p.push_back(VORN::rfidFormatForType(kHexFormat));
    p.push_back(upperHex(offsetFromStart()));
    // Each hexadecimal digit stands for 4 bits, so 24 characters give 96. The count is decimal,
    // unlike the offset before it. Empty data gives 0 and leaves out the data parameter below.
    p.push_back(formatInt(static_cast<long long>(characterCount(data())) * kBitsPerHexDigit));
    p.push_back(Translate::rfidMemBlockWithEnum(memory()));
    if (!data().empty()) p.push_back(vornFramedData("Data", data()));
    return cmd.description();
}

}  // namespace tarnkit
