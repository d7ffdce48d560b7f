/*
 * Maps model enumeration values to Kiv codes, letters and words, with no state. Inputs outside the
 * known range are treated in two ways: rotation, alignment, 1D barcode type and lock type fall
 * back to a default, while the QR settings and the RFID memory bank throw.
 */
#include "tarnkit/labelmaker/kiv/KivTranslate.h"

#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Numbers.h"

namespace tarnkit {
namespace {

// Being noreturn lets the value-returning functions below end with this call. A bank of 8 reads
// "KIV RFID memory block type 8 not handled".
[[noreturn]] void notHandled(const char* what, unsigned long value) {
    throw Exception("ArgumentException",
                    std::string("KIV ") + what + " " + formatInt(static_cast<long>(value)) + " not handled");
}

}  // namespace

long KivTranslate::rotationWithEnum(long rotation) { return rotation >= 1 && rotation <= 3 ? rotation : 0; }

// The fallback is 1, not 0 as for rotation.
long KivTranslate::alignmentWithEnum(long alignment) { return alignment == 2 || alignment == 3 ? alignment : 1; }

long KivTranslate::barcodeType1DWithEnum(long barcodeType) {
    switch (barcodeType) {
        case 1: return 11;  // CODE93
        case 2: return 1;   // CODE39
        case 3: return 3;   // CODE128 as C128B
        case 4: return 5;   // EAN13
        case 5: return 6;   // EAN8
        case 6: return 7;   // UPCA
        case 7: return 8;   // I2OF5
        case 8: return 9;   // CODABAR
        default: return 0;
    }
}

std::int32_t KivTranslate::qrCodeModelWithEnum(unsigned long model) {
    // Model values count from 0 and Kiv codes from 1.
    if (model == 0) return 1;
    if (model == 1) return 2;
    notHandled("QR Code mode", model);
}

std::int32_t KivTranslate::qrCodeErrorCorrectionWithEnum(unsigned long errorCorrection) {
    if (errorCorrection <= 3) return static_cast<std::int32_t>(errorCorrection);
    notHandled("QR Code Error Correction Level", errorCorrection);
}

char KivTranslate::qrCodeEncodingWithEnum(unsigned long encoding) {
    static constexpr char kLetters[] = {'N', 'A', 'B', 'K'};
    if (encoding <= 3) return kLetters[encoding];
    notHandled("QR Code Manual Encoding Type", encoding);
}

std::string KivTranslate::rfidMemBlockWithEnum(unsigned long memBlock) {
    static const char* const kWords[] = {"EPC", "TID", "USR", "ACS", "KIL", "PC", "RSV"};
    // Zero needs its own check before the lookup: it would pass the test for 7 or less, and
    // memBlock - 1 would wrap to a huge index. Bank 3 reads index 2, "USR".
    if (memBlock == 0) throw Exception("ArgumentException", "A valid RFID memory bank needs to be selected.");
    if (memBlock <= 7) return kWords[memBlock - 1];
    notHandled("RFID memory block type", memBlock);
}

std::string KivTranslate::rfidLockTypeWithEnum(unsigned long passwordType) {
    static const char* const kWords[] = {"LOCK", "PERMALOCK", "UNLOCK", "PERMAUNLOCK"};
    if (passwordType >= 1 && passwordType <= 4) return kWords[passwordType - 1];
    // An unknown type yields no lock word and does not throw.
    return "";
}

}  // namespace tarnkit
