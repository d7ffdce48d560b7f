/*
 * Supplies the words and small numeric rules used when Vorn commands are written. The methods keep
 * no state and take plain numbers, such as the codes Translate produces. Most unknown codes give a
 * default word or an empty string; only a zero RFID code and an unknown font name throw.
 */
#include "tarnkit/labelmaker/vorn/VORN.h"

#include "tarnkit/labelmaker/vorn/VornConstants.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit {

// The codes do not run in order of angle: 2 is 270 degrees and 3 is 180.
std::string VORN::rotationToString(long rotation) {
    switch (rotation) {
        case 1: return "90";
        case 2: return "270";
        case 3: return "180";
        default: return "0";
    }
}

// Left alignment, which Translate passes as 1, is written as "0" through the default.
std::string VORN::alignmentToString(long alignment) {
    switch (alignment) {
        case 2: return "2";
        case 3: return "3";
        default: return "0";
    }
}

std::string VORN::barcodeType1DToString(long type) {
    switch (type) {
        case 1: return "39";
        case 2: return "128";
        case 3: return "EAN13";
        case 4: return "EAN8";
        case 5: return "UPCA";
        case 6: return "25";
        case 7: return "CODABAR";
        case 8: return "93";
        default: return "";
    }
}

std::string VORN::barcodeType2DToString(long type) {
    switch (type) {
        case 1: return "MAXICODE";
        case 2: return "QRCODE";
        case 3: return "PDF417";
        case 4: return "AZTEC";
        case 5: return "DMATRIX";
        default: return "";
    }
}

// The unsigned cast makes negative values large, so they reach the default and give an empty
// string; only 0 throws.
std::string VORN::rfidFormatForType(long format) {
    switch (static_cast<unsigned long>(format)) {
        case 0: throw Exception("InvalidFormatException", "A valid RFID data format needs to be selected.");
        case 1: return "B";
        case 2: return "D";
        case 4: return "H";
        default: return "";
    }
}

std::string VORN::rfidMemBlockToString(long memBlock) {
    static const char* const words[] = {"EPC", "TID", "USR", "ACS", "KIL", "PC", "RSV"};
    const auto value = static_cast<unsigned long>(memBlock);
    if (value == 0) throw Exception("InvalidMemBlockException", "A valid RFID memory bank needs to be selected.");
    // This bound and the zero test above keep value - 1 within the seven entries of the table.
    if (value > 7) return "";
    return words[value - 1];
}

std::array<std::int32_t, 2> VORN::builtInFontSizeForFontName(const std::string& fontName) {
    static const std::array<std::int32_t, 2> sizes[] = {
        {8, 12}, {12, 20}, {16, 24}, {24, 32}, {32, 48}, {14, 19}, {21, 27}, {14, 25},
    };
    // The length test comes first, so an empty name is never indexed and "10" is not taken for
    // "1". The digit then selects the entry: "3" gives index 2, which is 16 by 24.
    if (fontName.size() == 1 && fontName[0] >= '1' && fontName[0] <= '8') return sizes[fontName[0] - '1'];
    throw Exception("InvalidFontNameException", "Invalid Build-In FontName");
}

char VORN::getPrintableDataFrameChar(const std::string&) { return VORNDataFrameChar; }

// Rescales dots to 72 per inch: 100 dots at 300 dpi become 24. The early return also keeps a
// resolution of 0 out of the division.
float VORN::rduDotsFromDots(float dots, float dpiResolution) {
    if (dpiResolution < 72.0f) return dots;
    return (dots * 72.0f) / dpiResolution;
}

std::int32_t VORN::minLT(std::int32_t thickness) { return thickness >= 2 ? thickness : 1; }

}  // namespace tarnkit
