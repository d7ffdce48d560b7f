#pragma once
// Kiv RFID commands: tag writes (RFWTAG), tag reads (RFRTAG) and reports of what was read
// (VERIFY), plus the writer of the model's RFID write object:
//
//   KivRfidWrite write(1, 4, 96, "0123456789ABCDEF01234567");  // EPC bank, hexadecimal
//   write.description();
//   // "RFWTAG;H;96;EPC\r\n96;H;*0123456789ABCDEF01234567*\r\n\r\nSTOP\r\n"
//
// Data formats: 1 "B", 2 "D", 3 "S", 4 "H"; memory banks 1..7 "EPC", "TID", "USR", "ACS", "KIL",
// "PC", "RSV". A format or bank of 0 raises NSInvalidArgumentException. Passwords, masks, keys
// and field tags go into the command text as given and nowhere else (nothing here writes to the
// log); one holding CR, LF or ";" is refused (KivFraming.h), without naming the value.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tarnkit/labelmaker/model/LabelObject.h"
#include "tarnkit/labelmaker/model/Rfid.h"

namespace tarnkit {

class KivRfidWriteProperties {
public:
    std::int32_t bitCountTotal() const { return bitCountTotal_; }
    void setBitCountTotal(std::int32_t v) { bitCountTotal_ = v; }
    // Written only when above 0.
    std::int32_t offsetFromStart() const { return offsetFromStart_; }
    void setOffsetFromStart(std::int32_t v) { offsetFromStart_ = v; }
    const std::string& lockPW() const { return lockPW_; }
    void setLockPW(std::string v) { lockPW_ = std::move(v); }
    // Used only when no lock password is set.
    const std::string& permaLockPW() const { return permaLockPW_; }
    void setPermaLockPW(std::string v) { permaLockPW_ = std::move(v); }
    // Data format of the password; written when not 0.
    long pwFormat() const { return pwFormat_; }
    void setPwFormat(long v) { pwFormat_ = v; }
    long memoryBlock() const { return memoryBlock_; }
    void setMemoryBlock(long v) { memoryBlock_ = v; }
    const std::string& mask() const { return mask_; }
    void setMask(std::string v) { mask_ = std::move(v); }

private:
    std::int32_t bitCountTotal_ = 0;
    std::int32_t offsetFromStart_ = -1;
    std::string lockPW_;
    std::string permaLockPW_;
    long pwFormat_ = 4;
    long memoryBlock_ = 1;
    std::string mask_;
};

class KivRfidWriteBitField {
public:
    KivRfidWriteBitField() = default;
    KivRfidWriteBitField(std::int32_t bitCount, long dataFormat, std::string data)
        : bitCount_(bitCount), dataFormat_(dataFormat), data_(std::move(data)) {}

    std::int32_t bitCount() const { return bitCount_; }
    void setBitCount(std::int32_t v) { bitCount_ = v; }
    long dataFormat() const { return dataFormat_; }
    void setDataFormat(long v) { dataFormat_ = v; }
    const std::string& data() const { return data_; }
    void setData(std::string v) { data_ = std::move(v); }

private:
    std::int32_t bitCount_ = 0;
    long dataFormat_ = 0;
    std::string data_;
};

class KivRfidWrite : public virtual ILabelObject {
public:
    // Default properties, no bit fields.
    KivRfidWrite();
    KivRfidWrite(long memBank, long dataFormat, std::int32_t bitCount, std::string data);
    KivRfidWrite(std::shared_ptr<KivRfidWriteProperties> writeProperties,
                 std::shared_ptr<KivRfidWriteBitField> firstBitField);

    void addBitField(std::shared_ptr<KivRfidWriteBitField> bitField) { bitFields_.push_back(std::move(bitField)); }
    // RFWTAG;[LOCK<pw>|PERMALOCK<pw>];[format];bits;[offset];bank;[mask], one line per bit field
    // (bits;format;framed data), an empty line, STOP. Without properties the first line is
    // "RFWTAG;". Absent bit fields are skipped.
    std::string description() const override;

    const std::shared_ptr<KivRfidWriteProperties>& props() const { return props_; }
    void setProps(std::shared_ptr<KivRfidWriteProperties> v) { props_ = std::move(v); }
    std::vector<std::shared_ptr<KivRfidWriteBitField>>& bitFields() { return bitFields_; }
    const std::vector<std::shared_ptr<KivRfidWriteBitField>>& bitFields() const { return bitFields_; }
    void setBitFields(std::vector<std::shared_ptr<KivRfidWriteBitField>> v) { bitFields_ = std::move(v); }

private:
    std::shared_ptr<KivRfidWriteProperties> props_;
    std::vector<std::shared_ptr<KivRfidWriteBitField>> bitFields_;
};

class KivRfidReadProperties {
public:
    KivRfidReadProperties() = default;
    KivRfidReadProperties(std::int32_t bitCountTotal, long memoryBlock)
        : bitCountTotal_(bitCountTotal), memoryBlock_(memoryBlock) {}

