#pragma once
// Maps the label model's enumerations onto the numbers and words of the Vorn form layer.

#include <cstdint>
#include <string>

namespace tarnkit {

class Translate {
public:
    Translate() = delete;

    // 1, 2, 3 unchanged; any other 0.
    static long rotationWithEnum(long rotation);
    // 2 and 3 unchanged; any other 1.
    static long alignmentWithEnum(long alignment);
    // BarcodeTypeEnum1D to the Vorn form 1D type; 0 for none.
    static long barcodeType1DWithEnum(long type);
    // MODEL1 1, MODEL2 2; others throw ArgumentException.
    static std::int32_t qrCodeModelWithEnum(unsigned long model);
    // 0 to 3 unchanged; others throw ArgumentException.
    static std::int32_t qrCodeErrCorrectionWithEnum(unsigned long level);
    // 'N', 'A', 'B', 'K'; others throw ArgumentException.
    static char qrCodeEncodingWithEnum(unsigned long encoding);
    // "EPC" ... "RSV"; 0 and values above 7 throw ArgumentException.
    static std::string rfidMemBlockWithEnum(unsigned long memBlock);
    // "LOCK", "PERMALOCK", "UNLOCK", "PERMAUNLOCK"; any other "".
    static std::string rfidLockTypeWithEnum(unsigned long lockType);
};

}  // namespace tarnkit
