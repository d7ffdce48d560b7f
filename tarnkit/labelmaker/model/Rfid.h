#pragma once
// RFID tag writes of the language-neutral model, and byte/hexadecimal helpers for tag data.

#include <cstdint>
#include <optional>
#include <string>

#include "tarnkit/labelmaker/model/LabelObject.h"
#include "tarnkit/support/Bytes.h"

namespace tarnkit {

class IRadioTagBankSelect {
public:
    virtual ~IRadioTagBankSelect() = default;
    virtual unsigned long memory() const = 0;
    virtual void setMemory(unsigned long memory) = 0;
};

class IRadioTagBitField {
public:
    virtual ~IRadioTagBitField() = default;
    virtual std::int32_t offsetFromStart() const = 0;
    virtual void setOffsetFromStart(std::int32_t offset) = 0;
    virtual std::string data() const = 0;
    virtual void setData(std::string data) = 0;
};

class IRadioTagPassword {
public:
    virtual ~IRadioTagPassword() = default;
    virtual unsigned long passwordType() const = 0;
    virtual void setPasswordType(unsigned long passwordType) = 0;
    virtual std::string password() const = 0;
    virtual void setPassword(std::string password) = 0;
};

class ARfidWrite : public virtual IRadioTagBankSelect, public virtual IRadioTagBitField,
                   public virtual IRadioTagPassword, public virtual ILabelObject {
public:
    // EPC bank, offset 0, no password, empty data.
    ARfidWrite() = default;
    ARfidWrite(unsigned long memBlock, std::string data) : memory_(memBlock), data_(std::move(data)) {}

    // Abstract: the language writers supply it.
    std::string description() const override;

    std::int32_t offsetFromStart() const override { return offsetFromStart_; }
    void setOffsetFromStart(std::int32_t offset) override { offsetFromStart_ = offset; }
    unsigned long memory() const override { return memory_; }
    void setMemory(unsigned long memory) override { memory_ = memory; }
    std::string password() const override { return password_; }
    void setPassword(std::string password) override { password_ = std::move(password); }
    unsigned long passwordType() const override { return passwordType_; }
    void setPasswordType(unsigned long passwordType) override { passwordType_ = passwordType; }
    std::string data() const override { return data_; }
    void setData(std::string data) override { data_ = std::move(data); }

private:
    std::int32_t offsetFromStart_ = 0;
    unsigned long memory_ = 1;
    std::string password_;
    unsigned long passwordType_ = 0;
    std::string data_;
};

// Big-endian conversions and uppercase hexadecimal texts.
class RfidConvert {
public:
    RfidConvert() = delete;

    // From the first four (two) bytes, most significant first; missing bytes read as 0.
    static std::uint32_t toUInt(const Bytes& bytes);
    static std::uint16_t toUShort(const Bytes& bytes);
    static Bytes toBytesFromUInt(std::uint32_t value);
    static Bytes toBytesFromUShort(std::uint16_t value);
    // Two uppercase digits per byte; no bytes give "".
    static std::string toHexFromBytes(const std::optional<Bytes>& bytes);
    static std::string toHexFromUInt(std::uint32_t value);
    static std::string toHexFromUShort(std::uint16_t value);
    // "" for a text that is not pure ASCII.
    static std::string toHexFromASCIIString(const std::string& text);
};

}  // namespace tarnkit
