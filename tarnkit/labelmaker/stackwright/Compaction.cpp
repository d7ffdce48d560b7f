// High-level encoding: header codewords, segmentation and the numeric, text and byte compactions.

#include <array>
#include <limits>

#include "tarnkit/labelmaker/stackwright/StackwrightCore.h"
#include "tarnkit/labelmaker/stackwright/StackwrightTables.h"
#include "tarnkit/support/Exception.h"

namespace tarnkit::stackwright {
namespace {

constexpr std::uint8_t kNo = StackwrightTables::kNoTextValue;

bool isDigit(std::uint8_t b) { return b >= '0' && b <= '9'; }
bool isText(std::uint8_t b) { return b == '\t' || b == '\n' || b == '\r' || (b >= 32 && b <= 126); }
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
            encodeTextSegment(s, text);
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
    while (p < end && isText(d[p])) {
        if (!isDigit(d[p])) {
            digits = 0;
        } else if (++digits == kNumericRunMin) {
            p -= kNumericRunMin - 1;  // end before the run that numeric compaction takes
            break;
        }
        ++p;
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
    // Groups of 44 digits; each is the number "1" followed by its digits, written in base 900.
    for (std::int32_t start = 0; start < count; start += 44) {
        const std::int32_t len = count - start < 44 ? count - start : 44;
        std::array<std::uint32_t, 16> limbs{};  // base 900, least significant first
        int used = 1;
        limbs[0] = 1;
        for (std::int32_t i = 0; i < len;) {
            std::uint32_t chunk = 0, scale = 1;
            for (int k = 0; k < 3 && i < len; ++k, ++i) {
                chunk = chunk * 10 + (d[start + i] - '0');
                scale *= 10;
            }
            std::uint32_t carry = chunk;
            for (int j = 0; j < used; ++j) {
                const std::uint32_t v = limbs[j] * scale + carry;
                limbs[j] = v % 900;
                carry = v / 900;
            }
            while (carry) {
                limbs[used++] = carry % 900;
                carry /= 900;
            }
        }
        for (int j = used - 1; j >= 0; --j) s.dataCodewords.push_back(static_cast<std::int32_t>(limbs[j]));
    }
    s.barcodeDataPos += count;
}

void encodeTextSegment(EncoderState& s, std::int32_t count, const PunctuationLookahead& lookahead) {
    const std::uint8_t* d = segmentBytes(s, count);
    if (s.encodingMode != EncodingMode::TEXT) {
        s.dataCodewords.push_back(kLatchText);
        s.encodingMode = EncodingMode::TEXT;
        s.textEncodingMode = TextEncodingMode::UPPER;
    }
    std::vector<std::uint8_t> values;
    values.reserve(static_cast<std::size_t>(count) * 2 + 1);
    TextEncodingMode mode = s.textEncodingMode;
    const std::int32_t start = s.barcodeDataPos;
    for (std::int32_t i = 0; i < count; ++i) {
        s.barcodeDataPos = start + i;  // the byte being encoded, for the punctuation look-ahead
        const std::uint8_t b = d[i];
        const std::uint8_t upper = lookup(kTextUpper, b), lower = lookup(kTextLower, b),
                           mixed = lookup(kTextMixed, b), punct = lookup(kTextPunct, b);
        // A punctuation character: latch when three more follow, else shift for this one.
        auto punctuation = [&](std::initializer_list<std::uint8_t> latch) {
            const std::int32_t remaining = count - 1 - i;
            if ((lookahead ? lookahead(s, remaining) : countPunctuation(s, remaining)) > 0) {
                values.insert(values.end(), latch);
                values.push_back(punct);
                mode = TextEncodingMode::PUNCT;
            } else {
                values.push_back(kSubShiftPunct);
                values.push_back(punct);
            }
        };
        if (mode == TextEncodingMode::PUNCT) {
            if (punct != kNo) {
                values.push_back(punct);
                continue;
            }
            values.push_back(kSubShiftPunct);  // latch back to upper
            mode = TextEncodingMode::UPPER;
        }
        switch (mode) {
            case TextEncodingMode::LOWER:
                if (lower != kNo) {
                    values.push_back(lower);
                } else if (upper != kNo) {
                    values.push_back(kSubLatchLower);  // shift to upper for one character
                    values.push_back(upper);
                } else if (mixed != kNo) {
                    values.push_back(kSubLatchMixed);
                    values.push_back(mixed);
                    mode = TextEncodingMode::MIXED;
                } else if (punct != kNo) {
                    punctuation({kSubLatchMixed, kSubLatchPunct});
                } else {
                    programError(mode);
                }
                break;
            case TextEncodingMode::MIXED:
                if (mixed != kNo) {
                    values.push_back(mixed);
                } else if (lower != kNo) {
                    values.push_back(kSubLatchLower);
                    values.push_back(lower);
                    mode = TextEncodingMode::LOWER;
                } else if (upper != kNo) {
                    values.push_back(kSubLatchMixed);  // latch to upper
                    values.push_back(upper);
                    mode = TextEncodingMode::UPPER;
                } else if (punct != kNo) {
                    punctuation({kSubLatchPunct});
                } else {
                    programError(mode);
                }
                break;
            default:  // UPPER (the shift values are never the recorded sub-mode)
                if (upper != kNo) {
                    values.push_back(upper);
                } else if (lower != kNo) {
                    values.push_back(kSubLatchLower);
                    values.push_back(lower);
                    mode = TextEncodingMode::LOWER;
                } else if (mixed != kNo) {
                    values.push_back(kSubLatchMixed);
                    values.push_back(mixed);
                    mode = TextEncodingMode::MIXED;
                } else if (punct != kNo) {
                    punctuation({kSubLatchMixed, kSubLatchPunct});
                } else {
                    programError(TextEncodingMode::UPPER);
                }
                break;
        }
    }
    if (values.size() % 2 != 0) {
        // The pad 29 is, in the punctuation sub-mode, the latch to upper: readers continue there.
        values.push_back(kSubShiftPunct);
        if (mode == TextEncodingMode::PUNCT) mode = TextEncodingMode::UPPER;
    }
    for (std::size_t i = 0; i < values.size(); i += 2)
        s.dataCodewords.push_back(30 * values[i] + values[i + 1]);
    s.textEncodingMode = mode;
    s.barcodeDataPos = start + count;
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
    std::int32_t i = 0;
    for (; count - i >= 6; i += 6) {
        std::uint64_t v = 0;
        for (int k = 0; k < 6; ++k) v = v << 8 | d[i + k];
        std::int32_t out[5];
        for (int k = 4; k >= 0; --k) {
            out[k] = static_cast<std::int32_t>(v % 900);
            v /= 900;
        }
        s.dataCodewords.insert(s.dataCodewords.end(), out, out + 5);
    }
    for (; i < count; ++i) s.dataCodewords.push_back(d[i]);
    s.barcodeDataPos += count;
}

}  // namespace tarnkit::stackwright
