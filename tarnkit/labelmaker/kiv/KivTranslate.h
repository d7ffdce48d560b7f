#pragma once
// Maps the enumerations of the language-neutral label model onto the codes of the Kiv form layer.
// Class operations only; arguments are the model's values.

#include <cstdint>
#include <string>

namespace tarnkit {

class KivTranslate {
public:
    KivTranslate() = delete;

    // 1, 2, 3 unchanged; any other value 0 (no rotation).
    static long rotationWithEnum(long rotation);
    // 2 and 3 unchanged; any other value 1 (left).
    static long alignmentWithEnum(long alignment);
    // Model 1D type to Kiv 1D code: CODE93 11, CODE39 1, CODE128 3 (C128B), EAN13 5, EAN8 6,
    // UPCA 7, I2OF5 8, CODABAR 9; any other value 0 (no word).
    static long barcodeType1DWithEnum(long barcodeType);
    // MODEL1 1, MODEL2 2; other values raise "ArgumentException".
    static std::int32_t qrCodeModelWithEnum(unsigned long model);
    // Levels 0..3 unchanged; other values raise "ArgumentException".
    static std::int32_t qrCodeErrorCorrectionWithEnum(unsigned long errorCorrection);
    // 'N', 'A', 'B', 'K'; other values raise "ArgumentException".
    static char qrCodeEncodingWithEnum(unsigned long encoding);
    // 1 "EPC" ... 7 "RSV"; 0 and values above 7 raise "ArgumentException".
    static std::string rfidMemBlockWithEnum(unsigned long memBlock);
    // 1 "LOCK", 2 "PERMALOCK", 3 "UNLOCK", 4 "PERMAUNLOCK"; any other value "".
    static std::string rfidLockTypeWithEnum(unsigned long passwordType);
};

}  // namespace tarnkit
