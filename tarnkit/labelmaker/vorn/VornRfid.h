#pragma once
// Vorn RFID commands: RFWTAG (write tag memory), RFRTAG (read it), VERIFY (report a read field)
// and the model writer Rfid_Write (RFID WRITE of hexadecimal data).
//
// Passwords, masks and keys are written into the command text as given (that is their job) and
// never logged. They are unquoted single-line fields: one holding CR, LF or the parameter
// delimiter is refused (InvalidArgument naming the field, never the value). Framed data, headers
// and trailers holding the framing quote, CR or LF are refused the same way.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tarnkit/labelmaker/model/Rfid.h"

namespace tarnkit {

class RfidWriteProperties {
public:
    std::int32_t bitCountTotal() const { return bitCountTotal_; }
    void setBitCountTotal(std::int32_t v) { bitCountTotal_ = v; }
    // Written only when above 0.
    std::int32_t offsetFromStart() const { return offsetFromStart_; }
    void setOffsetFromStart(std::int32_t v) { offsetFromStart_ = v; }
    // "LOCK<pw>" when not empty.
    const std::string& lockPW() const { return lockPW_; }
    void setLockPW(std::string v) { lockPW_ = std::move(v); }
    // "PERMALOCK<pw>" when not empty and lockPW is empty.
    const std::string& permaLockPW() const { return permaLockPW_; }
    void setPermaLockPW(std::string v) { permaLockPW_ = std::move(v); }
    // Data format of the password; written when not 0.
    long pwFormat() const { return pwFormat_; }
    void setPwFormat(long v) { pwFormat_ = v; }
    long memoryBlock() const { return memoryBlock_; }
    void setMemoryBlock(long v) { memoryBlock_ = v; }
    // Written as it is when not empty.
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

class RfidReadProperties {
public:
    RfidReadProperties() = default;
    RfidReadProperties(std::int32_t bitCountTotal, long memoryBlock)
        : bitCountTotal_(bitCountTotal), memoryBlock_(memoryBlock) {}

    std::int32_t bitCountTotal() const { return bitCountTotal_; }
    void setBitCountTotal(std::int32_t v) { bitCountTotal_ = v; }
    // Written only when above 0.
    std::int32_t offsetFromStart() const { return offsetFromStart_; }
    void setOffsetFromStart(std::int32_t v) { offsetFromStart_ = v; }
    // "UNLOCK<pw>" when not empty.
    const std::string& unlockPW() const { return unlockPW_; }
    void setUnlockPW(std::string v) { unlockPW_ = std::move(v); }
    // "PERMAUNLOCK<pw>" when not empty and unlockPW is empty.
    const std::string& permaUnLockPW() const { return permaUnLockPW_; }
    void setPermaUnLockPW(std::string v) { permaUnLockPW_ = std::move(v); }
    long pwFormat() const { return pwFormat_; }
    void setPwFormat(long v) { pwFormat_ = v; }
    long memoryBlock() const { return memoryBlock_; }
    void setMemoryBlock(long v) { memoryBlock_ = v; }
    // "KEY1 <key>" when not empty.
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

class RfidWriteBitField {
public:
    RfidWriteBitField(std::int32_t bitCount, long dataFormat, std::string data)
        : bitCount_(bitCount), dataFormat_(dataFormat), data_(std::move(data)) {}

    std::int32_t bitCount() const { return bitCount_; }
    void setBitCount(std::int32_t v) { bitCount_ = v; }
    long dataFormat() const { return dataFormat_; }
    void setDataFormat(long v) { dataFormat_ = v; }
    const std::string& data() const { return data_; }
    void setData(std::string v) { data_ = std::move(v); }

private:
    std::int32_t bitCount_;
    long dataFormat_;
    std::string data_;
};

class RfidReadBitField {
public:
    RfidReadBitField() = default;
    RfidReadBitField(std::int32_t bitCount, long dataFormat, std::int32_t fieldId)
        : bitCount_(bitCount), fieldId_(fieldId), dataFormat_(dataFormat) {}

    // "DF<fieldId>" when fieldId is above 0, else "DF1".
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

// "RFWTAG ,[lock,][pwFormat,]bits[,offset],bank[,mask]" then one line per field:
// "\r\nbits,format,"data"", then "\r\n".
class RfidWrite : public ILabelObject {
public:
    // No settings, no fields.
    RfidWrite() = default;
    RfidWrite(long memBank, long dataFormat, std::int32_t bitCount, std::string data);
    // A null field is not added.
    RfidWrite(std::shared_ptr<RfidWriteProperties> writeProperties, std::shared_ptr<RfidWriteBitField> firstBitField);

    void addBitField(std::shared_ptr<RfidWriteBitField> bitField);
    std::string description() const override;

    const std::shared_ptr<RfidWriteProperties>& props() const { return props_; }
    void setProps(std::shared_ptr<RfidWriteProperties> v) { props_ = std::move(v); }
    std::vector<std::shared_ptr<RfidWriteBitField>>& bitFields() { return bitFields_; }
    void setBitFields(std::vector<std::shared_ptr<RfidWriteBitField>> v) { bitFields_ = std::move(v); }

private:
    std::shared_ptr<RfidWriteProperties> props_;
    std::vector<std::shared_ptr<RfidWriteBitField>> bitFields_;
};

// "RFRTAG ,[unlock,][pwFormat,]bits[,offset],bank[,KEY1 key]" then one line per field:
// "\r\nbits,DFn,format", then "\r\n".
class RfidRead : public ILabelObject {
public:
    RfidRead() = default;
    RfidRead(long memBank, long dataFormat, std::int32_t bitCount, std::int32_t fieldId);
    RfidRead(std::shared_ptr<RfidReadProperties> readProperties, std::shared_ptr<RfidReadBitField> firstBitField);

    void addBitField(std::shared_ptr<RfidReadBitField> bitField);
    std::string description() const override;

    const std::shared_ptr<RfidReadProperties>& props() const { return props_; }
    void setProps(std::shared_ptr<RfidReadProperties> v) { props_ = std::move(v); }
    std::vector<std::shared_ptr<RfidReadBitField>>& bitFields() { return bitFields_; }
    void setBitFields(std::vector<std::shared_ptr<RfidReadBitField>> v) { bitFields_ = std::move(v); }

private:
    std::shared_ptr<RfidReadProperties> props_;
    std::vector<std::shared_ptr<RfidReadBitField>> bitFields_;
};

// "VERIFY ,tag,format,"header","trailer"\r\n\r\n"; the header defaults to "<tag>: " and the
// trailer to the printer's own escape \r\n (four characters).
class Verify : public ILabelObject {
public:
    std::string description() const override;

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

// "RFID WRITE password,H,offset(hex),bits,bank[,"data"]": the data is hexadecimal, 4 bits per
// character. Password types other than none and lock throw InvalidArgument.
class Rfid_Write : public ARfidWrite {
public:
    using ARfidWrite::ARfidWrite;

    std::string description() const override;
};

}  // namespace tarnkit