    std::int32_t bitCountTotal() const { return bitCountTotal_; }
    void setBitCountTotal(std::int32_t v) { bitCountTotal_ = v; }
    // Written only when above 0.
    std::int32_t offsetFromStart() const { return offsetFromStart_; }
    void setOffsetFromStart(std::int32_t v) { offsetFromStart_ = v; }
    const std::string& unlockPW() const { return unlockPW_; }
    void setUnlockPW(std::string v) { unlockPW_ = std::move(v); }
    // Used only when no unlock password is set.
    const std::string& permaUnLockPW() const { return permaUnLockPW_; }
    void setPermaUnLockPW(std::string v) { permaUnLockPW_ = std::move(v); }
    // Written only together with a password, and when not 0.
    long pwFormat() const { return pwFormat_; }
    void setPwFormat(long v) { pwFormat_ = v; }
    long memoryBlock() const { return memoryBlock_; }
    void setMemoryBlock(long v) { memoryBlock_ = v; }
    // Tag access key, written as "KEY1 <key>".
    const std::string& aesKey() const { return aesKey_; }
    void setAesKey(std::string v) { aesKey_ = std::move(v); }

private:
    std::int32_t bitCountTotal_ = 0;
    std::int32_t offsetFromStart_ = -1;
    std::string unlockPW_;
    std::string permaUnLockPW_;
    long pwFormat_ = 4;
    long memoryBlock_ = 1;
    std::string aesKey_;
};

class KivRfidReadBitField {
public:
    KivRfidReadBitField() = default;
    KivRfidReadBitField(std::int32_t bitCount, long dataFormat, std::int32_t fieldId)
        : bitCount_(bitCount), fieldId_(fieldId), dataFormat_(dataFormat) {}

    // "DF<fieldId>" when the id is above 0, else "DF1".
    std::string fieldTag() const;

    std::int32_t bitCount() const { return bitCount_; }
    void setBitCount(std::int32_t v) { bitCount_ = v; }
    std::int32_t fieldId() const { return fieldId_; }
    void setFieldId(std::int32_t v) { fieldId_ = v; }
    long dataFormat() const { return dataFormat_; }
    void setDataFormat(long v) { dataFormat_ = v; }

private:
    std::int32_t bitCount_ = 0;
    std::int32_t fieldId_ = -1;
    long dataFormat_ = 0;
};

class KivRfidRead : public virtual ILabelObject {
public:
    // No properties, no bit fields: the first line is "RFRTAG;".
    KivRfidRead() = default;
    KivRfidRead(long memBank, long dataFormat, std::int32_t bitCount, std::int32_t fieldId);
    KivRfidRead(std::shared_ptr<KivRfidReadProperties> readProperties,
                std::shared_ptr<KivRfidReadBitField> firstBitField);

    void addBitField(std::shared_ptr<KivRfidReadBitField> bitField) { bitFields_.push_back(std::move(bitField)); }
    // RFRTAG;[UNLOCK<pw>|PERMAUNLOCK<pw>;format];bits;[offset];bank;[KEY1 <key>], an empty line,
    // then per bit field bits;DF<n>;format where n is the field id, or the field's position
    // (1, 2, ...) when the id is below 1; then an empty line. Absent bit fields are skipped.
    std::string description() const override;

private:
    std::shared_ptr<KivRfidReadProperties> props_;
    std::vector<std::shared_ptr<KivRfidReadBitField>> bitFields_;
};

// VERIFY;<tag>;<format>;<header>;<trailer>. The header is "<tag>: " and the trailer the four
// characters \r\n unless set; each of the two texts is framed by a character absent from it
// (the asterisk unless the text holds one).
class KivVerify : public virtual ILabelObject {
public:
    KivVerify() = default;

    std::string description() const override;

    // "DF1" when empty.
    const std::string& fieldTag() const { return fieldTag_; }
    void setFieldTag(std::string v) { fieldTag_ = std::move(v); }
    long reportFormat() const { return reportFormat_; }
    void setReportFormat(long v) { reportFormat_ = v; }
    const std::string& header() const { return header_; }
    void setHeader(std::string v) { header_ = std::move(v); }
    const std::string& trailer() const { return trailer_; }
    void setTrailer(std::string v) { trailer_ = std::move(v); }

private:
    std::string fieldTag_;
    long reportFormat_ = 3;
    std::string header_;
    std::string trailer_;
};

// The model's RFID write as one RFWTAG command with hexadecimal data:
// RFWTAG;[<lock word><password>;H];bits;offset;bank, then bits;H;framed data when there is data,
// then STOP. bits is 4 x the number of characters of the data. The bank goes through
// KivTranslate: 0 and values above 7 raise "ArgumentException".
class KivRfid_Write : public ARfidWrite {
public:
    KivRfid_Write() = default;
    KivRfid_Write(unsigned long memBlock, std::string data) : ARfidWrite(memBlock, std::move(data)) {}

    std::string description() const override;
};

}  // namespace tarnkit
