#pragma once
// Words of the Kiv language for the form layer's numbers, the choice of the character that frames
// free data, and two small numeric helpers. Class operations only.

#include <cstdint>
#include <optional>
#include <string>

namespace tarnkit {

class KIV {
public:
    KIV() = delete;

    // 1 "CW", 2 "CCW", 3 "INV"; any other value "".
    static std::string rotationToString(long rotation);
    // 2 "CJUST", 3 "RJUST"; any other value "" (left needs no word).
    static std::string alignmentToString(long alignment);
    // Kiv 1D code: 1 "C3/9", 2 "C128A", 3 "C128B", 4 "C128C", 5 "EAN13", 6 "EAN8", 7 "UPC-A",
    // 8 "I-2/5", 9 "CODABAR", 10 "UCC-128", 11 "CODE93"; any other value "".
    static std::string barcodeType1DToString(long type);
    // Kiv 2D code: 1 "MAXICODE", 2 "QRCODE", 3 "PDF417", 4 "AZTEC", 5 "DATAMATRIX"; otherwise "".
    static std::string barcodeType2DToString(long type);
    // 1 "B", 2 "D", 3 "S", 4 "H"; other values ""; 0 raises NSInvalidArgumentException.
    static std::string rfidFormatToString(long format);
    // 1 "EPC", 2 "TID", 3 "USR", 4 "ACS", 5 "KIL", 6 "PC", 7 "RSV"; other values ""; 0 raises
    // NSInvalidArgumentException.
    static std::string rfidMemBlockToString(long memBlock);

    // The character that frames the data: the first valid one of '*', '"', '\'', '_', '`', '-',
    // '#', '^', '+', then 33..126 ascending, then 128..255 ascending. Codes 128..255 stand for the
    // Unicode code points U+0080..U+00FF (written in UTF-8, see KivFraming.h). Absent data counts
    // as empty. When the data holds every candidate no character can frame it: raises
    // "DataFrameException" rather than framing with a character that occurs in the data.
    static unsigned char getPrintableDataFrameChar(const std::optional<std::string>& dataToFrame);
    // Not '~', ';' or '/', and absent from the data (compared as Unicode code points).
    static bool isValidFramingChar(unsigned char c, const std::optional<std::string>& dataToFrame);

    // dots unchanged below 72 dpi, else dots x 72 / dpi (single precision).
    static float rduDotsFromDots(float dots, float dpiResolution);
    // The thickness when it is 2 or more, else 1.
    static std::int32_t minLT(std::int32_t lineThickness);
};

}  // namespace tarnkit
