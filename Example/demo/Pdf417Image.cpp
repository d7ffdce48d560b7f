// sample-pdf417-image <file.png> <text>: encodes the text as a PDF417 symbol with Stackwright and
// writes the pixel image as a greyscale PNG (each pixel scaled up, uncompressed zlib blocks).
#include "tarnkit/labelmaker/stackwright/Stackwright.h"
#include "tarnkit/support/Exception.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Encodes the text, then builds the whole PNG in memory before writing it out. The png function
// expands the symbol's pixels into scanlines, zlibStored wraps them in a zlib stream, and chunk
// frames each section with its length and CRC. Multi-byte values go through putBigEndian, except
// the stored-block lengths, which are low byte first.
constexpr int Scale = 3;

// Table-driven CRC-32 as PNG uses it. The inversions on entry and exit cancel between calls, so
// passing an earlier result as crc continues it over further data; a length of zero returns crc
// unchanged.
std::uint32_t crc32(const std::uint8_t* data, std::size_t length, std::uint32_t crc = 0)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length counts the data alone, while the CRC covers type and data. The empty IEND thus has
// length 0 and a CRC over its four letters.
void chunk(std::vector<std::uint8_t>& png, const char type[4], const std::vector<std::uint8_t>& data)
{
    putBigEndian(png, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    putBigEndian(png, crc32(body.data(), body.size()));
}

// A zlib stream of stored (uncompressed) blocks.
std::vector<std::uint8_t> zlibStored(const std::vector<std::uint8_t>& raw)
{
    std::vector<std::uint8_t> out = {0x78, 0x01};
    std::size_t at = 0;
    // Runs once even for empty input, as the stream needs a final block. A stored block holds at
    // most 65535 bytes: 70000 bytes become one of 65535 with flag 0 and one of 4465 with flag 1.
    do {
        const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
        out.push_back(at + n == raw.size() ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(n & 0xFF));
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        // The length is followed by its complement: 4465 is 0x1171, so the four bytes are 71 11 8E
        // EE.
        out.push_back(static_cast<std::uint8_t>(~n & 0xFF));
        out.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xFF));
        out.insert(out.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
        at += n;
    } while (at < raw.size());
    // Adler-32 over the uncompressed bytes. Both sums stay below 65521, so each fits its 16-bit
    // half of the result.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBigEndian(out, (b << 16) | a);
    return out;
}

std::vector<std::uint8_t> png(const tarnkit::PixelImage& image)
{
    const std::uint32_t width = static_cast<std::uint32_t>(image.width) * Scale;
    const std::uint32_t height = static_cast<std::uint32_t>(image.height) * Scale;
    std::vector<std::uint8_t> raw;
    for (std::int32_t y = 0; y < image.height; ++y) {
        std::vector<std::uint8_t> line = {0};  // filter: none
        for (std::int32_t x = 0; x < image.width; ++x) line.insert(line.end(), Scale, image.at(x, y) ? 0 : 255);
        // The line is repeated together with its filter byte: an image 100 wide and 20 high gives
        // 60 lines of 301 bytes.
        for (int i = 0; i < Scale; ++i) raw.insert(raw.end(), line.begin(), line.end());
    }
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putBigEndian(header, width);
    putBigEndian(header, height);
    header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit greyscale, no interlace
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", zlibStored(raw));
    chunk(out, "IEND", {});
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: sample-pdf417-image <file.png> <text>\n";
        return 2;
    }
    try {
        tarnkit::Stackwright encoder;
        encoder.encodeWithStringData(std::string(argv[2]));
        const tarnkit::PixelImage image = encoder.convertBarcodeMatrixToPixels();
        const std::vector<std::uint8_t> bytes = png(image);
        std::ofstream file(argv[1], std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Catches a file that could not be opened as well, because writing to a failed stream does
        // nothing and leaves the failure set.
        if (!file) {
            std::cerr << "cannot write " << argv[1] << "\n";
            return 1;
        }
        std::cout << argv[1] << ": PDF417, " << encoder.dataRows() << " rows of " << encoder.dataColumns()
                  << " data columns, " << image.width * Scale << " x " << image.height * Scale << " pixels\n";
    } catch (const tarnkit::Exception& e) {
        std::cerr << e.name() << ": " << e.reason() << "\n";
        return 1;
    }
    return 0;
}
