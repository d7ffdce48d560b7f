/*
 * Translates model enumeration values into the codes and words that the Vorn classes write. Each
 * method is a stateless lookup, and they differ in how they treat a value they do not know:
 * rotation, alignment, 1D type and lock type fall back to a default, while the QR code and memory
 * bank methods throw.
 */
#include "tarnkit/labelmaker/vorn/Translate.h"

#include "tarnkit/labelmaker/model/Enumerations.h"
#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Numbers.h"

namespace tarnkit {

namespace {
// The value as "%ld" writes it.
std::string asLong(unsigned long value) { return formatInt(static_cast<long>(value)); }

// Being marked noreturn, this lets the callers end on it without a return value.
[[noreturn]] void argumentError(const std::string& reason) { throw Exception("ArgumentException", reason); }
}  // namespace

long Translate::rotationWithEnum(long rotation) {
    return (rotation >= RotateEnum::CLOCKWISE && rotation <= RotateEnum::INVERTED) ? rotation : 0;
}

long Translate::alignmentWithEnum(long alignment) {
    return (alignment == AlignEnum::CENTER || alignment == AlignEnum::RIGHT) ? alignment : AlignEnum::LEFT;
}

// The results are the codes that VORN::barcodeType1DToString reads, so the two tables must change
// together. CODE93, for example, becomes 8 here and "93" there.
long Translate::barcodeType1DWithEnum(long type) {
    switch (type) {
        case BarcodeTypeEnum1D::CODE93: return 8;
        case BarcodeTypeEnum1D::CODE39: return 1;
        case BarcodeTypeEnum1D::CODE128: return 2;
        case BarcodeTypeEnum1D::EAN13: return 3;
        case BarcodeTypeEnum1D::EAN8: return 4;
        case BarcodeTypeEnum1D::UPCA: return 5;
        case BarcodeTypeEnum1D::I2OF5: return 6;
        case BarcodeTypeEnum1D::CODABAR: return 7;
        default: return 0;
    }
}

std::int32_t Translate::qrCodeModelWithEnum(unsigned long model) {
    if (model == QRCodeModelEnum::MODEL1) return 1;
    if (model == QRCodeModelEnum::MODEL2) return 2;
    argumentError("VORN QR Code mode " + asLong(model) + " not handled");
}

// The argument is unsigned, so one upper bound is enough: a negative number converted by the
// caller arrives as a huge value and throws.
std::int32_t Translate::qrCodeErrCorrectionWithEnum(unsigned long level) {
    if (level <= QRCodeErrorCorrectionEnum::CORRECTION30) return static_cast<std::int32_t>(level);
    argumentError("VORN QR Code Error Correction Level " + asLong(level) + " not handled");
}

char Translate::qrCodeEncodingWithEnum(unsigned long encoding) {
    switch (encoding) {
        case QRCodeManualEncodingEnum::NUMERIC: return 'N';
        case QRCodeManualEncodingEnum::ALPHA_NUMERIC: return 'A';
        case QRCodeManualEncodingEnum::BINARY: return 'B';
        case QRCodeManualEncodingEnum::KANJI: return 'K';
        default: argumentError("VORN QR Code Manual Encoding Type " + asLong(encoding) + " not handled");
    }
}

std::string Translate::rfidMemBlockWithEnum(unsigned long memBlock) {
    static const char* const words[] = {"EPC", "TID", "USR", "ACS", "KIL", "PC", "RSV"};
    // Tested before the lookup, because subtracting 1 from an unsigned 0 would wrap round to a
    // huge index.
    if (memBlock == RfidMemBlockEnum::INVALID_MEM_BLOCK) {
        argumentError("A valid RFID memory bank needs to be selected.");
    }
    if (memBlock > RfidMemBlockEnum::RESERVE) argumentError("VORN RFID memory bank " + asLong(memBlock) + " not handled");
    // Banks count from 1 and the table from 0, so bank 1 reads entry 0, "EPC". The order of the
    // words must follow the enumeration.
    return words[memBlock - 1];
}

// An unknown lock type does not throw, so a caller has to check for the empty string itself.
std::string Translate::rfidLockTypeWithEnum(unsigned long lockType) {
    switch (lockType) {
        case RfidPasswordTypeEnum::LOCK: return "LOCK";
        case RfidPasswordTypeEnum::PERMA_LOCK: return "PERMALOCK";
        case RfidPasswordTypeEnum::UNLOCK: return "UNLOCK";
        case RfidPasswordTypeEnum::PERMA_UNLOCK: return "PERMAUNLOCK";
        default: return "";
    }
}

}  // namespace tarnkit
