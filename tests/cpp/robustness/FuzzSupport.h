#pragma once
// Seeded random inputs for the robustness tests: the same cases on every run.

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tarnkit::test {

class Fuzz {
public:
    explicit Fuzz(std::uint32_t seed) : rng_(seed) {}

    // Uniform in [lo, hi].
    std::int64_t between(std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng_);
    }
    std::int32_t int32(std::int64_t lo, std::int64_t hi) { return static_cast<std::int32_t>(between(lo, hi)); }
    // An index below n (n > 0).
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(between(0, static_cast<std::int64_t>(n) - 1)); }
    bool chance(int percent) { return between(0, 99) < percent; }
    template <typename T>
    const T& pick(const std::vector<T>& from) {
        return from[below(from.size())];
    }

    // Any bytes, NUL included.
    std::string bytes(std::size_t maxLength) {
        std::string out(static_cast<std::size_t>(between(0, static_cast<std::int64_t>(maxLength))), '\0');
        for (char& c : out) c = static_cast<char>(between(0, 255));
        return out;
    }

    // Pieces of text a writer must frame or refuse: quotes, line ends, delimiters, NUL, bytes above
    // 127 (valid UTF-8 and not), every printable character, and `marker` after a character that
    // could end a field early.
    std::string hostileText(std::size_t maxPieces, const std::string& marker) {
        static const std::vector<std::string> pieces = {
            "\"", "'", "\r", "\n", "\r\n", ",", ";", "~", "/", "*", "_", "`", "-", "#", "^", "+",
            std::string(1, '\0'), "\x7f", "\x80", "\xff", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80",
            "\xc3", "\xed\xa0\x80", "AB", "12", " ", "\t"};
        std::string out;
        const auto n = between(0, static_cast<std::int64_t>(maxPieces));
        for (std::int64_t i = 0; i < n; ++i) {
            switch (between(0, 3)) {
                case 0: out += static_cast<char>(between(32, 126)); break;
                case 1: out += static_cast<char>(between(0, 255)); break;
                default: out += pick(pieces); break;
            }
            if (!out.empty() && chance(10)) out += marker;
        }
        return out;
    }

    // Coordinates and sizes, ordinary or not: NaN, infinities, huge, negative, tiny.
    float coordinate() {
        static const std::vector<float> odd = {
            std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
            -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(),
            std::numeric_limits<float>::lowest(), std::numeric_limits<float>::denorm_min(),
            3e9f, -3e9f, 2147483648.0f, -2147483904.0f, 0.0f, -0.0f};
        if (chance(30)) return pick(odd);
        return static_cast<float>(between(-100000, 100000)) / 100.0f;
    }
    std::int32_t integer() {
        static const std::vector<std::int32_t> odd = {std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::int32_t>::max(), -1, 0, 1};
        if (chance(30)) return pick(odd);
        return static_cast<std::int32_t>(between(-2000, 5000));
    }
    // Mostly in [lo, hi], now and then any integer.
    std::int32_t mostly(std::int64_t lo, std::int64_t hi) { return chance(90) ? int32(lo, hi) : integer(); }
    long selector() { return chance(80) ? static_cast<long>(between(-1, 12)) : static_cast<long>(integer()); }

private:
    std::mt19937 rng_;
};

}  // namespace tarnkit::test
