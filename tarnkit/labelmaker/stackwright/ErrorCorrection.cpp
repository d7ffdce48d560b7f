// Error-correction level choice and the Reed-Solomon codewords over GF(929).

#include <algorithm>
#include <array>
#include <vector>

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
// place per codeword, starting as the data (d_i + e[k-1] at work[i] when codeword i comes), the
// step is
//     work[i + 1 .. i + k] += t * c[0 .. k - 1]    with c[x] = 929 - a[k - 1 - x],
// and after the last codeword work[m + j] holds e[k - 1 - j], the order the grid wants.
// Codewords go in blocks of kBlock. Within a block, t_s = (x_s + sum over r < s of c[s-1-r] t_r)
// mod 929 with x_s = work[i + s] before the block; as t_r and x_r + ... agree modulo 929, each
// t_s is a fixed combination of the x alone (the block's mix), so the block's t do not wait for
// one another. One pass then adds all of the block's products to the window, kLanes at a time.

constexpr std::size_t kLanes = 4;
constexpr std::size_t kBlock = 8;
constexpr std::size_t kMaxData = 928;
constexpr std::size_t kMaxCorrection = 512;

struct LevelFactors {
    // c with kBlock zeros before and kBlock + kLanes after, so shifted reads need no bounds.
    std::array<std::int32_t, kBlock + kMaxCorrection + kBlock + kLanes> padded{};
    // t_s = (sum over j <= s of mix[s][j] * x_j) mod 929.
    std::array<std::array<std::uint64_t, kBlock>, kBlock> mix{};
    const std::int32_t* c() const { return padded.data() + kBlock; }
};

struct AllLevelFactors {
    std::array<LevelFactors, 9> levels;
    AllLevelFactors() {
        const auto& tables = StackwrightTables::errorCorrectionTables();
        for (std::size_t l = 0; l < 9; ++l) {
            LevelFactors& f = levels[l];
            const auto& a = tables[l];
            for (std::size_t x = 0; x < a.size(); ++x) f.padded[kBlock + x] = 929 - a[a.size() - 1 - x];
            const std::int32_t* c = f.c();
            for (std::size_t s = 0; s < kBlock; ++s) {
                f.mix[s][s] = 1;
                for (std::size_t j = 0; j < s; ++j) {
                    std::uint64_t sum = 0;
                    for (std::size_t r = j; r < s; ++r) sum += static_cast<std::uint64_t>(c[s - 1 - r]) * f.mix[r][j];
                    f.mix[s][j] = sum % 929;
                }
            }
        }
    }
};

const LevelFactors& levelFactors(std::size_t level) {
    static const AllLevelFactors factors;
    return factors.levels[level];
}

// v mod 929 for v below 2^54: the quotient from a multiply by 2^64 / 929, rounded up.
std::uint32_t mod929(std::uint64_t v) {
    constexpr std::uint64_t kInverse = ~std::uint64_t{0} / 929 + 1;
    const auto q = static_cast<std::uint64_t>((static_cast<unsigned __int128>(v) * kInverse) >> 64);
    return static_cast<std::uint32_t>(v - q * 929);
}

// work[0 .. kLanes - 1] += the products of the block's t with c, where t[s] meets c[lane - s].
#if defined(__SSE2__)
inline void addProducts(std::int32_t* work, const std::int32_t* c, const __m128i (&t)[kBlock]) {
    // The products fit 16 x 16 bits: multiply-add of 16-bit pairs with zero high halves.
    __m128i sum = _mm_loadu_si128(reinterpret_cast<const __m128i*>(work));
    for (std::size_t s = 0; s < kBlock; ++s) {
        const __m128i factors = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c - s));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(factors, t[s]));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(work), sum);
}
#else
inline void addProducts(std::int32_t* work, const std::int32_t* c, const std::int32_t (&t)[kBlock]) {
    for (std::ptrdiff_t lane = 0; lane < std::ptrdiff_t{kLanes}; ++lane)
        for (std::ptrdiff_t s = 0; s < std::ptrdiff_t{kBlock}; ++s) work[lane] += t[s] * c[lane - s];
}
#endif

// Divides the m codewords at the start of work (followed by k + kBlock + kLanes zeros).
void divide(std::int32_t* work, std::size_t m, const LevelFactors& f, std::size_t k) {
    const std::int32_t* c = f.c();
    for (std::size_t i = 0; i < m; i += kBlock) {
        const std::size_t n = std::min(kBlock, m - i);
        std::uint64_t x[kBlock];
        for (std::size_t s = 0; s < kBlock; ++s) x[s] = static_cast<std::uint32_t>(work[i + s]);
#if defined(__SSE2__)
        __m128i t[kBlock];
#else
        std::int32_t t[kBlock];
#endif
        for (std::size_t s = 0; s < kBlock; ++s) {
            std::uint64_t v = 0;
            for (std::size_t j = 0; j <= s; ++j) v += f.mix[s][j] * x[j];
            // Past the last codeword (a short last block) there is no t.
            const auto ts = static_cast<std::int32_t>(s < n ? mod929(v) : 0);
#if defined(__SSE2__)
            t[s] = _mm_set1_epi32(ts);
#else
            t[s] = ts;
#endif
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
    std::uint32_t largest = 0;
    for (std::size_t i = 0; i < m; ++i) largest = std::max(largest, static_cast<std::uint32_t>(grid[i]));
    if (largest > 928) throw Exception("InvalidArgument", "PDF417 Codeword must be 0 to 928.");
    errorCorrectionCodewords(grid.first(m), static_cast<std::int32_t>(l), grid.subspan(m, k));
}

void errorCorrectionCodewords(std::span<const std::int32_t> data, std::int32_t level, std::span<std::int32_t> out) {
    const std::size_t m = data.size(), k = out.size();
    alignas(16) std::int32_t local[kMaxData + kMaxCorrection + kBlock + kLanes];
    std::vector<std::int32_t> heap;
    std::int32_t* work = local;
    if (m > kMaxData) {
        // More codewords than a symbol holds: only a direct call of the step gives so many.
        heap.resize(m + k + kBlock + kLanes);
        work = heap.data();
    }
    std::copy_n(data.data(), m, work);
    std::fill_n(work + m, k + kBlock + kLanes, 0);
    divide(work, m, levelFactors(static_cast<std::size_t>(level)), k);
    for (std::size_t j = 0; j < k; ++j) out[j] = static_cast<std::int32_t>((929 - work[m + j] % 929) % 929);
}

}  // namespace tarnkit::stackwright
