// Error-correction level choice and the Reed-Solomon codewords over GF(929).

#include "tarnkit/labelmaker/stackwright/StackwrightCore.h"
#include "tarnkit/labelmaker/stackwright/StackwrightTables.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit::stackwright {

void setErrorCorrectionLevel(EncoderState& s) {
    const auto request = static_cast<std::int64_t>(s.errorCorrection);
    std::int64_t level = request;
    if (request < 0 || request > 8) {
        const auto n = s.dataCodewords.size();
        level = n <= 40 ? 2 : n <= 160 ? 3 : n <= 320 ? 4 : n <= 863 ? 5 : 6;
        if (s.errorCorrection == ErrorCorrectionLevel::AUTO_LOW) level -= 1;
        if (s.errorCorrection == ErrorCorrectionLevel::AUTO_MEDIUM) level += 1;
        if (s.errorCorrection == ErrorCorrectionLevel::AUTO_HIGH) level += 2;
    }
    s.errorCorrectionLevel = static_cast<ErrorCorrectionLevel>(level);
    s.errorCorrectionLength = 1 << (level + 1);
}

void calculateErrorCorrection(std::span<std::int32_t> grid, ErrorCorrectionLevel level) {
    const auto l = static_cast<std::int64_t>(level);
    if (l < 0 || l > 8) throw Exception("InvalidArgument", "PDF417 Error correction level must be 0 to 8.");
    const auto& a = StackwrightTables::errorCorrectionTables()[static_cast<std::size_t>(l)];
    const std::size_t k = a.size();
    if (grid.empty() || grid[0] < 0 || static_cast<std::size_t>(grid[0]) + k > grid.size())
        throw Exception("InvalidArgument",
                        "PDF417 Codeword grid must hold its data codewords and the error correction.");
    const std::size_t m = static_cast<std::size_t>(grid[0]);
    std::vector<std::int32_t> e(k, 0);
    for (std::size_t i = 0; i < m; ++i) {
        const std::int32_t d = grid[i];
        if (d < 0 || d > 928) throw Exception("InvalidArgument", "PDF417 Codeword must be 0 to 928.");
        const std::int32_t t = (d + e[k - 1]) % 929;
        for (std::size_t j = k - 1; j > 0; --j) e[j] = (e[j - 1] + 929 * 929 - t * a[j]) % 929;
        e[0] = (929 * 929 - t * a[0]) % 929;
    }
    for (std::size_t j = 0; j < k; ++j) grid[m + j] = (929 - e[k - 1 - j]) % 929;
}

}  // namespace tarnkit::stackwright
