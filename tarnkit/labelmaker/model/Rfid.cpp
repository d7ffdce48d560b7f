/*
 * Converts tag data between integers, bytes and hexadecimal text, most significant byte first. The
 * integer and ASCII conversions to text go through bytes and then toHexFromBytes, so they all
 * produce the same digit format.
 */
#include "tarnkit/labelmaker/model/Rfid.h"

#include "tarnkit/support/Exception.h"

namespace tarnkit {

std::string ARfidWrite::description() const { throw UnrecognisedOperation("ARfidWrite", "description"); }

namespace {
// Missing bytes become zeros at the low end: 0x12 0x34 with a count of 4 gives 0x12340000, not
// 0x1234. Bytes past count are ignored.
std::uint32_t bigEndian(const Bytes& bytes, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = (value << 8) | (i < bytes.size() ? bytes[i] : 0u);
    return value;
}
}  // namespace

std::uint32_t RfidConvert::toUInt(const Bytes& bytes) { return bigEndian(bytes, 4); }

std::uint16_t RfidConvert::toUShort(const Bytes& bytes) { return static_cast<std::uint16_t>(bigEndian(bytes, 2)); }

Bytes RfidConvert::toBytesFromUInt(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

Bytes RfidConvert::toBytesFromUShort(std::uint16_t v) {
    return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

std::string RfidConvert::toHexFromBytes(const std::optional<Bytes>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    if (!bytes) return out;
    out.reserve(bytes->size() * 2);
    for (std::uint8_t b : *bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

// Keeps leading zeros, so the text is always eight digits: 10 gives "0000000A".
std::string RfidConvert::toHexFromUInt(std::uint32_t value) { return toHexFromBytes(toBytesFromUInt(value)); }

std::string RfidConvert::toHexFromUShort(std::uint16_t value) { return toHexFromBytes(toBytesFromUShort(value)); }

std::string RfidConvert::toHexFromASCIIString(const std::string& text) {
    // The unsigned type matters: as a signed char, a byte above 0x7F would be negative and pass
    // the test. An empty text also gives "", so that result alone doesn't prove non-ASCII input.
    for (unsigned char c : text) {
        if (c > 0x7F) return "";
    }
    return toHexFromBytes(Bytes(text.begin(), text.end()));
}

}  // namespace tarnkit
