/*
 * Turns numeric codes into the words of the Kiv language and finds a character that can frame free
 * data without occurring in it. Apart from the alignment, the word functions share one
 * bounds-checked table lookup. The framing functions first collect the code points below 256 that
 * the data holds, then test candidates against that set; kivFramed writes the chosen one on both
 * sides of the data. checkKivField covers fields written without a frame, refusing values that
 * would split them. Nothing is kept between calls.
 */
#include "tarnkit/labelmaker/kiv/KIV.h"

#include <array>
#include <bitset>
#include <string_view>

#include "tarnkit/labelmaker/kiv/KivConstants.h"
#include "tarnkit/labelmaker/kiv/KivFraming.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit {
namespace {

const char* const kInvalidArgument = "NSInvalidArgumentException";

// Word tables indexed by value; index 0 is never looked up.
const std::array<const char*, 4> kRotation = {"", "CW", "CCW", "INV"};
const std::array<const char*, 12> kBarcode1D = {"",      "C3/9",  "C128A", "C128B",   "C128C",   "EAN13",
                                                "EAN8",  "UPC-A", "I-2/5", "CODABAR", "UCC-128", "CODE93"};
const std::array<const char*, 6> kBarcode2D = {"", "MAXICODE", "QRCODE", "PDF417", "AZTEC", "DATAMATRIX"};
const std::array<const char*, 5> kRfidFormat = {"", "B", "D", "S", "H"};
const std::array<const char*, 8> kRfidMemBlock = {"", "EPC", "TID", "USR", "ACS", "KIL", "PC", "RSV"};

template <std::size_t N>
std::string wordOf(const std::array<const char*, N>& table, long value) {
    // The range is checked while the value is still signed, because a negative code cast first
    // would become a huge index. With the four rotation entries, 3 gives "INV", while 4 and -1
    // give "".
    if (value < 1 || value >= static_cast<long>(N)) return "";
    return table[static_cast<std::size_t>(value)];
}

// The preferred framing characters, in the order they are tried.
constexpr std::array<unsigned char, 9> kPreferred = {'*', '"', '\'', '_', '`', '-', '#', '^', '+'};

// These characters are ruled out whatever the data holds, so the search and isValidFramingChar
// both ask here as well as checking the data.
bool isNeverFraming(unsigned char c) {
    return c == '~' || c == ';' || c == static_cast<unsigned char>(KIVDataFrameRestrictedChar);
}

// Which code points below 256 occur in UTF-8 text. Bytes of longer sequences are never taken
// for characters: in UTF-8 only U+0080..U+00FF start with the lead bytes C2 and C3.
std::bitset<256> codePointsBelow256(std::string_view s) {
    std::bitset<256> present;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            present.set(b);
        } else if ((b == 0xC2 || b == 0xC3) && i + 1 < s.size() &&
                   (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
            // Joins the payload bits of both bytes: C3 A9 gives 3 << 6 | 0x29 = 233, which is
            // U+00E9. The extra step of i passes the continuation byte just used. A C2 or C3
            // without a continuation byte after it sets nothing.
            present.set(((b & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu));
            ++i;
        }
    }
    return present;
}

// The framing character for data given as a view (no copy of the data).
unsigned char frameCharFor(std::string_view data) {
    const std::bitset<256> present = codePointsBelow256(data);
    auto valid = [&](unsigned c) { return !isNeverFraming(static_cast<unsigned char>(c)) && !present.test(c); };
    // Empty data gets '*'; the data a*b rules that out and gets '"'.
    for (unsigned char c : kPreferred) {
        if (valid(c)) return c;
    }
    // Starting at 33 keeps the space from being chosen. The preferred characters come round again
    // here and simply fail the same test.
    for (unsigned c = 33; c <= 126; ++c) {
        if (valid(c)) return static_cast<unsigned char>(c);
    }
    // The counter must be wider than unsigned char, which would wrap from 255 to 0 and never end
    // the loop.
    for (unsigned c = 128; c <= 255; ++c) {
        if (valid(c)) return static_cast<unsigned char>(c);
    }
    throw Exception("DataFrameException",
                    "No framing character is free: the data holds every candidate.");
}

}  // namespace

std::string KIV::rotationToString(long rotation) { return wordOf(kRotation, rotation); }

std::string KIV::alignmentToString(long alignment) {
    if (alignment == 2) return "CJUST";
    if (alignment == 3) return "RJUST";
    return "";
}

std::string KIV::barcodeType1DToString(long type) { return wordOf(kBarcode1D, type); }

std::string KIV::barcodeType2DToString(long type) { return wordOf(kBarcode2D, type); }

std::string KIV::rfidFormatToString(long format) {
    // Only 0 is an error; a negative or too large code reaches the lookup and yields an empty
    // word.
    if (format == 0) throw Exception(kInvalidArgument, "A valid RFID data format needs to be selected.");
    return wordOf(kRfidFormat, format);
}

std::string KIV::rfidMemBlockToString(long memBlock) {
    if (memBlock == 0) throw Exception(kInvalidArgument, "A valid RFID memory bank needs to be selected.");
    return wordOf(kRfidMemBlock, memBlock);
}

unsigned char KIV::getPrintableDataFrameChar(const std::optional<std::string>& dataToFrame) {
    return frameCharFor(dataToFrame ? std::string_view(*dataToFrame) : std::string_view());
}

bool KIV::isValidFramingChar(unsigned char c, const std::optional<std::string>& dataToFrame) {
    return !isNeverFraming(c) &&
           !codePointsBelow256(dataToFrame ? std::string_view(*dataToFrame) : std::string_view()).test(c);
}

float KIV::rduDotsFromDots(float dots, float dpiResolution) {
    // This also keeps a resolution of 0 out of the division below. At 203 dpi, 203 dots become 72.
    if (dpiResolution < 72.0f) return dots;
    return dots * 72.0f / dpiResolution;
}

std::int32_t KIV::minLT(std::int32_t lineThickness) { return lineThickness >= 2 ? lineThickness : 1; }

std::string kivFrameCharText(unsigned char c) {
    // Reverses the two-byte decoding in codePointsBelow256: 0xE9 becomes C3 A9. Written as a
    // single byte, a code from 0x80 up would not be valid UTF-8.
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    std::string out;
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
    return out;
}

std::string kivFramed(const std::string& data) {
    const std::string frame = kivFrameCharText(frameCharFor(data));
    return frame + data + frame;
}

// Hands back the argument itself, so a call can stand inside push_back, but the result must not
// outlive the value. Testing single bytes is enough, since ASCII characters never occur inside a
// longer UTF-8 sequence.
const std::string& checkKivField(std::string_view field, const std::string& value) {
    for (char c : value) {
        if (c == '\r' || c == '\n' || c == KIVDelimeterParams[0]) {
            throw Exception("InvalidArgument", "Invalid [" + std::string(field) +
                                                   "] data: CR, LF or the parameter delimiter cannot stand in this field.");
        }
    }
    return value;
}

}  // namespace tarnkit
