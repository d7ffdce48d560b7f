// High-level encoding: header codewords, segmentation and the numeric, text and byte compactions.

#include <array>
#include <cstring>
#include <limits>
#include <memory>

#include "tarnkit/labelmaker/stackwright/StackwrightCore.h"
#include "tarnkit/labelmaker/stackwright/StackwrightTables.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit::stackwright {
namespace {

constexpr std::uint8_t kNo = StackwrightTables::kNoTextValue;

// Byte classes: text bytes (tab, line feed, carriage return, 32..126) and digits.
constexpr std::uint8_t kTextByte = 1, kDigitByte = 2;
constexpr std::array<std::uint8_t, 256> kByteClass = [] {
    std::array<std::uint8_t, 256> classes{};
    for (std::size_t b = 0; b < 256; ++b) {
        if (b == '\t' || b == '\n' || b == '\r' || (b >= 32 && b <= 126)) classes[b] |= kTextByte;
        if (b >= '0' && b <= '9') classes[b] |= kDigitByte;
    }
    return classes;
}();

bool isDigit(std::uint8_t b) { return kByteClass[b] & kDigitByte; }
bool isText(std::uint8_t b) { return kByteClass[b] & kTextByte; }
std::uint8_t lookup(const TextTable& table, std::uint8_t b) { return b < 128 ? table[b] : kNo; }

// The readable end of the data: the working state may have been set by hand.
std::int32_t dataEnd(const EncoderState& s) {
    if (!s.barcodeBinaryData) return 0;
    const auto size = s.barcodeBinaryData->size();
    const auto length = s.barcodeDataLength < 0 ? 0 : static_cast<std::size_t>(s.barcodeDataLength);
    return static_cast<std::int32_t>(length < size ? length : size);
}

// The next `count` bytes of the data, after checking that they exist.
const std::uint8_t* segmentBytes(const EncoderState& s, std::int32_t count) {
    if (count < 1 || s.barcodeDataPos < 0 || count > dataEnd(s) - s.barcodeDataPos)
        throw Exception("InvalidArgument", "PDF417 Segment length is outside the data.");
    return s.barcodeBinaryData->data() + s.barcodeDataPos;
}

// Text compaction as a table: for each sub-mode's rules and each byte, the values written and
// the sub-mode after them. UPPER: upper, lower (27 latch), mixed (28 latch), punctuation (29
// shift, or 28 25 latch); LOWER: lower, upper (27 shift), mixed (28 latch), punctuation (29 shift,
// or 28 25 latch); MIXED: mixed, lower (27 latch), upper (28 latch), punctuation (29 shift, or 25
// latch); PUNCT: punctuation, or 29 (latch to upper) and then the UPPER rules.
struct TextAction {
    static constexpr std::uint8_t kKeep = 0xFF;  // the sub-mode stays as it is
    static constexpr std::uint8_t kPunctuationOnly = 1;  // the shift below, or a latch (see latchToPunctuation)
    static constexpr std::uint8_t kNoValue = 2;
    std::array<std::uint8_t, 3> values{};
    std::uint8_t count = 0;
    std::uint8_t mode = kKeep;
    std::uint8_t flags = 0;
};

enum TextRules : std::size_t { kRulesUpper, kRulesLower, kRulesMixed, kRulesPunct };
using TextActions = std::array<std::array<TextAction, 256>, 4>;

constexpr std::uint8_t modeValue(TextEncodingMode mode) { return static_cast<std::uint8_t>(mode); }

TextActions makeTextActions() {
    TextActions actions{};
    for (std::size_t b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const std::uint8_t upper = lookup(kTextUpper, byte), lower = lookup(kTextLower, byte),
                           mixed = lookup(kTextMixed, byte), punct = lookup(kTextPunct, byte);
        auto one = [](std::uint8_t v, std::uint8_t mode) { return TextAction{{v, 0, 0}, 1, mode, 0}; };
        auto two = [](std::uint8_t a, std::uint8_t v, std::uint8_t mode) { return TextAction{{a, v, 0}, 2, mode, 0}; };
        const TextAction shiftPunct{{kSubShiftPunct, punct, 0}, 2, TextAction::kKeep, TextAction::kPunctuationOnly};
        const TextAction none{{}, 0, TextAction::kKeep, TextAction::kNoValue};
        const std::uint8_t toLower = modeValue(TextEncodingMode::LOWER), toMixed = modeValue(TextEncodingMode::MIXED),
                           toUpper = modeValue(TextEncodingMode::UPPER);
        TextAction& u = actions[kRulesUpper][b];
        u = upper != kNo   ? one(upper, TextAction::kKeep)
            : lower != kNo ? two(kSubLatchLower, lower, toLower)
            : mixed != kNo ? two(kSubLatchMixed, mixed, toMixed)
            : punct != kNo ? shiftPunct
                           : none;
        actions[kRulesLower][b] = lower != kNo   ? one(lower, TextAction::kKeep)
                                  : upper != kNo ? two(kSubLatchLower, upper, TextAction::kKeep)
                                  : mixed != kNo ? two(kSubLatchMixed, mixed, toMixed)
                                  : punct != kNo ? shiftPunct
                                                 : none;
        actions[kRulesMixed][b] = mixed != kNo   ? one(mixed, TextAction::kKeep)
                                  : lower != kNo ? two(kSubLatchLower, lower, toLower)
                                  : upper != kNo ? two(kSubLatchMixed, upper, toUpper)
                                  : punct != kNo ? shiftPunct
                                                 : none;
        // From PUNCT a byte outside punctuation latches to upper and is then taken by its rules,
        // which end in a definite sub-mode (UPPER where they keep it).
        TextAction& p = actions[kRulesPunct][b];
        if (punct != kNo) {
            p = one(punct, TextAction::kKeep);
        } else if (u.flags & TextAction::kNoValue) {
            p = u;
        } else {
            p = TextAction{{kSubShiftPunct, u.values[0], u.values[1]}, static_cast<std::uint8_t>(u.count + 1),
                           u.mode == TextAction::kKeep ? toUpper : u.mode, 0};
        }
    }
    return actions;
}

// The rules of a sub-mode; the two shift values (never recorded by the encoder) take UPPER's.
std::size_t rulesOf(TextEncodingMode mode) {
    switch (mode) {
        case TextEncodingMode::LOWER: return kRulesLower;
        case TextEncodingMode::MIXED: return kRulesMixed;
        case TextEncodingMode::PUNCT: return kRulesPunct;
        default: return kRulesUpper;
    }
}

const TextActions& textActions() {
    static const TextActions actions = makeTextActions();
    return actions;
}

// The latch that replaces the shift of a punctuation-only byte when a run follows.
TextAction latchToPunctuation(const TextAction& shift, std::size_t rules) {
    const std::uint8_t punct = shift.values[1], toPunct = modeValue(TextEncodingMode::PUNCT);
    if (rules == kRulesMixed) return TextAction{{kSubLatchPunct, punct, 0}, 2, toPunct, 0};
    return TextAction{{kSubLatchMixed, kSubLatchPunct, punct}, 3, toPunct, 0};
}

bool isPunctuation(std::uint8_t b) { return lookup(kTextPunct, b) != kNo; }

[[noreturn]] void programError(TextEncodingMode mode) {
    const char* reason = mode == TextEncodingMode::LOWER ? "Program error: Text lower submode."
                         : mode == TextEncodingMode::MIXED ? "Program error: Text mixed submode."
                                                          : "Program error: Text upper submode.";
    throw Exception("ApplicationException", reason);
}

}  // namespace

