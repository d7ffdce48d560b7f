#pragma once
// Words of the Vorn form layer: numbers of the form layer to Vorn command words.

#include <array>
#include <cstdint>
#include <string>

namespace tarnkit {

class VORN {
public:
    VORN() = delete;

    // 1 "90", 2 "270", 3 "180", any other "0".
    static std::string rotationToString(long rotation);
    // 2 "2", 3 "3", any other "0".
    static std::string alignmentToString(long alignment);
    // Vorn form 1D type: 1 "39", 2 "128", 3 "EAN13", 4 "EAN8", 5 "UPCA", 6 "25", 7 "CODABAR",
    // 8 "93", any other "".
    static std::string barcodeType1DToString(long type);
    // Vorn form 2D type: 1 "MAXICODE", 2 "QRCODE", 3 "PDF417", 4 "AZTEC", 5 "DMATRIX", any other "".
    static std::string barcodeType2DToString(long type);
    // 1 "B", 2 "D", 3 "", 4 "H", above 4 (as unsigned) "". 0 throws InvalidFormatException.
    static std::string rfidFormatForType(long format);
    // 1 "EPC" ... 7 "RSV", above 7 (as unsigned) "". 0 throws InvalidMemBlockException.
    static std::string rfidMemBlockToString(long memBlock);
    // Width and height in dots of built-in fonts "1" to "8"; any other name throws
    // InvalidFontNameException.
    static std::array<std::int32_t, 2> builtInFontSizeForFontName(const std::string& fontName);
    // VORNDataFrameChar; the data is not inspected (see VornFraming.h for the checks).
    static char getPrintableDataFrameChar(const std::string& data);
    // Dots unchanged below 72 dpi, otherwise (dots x 72) / dpi.
    static float rduDotsFromDots(float dots, float dpiResolution);
    // A line is never thinner than one dot: values below 2 give 1.
    static std::int32_t minLT(std::int32_t thickness);
};

}  // namespace tarnkit
