// The PDF417 encoder with settings and data from the input: it throws nothing but
// tarnkit::Exception; an encoding gives a size of 3 to 90 rows of 1 to 30 columns that holds every
// codeword; every matrix drawn has at least 3 rows and matches the size; every pixel image matches
// its matrix module by module.

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "tarnkit/labelmaker/stackwright/Stackwright.h"
#include "tarnkit/support/Exception.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace tarnkit;

namespace {

// Runs a step that may refuse its arguments; a refusal is a tarnkit::Exception and nothing else.
template <typename Step>
bool attempt(Step step) {
    try {
        step();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// One draw in ten asks for any 32-bit value; the rest stay between low and high. Once the input is
// used up, the first draw gives 0 and the result is the smallest 32-bit integer.
std::int32_t smallOrAny(FuzzedDataProvider& input, std::int32_t low, std::int32_t high) {
    return input.ConsumeIntegralInRange(0, 9) == 0 ? input.ConsumeIntegral<std::int32_t>()
                                                   : input.ConsumeIntegralInRange(low, high);
}

// Applies up to eight settings in random order; a setter may come up again, and a refused value is
// dropped while the rest go on.
void configure(Stackwright& s, FuzzedDataProvider& input) {
    for (int n = input.ConsumeIntegralInRange(0, 8); n > 0; --n) {
        switch (input.ConsumeIntegralInRange(0, 9)) {
            case 0: attempt([&] { s.SetEncodingControl(input.ConsumeIntegralInRange<std::int64_t>(-2, 6)); }); break;
            case 1: attempt([&] { s.SetErrorCorrection(input.ConsumeIntegralInRange<std::int64_t>(-2, 14)); }); break;
            case 2: attempt([&] { s.SetNarrowBarWidth(smallOrAny(input, -1, 6)); }); break;
            case 3: attempt([&] { s.SetRowHeight(smallOrAny(input, -1, 20)); }); break;
            case 4: attempt([&] { s.SetQuietZone(smallOrAny(input, -1, 12)); }); break;
            case 5: attempt([&] { s.SetDefaultDataColumns(smallOrAny(input, -1, 32)); }); break;
            case 6: attempt([&] { s.SetGlobalLabelIDCharacterSet(input.ConsumeRandomLengthString(16)); }); break;
            case 7: attempt([&] { s.SetGlobalLabelIDUserDefined(smallOrAny(input, -1, 811800)); }); break;
            case 8: attempt([&] { s.SetGlobalLabelIDGeneralPurpose(smallOrAny(input, -1, 900)); }); break;
            // Reached for 9 only. These calls stand outside attempt(), so an exception from them
            // stops the run.
            default:
                // The unchecked setters the Vorn writer uses, kept small so images stay small.
                s.setNarrowBarWidth(input.ConsumeIntegralInRange(-1, 4));
                s.setRowHeight(input.ConsumeIntegralInRange(-1, 12));
                s.setQuietZone(input.ConsumeIntegralInRange(-1, 8));
                break;
        }
    }
}

// Asks for another shape after the data has been encoded. A draw of 4 keeps the size as it is, and
// a refused size is ignored, because the later checks use whatever size s then reports.
void resize(Stackwright& s, FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 4)) {
        case 0: attempt([&] { s.SetDataRows(smallOrAny(input, -1, 95)); }); break;
        case 1: attempt([&] { s.SetDataColumns(smallOrAny(input, -1, 32)); }); break;
        case 2: attempt([&] { s.widthToHeightRatio(input.ConsumeFloatingPoint<double>()); }); break;
        case 3:
            attempt([&] { s.SetDataRowsAndColumnsWithDataRows(smallOrAny(input, -1, 95), smallOrAny(input, -1, 32)); });
            break;
        default: break;
    }
}

// Compares with the size s reports now, as resize() may have changed it since encoding. The 69 is
// the start pattern and two row indicators of 17 modules each plus the 18-module stop pattern, so
// three data columns give 51 + 69 = 120 modules.
void checkMatrix(const Stackwright& s, const ModuleMatrix& m) {
    FUZZ_CHECK(m.rows >= 3 && m.rows <= 90);
    FUZZ_CHECK(m.rows == s.dataRows() && m.columns == s.barColumns() && m.columns == 17 * s.dataColumns() + 69);
    FUZZ_CHECK(m.modules.size() == static_cast<std::size_t>(m.rows) * static_cast<std::size_t>(m.columns));
    for (std::int32_t r = 0; r < m.rows; ++r) {
        // Start pattern 11111111010101000, stop pattern ending in a bar.
        FUZZ_CHECK(m.row(r)[0] == 1 && m.row(r)[8] == 0 && m.row(r)[16] == 0);
        FUZZ_CHECK(m.row(r)[m.columns - 1] == 1);
    }
}

// Each module is a block of n by h pixels, shifted by the quiet zone; its first and last pixels
// are compared. With q 2, n 3 and h 4, row 1, column 2 covers x 8 to 10 and y 6 to 9, so (8, 6)
// and (10, 9) are read.
void checkPixels(const Stackwright& s, const ModuleMatrix& m, const PixelImage& image) {
    FUZZ_CHECK(image.width == s.imageWidth() && image.height == s.imageHeight());
    FUZZ_CHECK(image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    const std::int32_t n = s.narrowBarWidth(), h = s.rowHeight(), q = s.quietZone();
    // The image size is the one last computed; an unchecked setter may have left it larger.
    FUZZ_CHECK(image.width >= q + m.columns * n && image.height >= q + m.rows * h);
    for (std::int32_t r = 0; r < m.rows; ++r) {
        for (std::int32_t x = 0; x < m.columns; ++x) {
            FUZZ_CHECK(image.at(q + x * n, q + r * h) == m.row(r)[x]);
            FUZZ_CHECK(image.at(q + x * n + n - 1, q + r * h + h - 1) == m.row(r)[x]);
        }
    }
    if (q > 0) FUZZ_CHECK(image.at(0, 0) == 0);
    // The far corner must be blank only if the image has a full quiet zone on that side; without
    // it the last pixel can belong to the bar that ends the stop pattern.
    if (q > 0 && image.width >= m.columns * n + 2 * q && image.height >= m.rows * h + 2 * q)
        FUZZ_CHECK(image.at(image.width - 1, image.height - 1) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    Stackwright s;
    configure(s, input);
    const bool binary = input.ConsumeBool();
    const std::string payload = input.ConsumeRandomLengthString(3000);
    const bool encoded = attempt([&] {
        if (binary) {
            s.encodeWithBinaryData(Bytes(payload.begin(), payload.end()));
        } else {
            s.encodeWithStringData(payload);
        }
    });
    if (!encoded) return 0;
    FUZZ_CHECK(s.dataRows() >= 3 && s.dataRows() <= 90 && s.dataColumns() >= 1 && s.dataColumns() <= 30);
    FUZZ_CHECK(static_cast<long>(s.dataRows()) * s.dataColumns() >= s.totalLength());

    resize(s, input);
    // attempt() returns only success or refusal, so the result leaves through this pointer, which
    // is read only if the step did not throw.
    const ModuleMatrix* matrix = nullptr;
    if (attempt([&] { matrix = &s.createBarcodeMatrix(); })) checkMatrix(s, *matrix);
    PixelImage image;
    // Tried even if the matrix step was refused. On success s must hold a matrix, and the pixels
    // are compared with that one.
    if (attempt([&] { image = s.convertBarcodeMatrixToPixels(); })) {
        FUZZ_CHECK(s.pdf417BarcodeMatrix() != nullptr);
        checkMatrix(s, *s.pdf417BarcodeMatrix());
        checkPixels(s, *s.pdf417BarcodeMatrix(), image);
    }
    return 0;
}