void encodeText(EncoderState& s, const std::optional<std::string>& text) {
    if (!text || text->empty())
        throw Exception("InvalidArgument", "PDF417 Input barcode data string is null or empty.");
    s.barcodeStringData = text;
    auto bytes = convertToCharset(*text, s.globalLabelIDCharacterSet);
    encodeBytes(s, bytes ? std::make_shared<const Bytes>(std::move(*bytes)) : nullptr);
}

void encodeBytes(EncoderState& s, std::shared_ptr<const Bytes> data) {
    s.matrix.reset();
    s.dataRows = 0;
    s.dataColumns = 0;
    if (!data || data->empty())
        throw Exception("InvalidArgument", "PDF417 Input binary barcode data is null or empty");
    if (data->size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw Exception("ApplicationException", "PDF417 barcode data overflow");
    s.barcodeBinaryData = std::move(data);
    dataEncoding(s);
    setErrorCorrectionLevel(s);
    sizeAutomatically(s);
}

void writeHeaderCodewords(EncoderState& s) {
    s.dataCodewords.clear();
    s.dataCodewords.push_back(0);  // length slot, filled in by the matrix
    const auto& charset = s.globalLabelIDCharacterSet;
    if (charset && charset->find_first_not_of(" \t") != std::string::npos) {
        if (!charsetPart(*charset, Rules{}))
            throw Exception("InvalidArgument",
                            "PDF417 Character set code in error. Must be ISO-8859-n (1-9, 13, 15). "
                            "Default is ISO-8859-1.");
        s.dataCodewords.push_back(kGliCharacterSet);
        s.dataCodewords.push_back(charsetEci(*charset));
    }
    if (const std::int32_t g = s.globalLabelIDGeneralPurpose; g != 0) {
        if (g < 900 || g > 810899)
            throw Exception("InvalidArgument",
                            "PDF417 Global label identifier general purpose value. Must be 900 to 810899 "
                            "or zero. Default is not used or zero value.");
        s.dataCodewords.push_back(kGliGeneralPurpose);
        s.dataCodewords.push_back(g / 900 - 1);
        s.dataCodewords.push_back(g % 900);
    }
    if (const std::int32_t u = s.globalLabelIDUserDefined; u != 0) {
        if (u < 810900 || u > 811799)
            throw Exception("InvalidArgument",
                            "PDF417 Global label identifier user defined value. Must be 810900 to 811799 "
                            "or zero. Default is not used or zero value.");
        s.dataCodewords.push_back(kGliUserDefined);
        s.dataCodewords.push_back(u - 810900);
    }
}

void dataEncoding(EncoderState& s) {
    writeHeaderCodewords(s);
    encodeData(s);
}

void encodeData(EncoderState& s, const Rules& rules) {
    s.barcodeDataPos = 0;
    s.barcodeDataLength = s.barcodeBinaryData ? static_cast<std::int32_t>(s.barcodeBinaryData->size()) : 0;
    if (s.barcodeDataLength == 0) return;

    if (s.encodingControl == EncodingControl::BYTE_ONLY) {
        // The compaction mode left by the previous encoding decides between 913 and 901.
        encodeByteSegment(s, s.barcodeDataLength);
        return;
    }
    // A symbol starts in text compaction, upper sub-mode.
    s.encodingMode = EncodingMode::TEXT;
    s.textEncodingMode = TextEncodingMode::UPPER;
    while (s.barcodeDataPos < s.barcodeDataLength) {
        if (s.encodingControl == EncodingControl::AUTO) {
            const std::int32_t digits = countDigits(s);
            if (digits >= kNumericRunMin) {
                encodeNumericSegment(s, digits);
                continue;
            }
        }
        const std::int32_t text = countText(s);
        if (text >= kTextRunMin)
            encodeTextSegment(s, text, {}, rules);
        else
            encodeByteSegment(s, countBytes(s));
    }
}

std::int32_t countDigits(const EncoderState& s) {
    const std::int32_t end = dataEnd(s);
    if (s.barcodeDataPos < 0) return 0;
    const std::uint8_t* d = s.barcodeBinaryData ? s.barcodeBinaryData->data() : nullptr;
    std::int32_t p = s.barcodeDataPos;
    while (p < end && isDigit(d[p])) ++p;
    return p < s.barcodeDataPos ? 0 : p - s.barcodeDataPos;
}

std::int32_t countText(const EncoderState& s) {
    const std::int32_t end = dataEnd(s);
    if (s.barcodeDataPos < 0 || s.barcodeDataPos >= end) return 0;
    const std::uint8_t* d = s.barcodeBinaryData->data();
    std::int32_t p = s.barcodeDataPos;
    std::int32_t digits = 0;
    for (; p < end; ++p) {
        const std::uint8_t c = kByteClass[d[p]];
        if (!(c & kTextByte)) break;
        digits = c & kDigitByte ? digits + 1 : 0;
        if (digits == kNumericRunMin) {
            p -= kNumericRunMin - 1;  // end before the run that numeric compaction takes
            break;
        }
    }
    return p - s.barcodeDataPos;
}

std::int32_t countBytes(const EncoderState& s) {
    const std::int32_t end = dataEnd(s);
    if (s.barcodeDataPos < 0 || s.barcodeDataPos >= end) return 1;
    const std::uint8_t* d = s.barcodeBinaryData->data();
    std::int32_t p = s.barcodeDataPos;
    std::int32_t text = 0;
    while (p < end) {
        if (!isText(d[p])) {
            text = 0;
        } else if (++text == kTextRunMin) {
            p -= kTextRunMin - 1;  // end before the run that text compaction takes
            break;
        }
        ++p;
    }
    const std::int32_t n = p - s.barcodeDataPos;
    return n < 1 ? 1 : n;
}

std::int32_t countPunctuation(const EncoderState& s, std::int32_t remaining) {
    // The three bytes after the byte being encoded (at barcodeDataPos).
    // A position at or past the end has no bytes after it (and no successor at the type's limit).
    if (remaining < 3 || s.barcodeDataPos < 0 || s.barcodeDataPos >= dataEnd(s)) return 0;
    return punctuationRunAt(s, s.barcodeDataPos + 1) ? 3 : 0;
}

bool punctuationRunAt(const EncoderState& s, std::int32_t from) {
    if (from < 0 || from > dataEnd(s) - 3) return false;
    const std::uint8_t* d = s.barcodeBinaryData->data() + from;
    for (int i = 0; i < 3; ++i)
        if (lookup(kTextPunct, d[i]) == kNo) return false;
    return true;
}

void encodeNumericSegment(EncoderState& s, std::int32_t count) {
    const std::uint8_t* d = segmentBytes(s, count);
    for (std::int32_t i = 0; i < count; ++i)
        if (!isDigit(d[i])) throw Exception("InvalidArgument", "PDF417 Numeric segment holds a non-digit.");
    s.dataCodewords.push_back(kLatchNumeric);
    s.encodingMode = EncodingMode::NUMERIC;
    appendNumericGroups(s, count);
}

void appendNumericGroups(EncoderState& s, std::int32_t count) {
    const std::uint8_t* d = s.barcodeBinaryData->data() + s.barcodeDataPos;
    // Groups of 44 digits; each is the number "1" followed by its digits, written in base 900.
    // The number is built nine digits at a time in limbs of 900^3 (three codewords each).
    constexpr std::uint64_t kLimb = 900 * 900 * 900;
    for (std::int32_t start = 0; start < count; start += 44) {
        const std::int32_t len = count - start < 44 ? count - start : 44;
        std::array<std::uint64_t, 6> limbs{};  // least significant first; 900^18 > 2 x 10^44
        int used = 1;
        limbs[0] = 1;
        for (std::int32_t i = 0; i < len;) {
            const std::int32_t take = i == 0 && len % 9 != 0 ? len % 9 : 9;
            std::uint64_t carry = 0, scale = 1;
            for (std::int32_t k = 0; k < take; ++k, ++i) {
                carry = carry * 10 + static_cast<std::uint64_t>(d[start + i] - '0');
                scale *= 10;
            }
            for (int j = 0; j < used; ++j) {
                const std::uint64_t v = limbs[j] * scale + carry;  // below 900^3 x 10^9 + 10^9
                limbs[j] = v % kLimb;
                carry = v / kLimb;
            }
            for (; carry != 0; carry /= kLimb) limbs[used++] = carry % kLimb;
        }
        std::array<std::int32_t, 18> digits;  // base 900, least significant first
        int n = 0;
        for (int j = 0; j < used; ++j) {
            const auto limb = static_cast<std::int32_t>(limbs[j]);
            digits[n++] = limb % 900;
            digits[n++] = limb / 900 % 900;
            digits[n++] = limb / (900 * 900);
        }
        while (digits[n - 1] == 0) --n;  // the leading 1 keeps the number above zero
        for (int j = n - 1; j >= 0; --j) s.dataCodewords.push_back(digits[j]);
    }
    s.barcodeDataPos += count;
}

namespace {

// Runs the sub-mode rules over `count` text bytes d from the position on, handing each action's
// values to `out`; returns the sub-mode reached (before any pad).
template <class Out>
TextEncodingMode runText(EncoderState& s, const std::uint8_t* d, std::int32_t count,
                         const PunctuationLookahead& lookahead, const Rules& rules, Out&& out) {
    const std::int32_t start = s.barcodeDataPos;
    TextEncodingMode mode = s.textEncodingMode;
    std::size_t group = rulesOf(mode);
    const TextActions& actions = textActions();
    const TextAction* table = actions[group].data();
    for (std::int32_t i = 0; i < count; ++i) {
        TextAction a = table[d[i]];
        if (a.flags != 0) [[unlikely]] {
            if (a.flags & TextAction::kNoValue) {
                s.barcodeDataPos = start + i;
                programError(group == kRulesLower ? TextEncodingMode::LOWER
                             : group == kRulesMixed ? TextEncodingMode::MIXED
                                                     : TextEncodingMode::UPPER);
            }
            // Punctuation only: latch when three more punctuation bytes follow, else shift.
            const std::int32_t remaining = count - 1 - i;
            bool latch = false;
            if (lookahead) {
                s.barcodeDataPos = start + i;  // the byte being encoded
                latch = lookahead(s, remaining) > 0;
            } else if (rules.punctuationLookaheadPastSegment) {
                latch = remaining >= 1 && punctuationRunAt(s, start + i + 1);
            } else {
                latch = remaining >= 3 && isPunctuation(d[i + 1]) && isPunctuation(d[i + 2]) && isPunctuation(d[i + 3]);
            }
            if (latch) a = latchToPunctuation(a, group);
        }
        out(a);
        // Mostly the sub-mode stays: a branch, so the next byte's look-up need not wait for it.
        if (a.mode != TextAction::kKeep) [[unlikely]] {
            mode = static_cast<TextEncodingMode>(a.mode);
            group = rulesOf(mode);
            table = actions[group].data();
        }
    }
    return mode;
}

}  // namespace

void encodeTextSegment(EncoderState& s, std::int32_t count, const PunctuationLookahead& lookahead,
                       const Rules& rules) {
    const std::uint8_t* d = segmentBytes(s, count);
    if (s.encodingMode != EncodingMode::TEXT) {
        s.dataCodewords.push_back(kLatchText);
        s.encodingMode = EncodingMode::TEXT;
        s.textEncodingMode = TextEncodingMode::UPPER;
    }
    // At most three sub-mode values per byte, one pad, and the slack of a whole action's write.
    const std::size_t room = 3 * static_cast<std::size_t>(count) + 2;
    std::array<std::uint8_t, 1024> local;
    std::unique_ptr<std::uint8_t[]> heap;
    std::uint8_t* const values = room <= local.size() ? local.data() : (heap = std::make_unique_for_overwrite<std::uint8_t[]>(room)).get();
    std::uint8_t* out = values;
    const std::int32_t start = s.barcodeDataPos;
    TextEncodingMode mode = runText(s, d, count, lookahead, rules, [&out](const TextAction& a) {
        std::memcpy(out, a.values.data(), a.values.size());
        out += a.count;
    });
    if ((out - values) % 2 != 0) {
        // The pad 29 is, in the punctuation sub-mode, the latch to upper: readers continue there.
        *out++ = kSubShiftPunct;
        if (mode == TextEncodingMode::PUNCT) mode = TextEncodingMode::UPPER;
    }
    const std::size_t pairs = static_cast<std::size_t>(out - values) / 2, at = s.dataCodewords.size();
    s.dataCodewords.resize(at + pairs);
    std::int32_t* codewords = s.dataCodewords.data() + at;
    for (std::size_t j = 0; j < pairs; ++j) codewords[j] = 30 * values[2 * j] + values[2 * j + 1];
    s.textEncodingMode = mode;
    s.barcodeDataPos = start + count;
}

TextEncodingMode textSubModeReached(const EncoderState& s, std::int32_t count, const PunctuationLookahead& lookahead,
                                    const Rules& rules) {
    EncoderState t;
    t.barcodeBinaryData = s.barcodeBinaryData;
    t.barcodeDataLength = s.barcodeDataLength;
    t.barcodeDataPos = s.barcodeDataPos;
    t.encodingMode = s.encodingMode;
    t.textEncodingMode = s.textEncodingMode;
    return runText(t, segmentBytes(t, count), count, lookahead, rules, [](const TextAction&) {});
}

void encodeByteSegment(EncoderState& s, std::int32_t count) {
    const std::uint8_t* d = segmentBytes(s, count);
    if (count == 1 && s.encodingMode == EncodingMode::TEXT) {
        s.dataCodewords.push_back(kShiftByte);
        s.dataCodewords.push_back(d[0]);
        s.barcodeDataPos += 1;
        return;
    }
    s.dataCodewords.push_back(count % 6 == 0 ? kLatchByteMultipleOf6 : kLatchByte);
    s.encodingMode = EncodingMode::BYTE;
    // Six bytes as five base-900 digits; the rest one codeword per byte.
    const std::size_t groups = static_cast<std::size_t>(count / 6), at = s.dataCodewords.size();
    s.dataCodewords.resize(at + 5 * groups + static_cast<std::size_t>(count % 6));
    std::int32_t* out = s.dataCodewords.data() + at;
    for (std::size_t g = 0; g < groups; ++g, d += 6, out += 5) {
        std::uint64_t v = 0;
        for (int k = 0; k < 6; ++k) v = v << 8 | d[k];
        // Below 2^48: the top three digits and the bottom two, each part in 32 bits.
        const auto high = static_cast<std::uint32_t>(v / (900 * 900)), low = static_cast<std::uint32_t>(v % (900 * 900));
        out[0] = static_cast<std::int32_t>(high / (900 * 900));
        out[1] = static_cast<std::int32_t>(high / 900 % 900);
        out[2] = static_cast<std::int32_t>(high % 900);
        out[3] = static_cast<std::int32_t>(low / 900);
        out[4] = static_cast<std::int32_t>(low % 900);
    }
    for (std::int32_t i = 0; i < count % 6; ++i) out[i] = d[i];
    s.barcodeDataPos += count;
}

}  // namespace tarnkit::stackwright
