#pragma once
// Option and state values of the PDF417 encoder, and the matrix and image it draws.

#include <cstdint>
#include <vector>

namespace tarnkit {

// Which compactions the data step may choose.
enum class EncodingControl : std::int64_t { AUTO = 0, BYTE_ONLY = 1, TEXT_AND_BYTE = 2 };

// A fixed error-correction level, or a level chosen from the amount of data.
enum class ErrorCorrectionLevel : std::int64_t {
    LEVEL_0 = 0, LEVEL_1, LEVEL_2, LEVEL_3, LEVEL_4, LEVEL_5, LEVEL_6, LEVEL_7, LEVEL_8,
    AUTO_LOW = 9, AUTO_NORMAL = 10, AUTO_MEDIUM = 11, AUTO_HIGH = 12,
};

// The compaction mode a reader is in after the codewords written so far.
enum class EncodingMode : std::int64_t { BYTE = 0, TEXT = 1, NUMERIC = 2 };

// The text compaction sub-mode; the two shift values are declared but never set by the encoder.
enum class TextEncodingMode : std::int64_t {
    UPPER = 0, LOWER = 1, MIXED = 2, PUNCT = 3, SHIFT_UPPER = 4, SHIFT_PUNCT = 5,
};

// Rows of modules, one byte each: 1 = bar (dark), 0 = space.
struct ModuleMatrix {
    std::int32_t rows = 0;
    std::int32_t columns = 0;  // modules per row
    std::vector<std::uint8_t> modules;  // rows * columns, row by row

    std::uint8_t* row(std::int32_t r) { return modules.data() + static_cast<std::size_t>(r) * columns; }
    const std::uint8_t* row(std::int32_t r) const {
        return modules.data() + static_cast<std::size_t>(r) * columns;
    }
    std::uint8_t at(std::int32_t r, std::int32_t c) const { return row(r)[c]; }
};

// Rows of pixels, one byte each: 1 = dark, 0 = light.
struct PixelImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;  // height * width, row by row

    const std::uint8_t* row(std::int32_t y) const {
        return pixels.data() + static_cast<std::size_t>(y) * width;
    }
    std::uint8_t at(std::int32_t x, std::int32_t y) const { return row(y)[x]; }
};

}  // namespace tarnkit
