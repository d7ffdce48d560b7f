// stackwright_render <out-dir> < cases
//
// One case per input line, fields separated by blanks:
//   name control level columns charset kind hex
// control: 0 AUTO, 1 BYTE_ONLY, 2 TEXT_AND_BYTE; level: 0..12 (the encoder's request);
// columns: a data column count for SetDataColumns after encoding, or 0 for the automatic size;
// charset: an ISO-8859-n name or "-"; kind: "text" (hex is UTF-8 text) or "bytes"; hex: the input.
// Writes <out-dir>/<name>.pgm (the pixel image), <out-dir>/<name>.txt (module rows, '1' a bar),
// <out-dir>/<name>.cw (the data codewords, blank-separated),
// and prints "name rows columns level" per case, or "name error <reason>".

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tarnkit/labelmaker/stackwright/Stackwright.h"
#include "tarnkit/support/Exception.h"

namespace {

tarnkit::Bytes fromHex(const std::string& hex) {
    tarnkit::Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

void render(const std::string& dir, const std::string& line) {
    std::istringstream in(line);
    std::string name, charset, kind, hex;
    long control = 0, level = 0;
    int columns = 0;
    if (!(in >> name >> control >> level >> columns >> charset >> kind >> hex)) return;
    tarnkit::Stackwright s;
    try {
        s.SetEncodingControl(control);
        s.SetErrorCorrection(level);
        if (charset != "-") s.SetGlobalLabelIDCharacterSet(charset);
        const tarnkit::Bytes data = fromHex(hex);
        if (kind == "text")
            s.encodeWithStringData(std::string(data.begin(), data.end()));
        else
            s.encodeWithBinaryData(data);
        if (columns > 0) s.SetDataColumns(columns);
        const tarnkit::PixelImage image = s.convertBarcodeMatrixToPixels();
        std::ofstream pgm(dir + "/" + name + ".pgm", std::ios::binary);
        pgm << "P5\n" << image.width << " " << image.height << "\n255\n";
        for (std::uint8_t p : image.pixels) pgm.put(static_cast<char>(p ? 0 : 255));
        std::ofstream rows(dir + "/" + name + ".txt");
        const tarnkit::ModuleMatrix& m = *s.pdf417BarcodeMatrix();
        for (std::int32_t r = 0; r < m.rows; ++r) {
            for (std::int32_t c = 0; c < m.columns; ++c) rows.put(m.at(r, c) ? '1' : '0');
            rows.put('\n');
        }
        std::ofstream codewords(dir + "/" + name + ".cw");
        for (std::int32_t cw : s.dataCodewords()) codewords << cw << " ";
        std::cout << name << " " << s.dataRows() << " " << s.dataColumns() << " "
                  << static_cast<long>(s.errorCorrectionLevel()) << "\n";
    } catch (const tarnkit::Exception& e) {
        std::cout << name << " error " << e.reason() << "\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: stackwright_render <out-dir> < cases\n");
        return 2;
    }
    std::string line;
    while (std::getline(std::cin, line))
        if (!line.empty()) render(argv[1], line);
    return 0;
}
