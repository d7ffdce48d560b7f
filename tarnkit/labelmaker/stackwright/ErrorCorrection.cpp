// Error-correction level choice and the Reed-Solomon codewords over GF(929).

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tarnkit/labelmaker/stackwright/StackwrightCore.h"
#include "tarnkit/labelmaker/stackwright/StackwrightTables.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit::stackwright {
namespace {

// Reed-Solomon division without a reduction per step. With e the remainder so far (e[k-1] the
// highest term), one data codeword d does
//     t = (d + e[k-1]) mod 929;  e[j] = e[j-1] + t * (929 - a[j]);  e[0] = t * (929 - a[0])
// and the e[j] are left unreduced: each is a sum of at most k products below 929 * 929, so even
// at k = 512 it stays below 2^31, and only t needs the modulo. Kept in a window that slides one
// place per codeword (e[j] at work[i + k - 1 - j] before codeword i), the step is
//     work[i + 1 .. i + k] += t * c[0 .. k - 1]    with c[x] = 929 - a[k - 1 - x],
// and after the last codeword work[m + j] holds e[k - 1 - j], the order the grid wants.
// Codewords go in blocks of kLanes: the block's t follow from its own first kLanes entries and
// each other, then one pass adds all of the block's products to the window, kLanes entries at a time.

constexpr std::size_t kLanes = 4;
constexpr std::size_t kMaxData = 928;
constexpr std::size_t kMaxCorrection = 512;

// c per level, with kLanes zeros before and 2 * kLanes after, so shifted reads need no bounds.
struct NegatedFactors {
    std::array<std::array<std::int32_t, kMaxCorrection + 3 * kLanes>, 9> levels{};
    NegatedFactors() {
        const auto& tables = StackwrightTables::errorCorrectionTables();
        for (std::size_t l = 0; l < 9; ++l) {
            const auto& a = tables[l];
            for (std::size_t x = 0; x < a.size(); ++x) levels[l][kLanes + x] = 929 - a[a.size() - 1 - x];
        }
    }
};

const std::int32_t* negatedFactors(std::size_t level) {
    static const NegatedFactors factors;
    return factors.levels[level].data() + kLanes;
}

// work[p .. p + kLanes - 1] += the products of t[0 .. kLanes - 1] with c, where t[s] meets c at
// c[p - 1 - s + lane] (relative to the block's first codeword at 0).
#if defined(__SSE2__)
inline void addProducts(std::int32_t* work, const std::int32_t* c, const std::int32_t (&t)[kLanes]) {
    // The products fit 16 x 16 bits: multiply-add of 16-bit pairs with zero high halves.
    __m128i sum = _mm_loadu_si128(reinterpret_cast<const __m128i*>(work));
    for (std::size_t s = 0; s < kLanes; ++s) {
        const __m128i factors = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c - s));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(factors, _mm_set1_epi32(t[s])));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(work), sum);
}
#else
inline void addProducts(std::int32_t* work, const std::int32_t* c, const std::int32_t (&t)[kLanes]) {
    for (std::ptrdiff_t lane = 0; lane < std::ptrdiff_t{kLanes}; ++lane)
        for (std::ptrdiff_t s = 0; s < std::ptrdiff_t{kLanes}; ++s) work[lane] += t[s] * c[lane - s];
}
#endif

void divide(const std::int32_t* data, std::size_t m, const std::int32_t* c, std::size_t k, std::int32_t* work) {
    for (std::size_t i = 0; i < m; i += kLanes) {
        const std::size_t n = std::min(kLanes, m - i);
        std::int32_t t[kLanes] = {};
        for (std::size_t s = 0; s < n; ++s) {
            std::uint32_t v = static_cast<std::uint32_t>(data[i + s] + work[i + s]);
            for (std::size_t r = 0; r < s; ++r) v += static_cast<std::uint32_t>(t[r] * c[s - 1 - r]);
            t[s] = static_cast<std::int32_t>(v % 929);
        }
        // The block's own entries are used up; its products reach k entries past its last codeword.
        for (std::size_t p = n; p < n + k; p += kLanes) addProducts(work + i + p, c + p - 1, t);
    }
}

}  // namespace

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
    const std::size_t k = std::size_t{2} << l;
    if (grid.empty() || grid[0] < 0 || static_cast<std::size_t>(grid[0]) + k > grid.size())
        throw Exception("InvalidArgument",
                        "PDF417 Codeword grid must hold its data codewords and the error correction.");
    const std::size_t m = static_cast<std::size_t>(grid[0]);
    // The first codeword is also the count: at most 928 data codewords pass.
    for (std::size_t i = 0; i < m; ++i)
        if (grid[i] < 0 || grid[i] > 928) throw Exception("InvalidArgument", "PDF417 Codeword must be 0 to 928.");
    const std::int32_t* factors = negatedFactors(static_cast<std::size_t>(l));
    alignas(16) std::int32_t work[kMaxData + kMaxCorrection + 3 * kLanes];
    std::fill_n(work, m + k + 2 * kLanes, 0);
    divide(grid.data(), m, factors, k, work);
    for (std::size_t j = 0; j < k; ++j) grid[m + j] = static_cast<std::int32_t>((929 - work[m + j] % 929) % 929);
}

}  // namespace tarnkit::stackwright
