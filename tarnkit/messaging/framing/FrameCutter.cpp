/*
 * Cuts a byte stream into complete JSON objects, however the bytes are split between calls. Bytes
 * are appended to a buffer and next runs a resumable state machine over them, checking JSON syntax
 * as it looks for the closing brace, so an unfinished frame continues where it stopped. head_
 * marks the first byte still needed, start_ the current frame's opening brace and pos_ the next
 * byte to scan. Bad input is dropped with a notice instead of an exception, and scanning picks up
 * again at a later "{". The free functions at the end run a temporary cutter over one text.
 */
#include "tarnkit/messaging/framing/FrameCutter.h"

#include <charconv>
#include <cstdio>
#include <system_error>

#include "tarnkit/support/Utf8.h"

namespace tarnkit {
namespace {

// Counts source bytes, not printed characters: an unprintable byte takes four, so a preview can
// reach 40 * 4 + 3 = 163 characters.
constexpr std::size_t kPreviewBytes = 40;

bool isJsonSpace(std::uint8_t b) { return b == ' ' || b == '\t' || b == '\n' || b == '\r'; }

bool isDigit(std::uint8_t b) { return b >= '0' && b <= '9'; }

int hexValue(std::uint8_t b) {
    if (b >= '0' && b <= '9') return b - '0';
    if (b >= 'a' && b <= 'f') return b - 'a' + 10;
    if (b >= 'A' && b <= 'F') return b - 'A' + 10;
    return -1;
}

// The first bytes of a piece of the stream, printable in one log line.
std::string preview(std::string_view bytes) {
    std::string out;
    std::size_t shown = bytes.size() < kPreviewBytes ? bytes.size() : kPreviewBytes;
    for (std::size_t i = 0; i < shown; ++i) {
        auto b = static_cast<std::uint8_t>(bytes[i]);
        // The backslash is escaped too, so a literal one in the data cannot be mistaken for the
        // start of an escape.
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += static_cast<char>(b);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    if (shown < bytes.size()) out += "...";
    return out;
}

// Number states: what has been read of "-? (0 | [1-9][0-9]*) (.[0-9]+)? ([eE][+-]?[0-9]+)?".
enum NumberState : std::uint8_t {
    kMinus, kZero, kInt, kDot, kFrac, kExpMark, kExpSign, kExp,
};

// Whether a JSON number is too large for a double, which the JSON parser refuses. Numbers too
// small for one read as zero there, so only the decimal magnitude decides between the two.
bool overflowsDouble(std::string_view number) {
    // Expects a complete JSON number: number[0] and the byte after the exponent mark are read
    // without a bounds check.
    double value = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    // from_chars reports this same error for too large and too small, so the rest works out which
    // one it was.
    if (ec != std::errc::result_out_of_range) return false;
    std::size_t i = number[0] == '-' ? 1 : 0;
    long long magnitude = 0;  // power of ten of the first significant digit, before the exponent
    bool significant = false;
    long long digitsBeforePoint = 0;
    for (; i < number.size() && isDigit(static_cast<std::uint8_t>(number[i])); ++i) {
        if (number[i] != '0') significant = true;
        if (significant) ++digitsBeforePoint;
    }
    // The power of ten of the first non-zero digit: "125" gives 2 and "0.005" gives -3.
    if (significant) {
        magnitude = digitsBeforePoint - 1;
    } else if (i < number.size() && number[i] == '.') {
        for (++i, magnitude = -1; i < number.size() && number[i] == '0'; ++i) --magnitude;
    }
    while (i < number.size() && number[i] != 'e' && number[i] != 'E') ++i;
    long long exponent = 0;
    if (i < number.size()) {
        bool negative = number[++i] == '-';
        if (number[i] == '-' || number[i] == '+') ++i;
        // The bound stops the sum from overflowing on an absurdly long exponent; by then its sign
        // alone settles the answer.
        for (; i < number.size() && exponent < 1000000000; ++i) exponent = exponent * 10 + (number[i] - '0');
        if (negative) exponent = -exponent;
    }
    // The sign is enough, as out-of-range values lie far from 1 on either side: "1e400" gives 0 +
    // 400 and is too large, "0.005e-400" gives -3 - 400 and is not.
    return magnitude + exponent > 0;
}

}  // namespace

FrameCutter::FrameCutter(FrameLimits limits) : limits_(limits) {}

void FrameCutter::append(std::string_view bytes) {
    compact();
    buffer_.append(bytes.data(), bytes.size());
}

// Returns every frame completed by these bytes. A partial frame stays buffered, together with its
// scan state, for the next call.
FrameCut FrameCutter::feed(std::string_view bytes) {
    FrameCut cut;
    append(bytes);
    while (auto frame = next(cut.notices)) cut.frames.push_back(std::move(*frame));
    compact();
    return cut;
}

std::string_view FrameCutter::pending() const {
    return std::string_view(buffer_).substr(head_);
}

void FrameCutter::clear() {
    buffer_.clear();
    head_ = pos_ = start_ = 0;
    inFrame_ = discarding_ = false;
    troubleNoted_ = false;
    resetFrameState();
}

// Removes the consumed bytes and shifts the other offsets to match. While an oversized frame is
// being discarded, start_ and possibly numberStart_ lie before head_; they become 0 and must not
// be used to read that frame.
void FrameCutter::compact() {
    if (head_ == 0) return;
    buffer_.erase(0, head_);
    pos_ -= head_;
    start_ = start_ >= head_ ? start_ - head_ : 0;
    numberStart_ = numberStart_ >= head_ ? numberStart_ - head_ : 0;
    head_ = 0;
}

void FrameCutter::noteTrouble(std::vector<std::string>& notices, const std::string& notice) {
    // One notice covers a whole stretch of trouble; the next good frame allows a new one.
    if (troubleNoted_) return;
    troubleNoted_ = true;
    notices.push_back(notice);
}

void FrameCutter::dropOversized(std::vector<std::string>& notices) {
    notices.push_back("Dropping a frame longer than " + std::to_string(limits_.maxFrameBytes) + " bytes.");
    // This notice is given even within a noted stretch, and it silences the lesser ones that
    // follow.
    troubleNoted_ = true;
}

void FrameCutter::resetFrameState() {
    // The literal, number and escape fields are not reset, because each is set when its lexical
    // state is entered.
    stack_.clear();
    expect_ = Expect::Value;
    lex_ = Lex::None;
    lowSurrogateRequired_ = false;
    numberOverflows_ = false;
}

// Expects pos_ on the "{"; the caller steps past it afterwards.
void FrameCutter::startFrame() {
    inFrame_ = true;
    start_ = pos_;
    resetFrameState();
    stack_.push_back('{');
    expect_ = Expect::KeyOrClose;
}

void FrameCutter::dropFrame(std::vector<std::string>& notices, const std::string& notice,
                            bool rescan) {
    noteTrouble(notices, notice);
    inFrame_ = false;
    resetFrameState();
    // Read again from the byte after the dropped frame's "{": a good frame may start inside it.
    if (rescan) pos_ = start_ + 1;
    head_ = pos_;
}

// Returns the next good frame, or nothing once the buffer is used up. Dropped frames do not end
// the call; the loop goes on to whatever follows them.
std::optional<std::string> FrameCutter::next(std::vector<std::string>& notices) {
    const std::size_t n = buffer_.size();
    while (pos_ < n) {
        if (!inFrame_) {
            auto b = static_cast<std::uint8_t>(buffer_[pos_]);
            if (isJsonSpace(b)) {
                head_ = ++pos_;
                continue;
            }
            if (b == '{') {
                startFrame();
                ++pos_;
                continue;
            }
            std::size_t runStart = pos_;
            while (pos_ < n && buffer_[pos_] != '{') ++pos_;
            // In {x{"a":1} the first brace fails at "x", scanning resumes just after that brace,
            // "x" is skipped here, and {"a":1} comes out as a frame. Just one notice results,
            // since the failure was already noted.
            noteTrouble(notices, "Skipping bytes between frames: '" +
                                     preview(std::string_view(buffer_).substr(runStart, pos_ - runStart)) +
                                     "'");
            head_ = pos_;
            continue;
        }

        Step step = lex_ == Lex::String ? scanInString(n) : scanByte(buffer_[pos_]);
        // pos_ still rests on the offending byte, so if that byte is a "{" it can open the next
        // frame.
        if (step == Step::Error) {
            if (discarding_) {
                // The oversized frame's bytes are gone; carry on from the offending byte.
                discarding_ = false;
                inFrame_ = false;
                resetFrameState();
                head_ = pos_;
                continue;
            }
            // Reached through a long run inside a string, which moves pos_ many bytes in one step;
            // other steps move one byte and meet the cap check at the bottom of the loop.
            if (pos_ - start_ > limits_.maxFrameBytes) {
                // Already past the cap when it broke: dropped whole, as when the cap is noticed
                // at the end of a window before the offending byte arrives.
                dropOversized(notices);
                inFrame_ = false;
                resetFrameState();
                head_ = pos_;
                continue;
            }
            // Built before dropFrame, which moves pos_ back. The + 1 includes the offending byte.
            std::string piece = preview(std::string_view(buffer_).substr(start_, pos_ + 1 - start_));
            if (errorWasDepth_) {
                dropFrame(notices,
                          "Dropping a frame nested deeper than " + std::to_string(limits_.maxDepth) +
                              " levels: '" + piece + "'",
                          true);
            } else {
                dropFrame(notices, "Dropping a malformed frame: '" + piece + "'", true);
            }
            continue;
        }
        if (step == Step::Closed) {
            inFrame_ = false;
            if (discarding_) {
                discarding_ = false;
                head_ = pos_;
                continue;
            }
            // pos_ is already past the closing brace, so the length counts both braces.
            std::size_t length = pos_ - start_;
            head_ = pos_;
            // The closing step does not reach the check at the bottom of the loop, so the cap is
            // tested here too. A frame of exactly maxFrameBytes passes.
            if (length > limits_.maxFrameBytes) {
                dropOversized(notices);
                continue;
            }
            std::string frame = buffer_.substr(start_, length);
            // The scanner lets bytes from 0x80 up through strings unexamined, so the encoding is
            // checked on the whole frame. Its structure was sound, so it is skipped whole rather
            // than scanned again from inside.
            if (!isValidUtf8(frame)) {
                noteTrouble(notices, "Dropping a frame that is not valid UTF-8: '" + preview(frame) + "'");
                continue;
            }
            if (numberOverflows_) {
                noteTrouble(notices, "Dropping a frame holding a number too large for a double: '" +
                                         preview(frame) + "'");
                continue;
            }
            troubleNoted_ = false;
            return frame;
        }
        // The state machine keeps running over a discarded frame to find its real end, while head_
        // follows so that compact can free the bytes.
        if (discarding_) {
            head_ = pos_;
        } else if (pos_ - start_ > limits_.maxFrameBytes) {
            dropOversized(notices);
            discarding_ = true;
            head_ = pos_;
        }
    }
    return std::nullopt;
}

FrameCutter::Step FrameCutter::scanInString(std::size_t end) {
    // Plain string bytes need no state change: skip them in one run.
    const char* data = buffer_.data();
    std::size_t p = pos_;
    while (p < end) {
        auto b = static_cast<std::uint8_t>(data[p]);
        if (b == '"' || b == '\\' || b < 0x20) break;
        ++p;
    }
    // Must be set before scanByte, which advances pos_ by one from the byte it is given.
    pos_ = p;
    if (p == end) return Step::Continue;
    return scanByte(static_cast<std::uint8_t>(data[p]));
}

// Scans the byte at pos_. On success pos_ moves past it; on an error it stays on it.
FrameCutter::Step FrameCutter::scanByte(std::uint8_t b) {
    errorWasDepth_ = false;
    Step step = Step::Continue;
    switch (lex_) {
    case Lex::String:
        if (b == '"') {
            lex_ = Lex::None;
            if (stringIsKey_) {
                expect_ = Expect::Colon;
            } else {
                step = afterValue();
            }
        } else if (b == '\\') {
            lex_ = Lex::Escape;
        } else if (b < 0x20) {
            // JSON requires control characters in strings to be escaped, so a raw line break
            // breaks the frame.
            return Step::Error;
        }
        break;
    case Lex::Escape:
        if (b == 'u') {
            lex_ = Lex::Unicode;
            hexLeft_ = 4;
            codeUnit_ = 0;
        } else if (b == '"' || b == '\\' || b == '/' || b == 'b' || b == 'f' || b == 'n' ||
                   b == 'r' || b == 't') {
            if (lowSurrogateRequired_) return Step::Error;
            lex_ = Lex::String;
        } else {
            return Step::Error;
        }
        break;
    case Lex::Unicode: {
        int v = hexValue(b);
        if (v < 0) return Step::Error;
        codeUnit_ = codeUnit_ * 16 + static_cast<std::uint32_t>(v);
        if (--hexLeft_ > 0) break;
        bool high = codeUnit_ >= 0xD800 && codeUnit_ <= 0xDBFF;
        bool low = codeUnit_ >= 0xDC00 && codeUnit_ <= 0xDFFF;
        if (lowSurrogateRequired_) {
            if (!low) return Step::Error;
            lowSurrogateRequired_ = false;
            lex_ = Lex::String;
        } else if (high) {
            lowSurrogateRequired_ = true;
            lex_ = Lex::LowEscape;
        } else if (low) {
            return Step::Error;
        } else {
            lex_ = Lex::String;
        }
        break;
    }
    case Lex::LowEscape:
        if (b != '\\') return Step::Error;
        lex_ = Lex::LowU;
        break;
    case Lex::LowU:
        if (b != 'u') return Step::Error;
        lex_ = Lex::Unicode;
        hexLeft_ = 4;
        codeUnit_ = 0;
        break;
    case Lex::Literal:
        if (b != static_cast<std::uint8_t>(literal_[literalPos_])) return Step::Error;
        if (literal_[++literalPos_] == '\0') {
            lex_ = Lex::None;
            step = afterValue();
        }
        break;
    case Lex::Number:
        // A number has no end mark: the first byte that does not fit ends it and falls through to
        // be handled as punctuation. In "12}" the brace ends the number and then closes the
        // object; in "01" the "1" ends the zero and fails, as a comma or a close was due.
        if (numberAccepts(b)) break;
        if (!numberComplete()) return Step::Error;
        // The bytes of an oversized frame are not kept; that frame is dropped anyway.
        if (!discarding_ && overflowsDouble(std::string_view(buffer_).substr(numberStart_, pos_ - numberStart_)))
            numberOverflows_ = true;
        lex_ = Lex::None;
        expect_ = Expect::CommaOrClose;
        [[fallthrough]];
    case Lex::None:
        if (isJsonSpace(b)) break;
        switch (expect_) {
        // The OrClose states apply just after an opening bracket. After a comma Key or Value is
        // expected instead, so {} and [] pass but {"a":1,} and [1,] do not.
        case Expect::KeyOrClose:
            if (b == '}') {
                step = closeContainer(b);
            } else if (b == '"') {
                lex_ = Lex::String;
                stringIsKey_ = true;
            } else {
                return Step::Error;
            }
            break;
        case Expect::Key:
            if (b != '"') return Step::Error;
            lex_ = Lex::String;
            stringIsKey_ = true;
            break;
        case Expect::Colon:
            if (b != ':') return Step::Error;
            expect_ = Expect::Value;
            break;
        case Expect::ValueOrClose:
            step = b == ']' ? closeContainer(b) : valueStart(b);
            break;
        case Expect::Value:
            step = valueStart(b);
            break;
        case Expect::CommaOrClose:
            if (b == ',') {
                expect_ = stack_.back() == '{' ? Expect::Key : Expect::Value;
            } else if (b == '}' || b == ']') {
                step = closeContainer(b);
            } else {
                return Step::Error;
            }
            break;
        }
        break;
    }
    // The helpers called above therefore see pos_ on the current byte, which is why valueStart can
    // store it as numberStart_.
    if (step != Step::Error) ++pos_;
    return step;
}

FrameCutter::Step FrameCutter::valueStart(std::uint8_t b) {
    switch (b) {
    case '{':
    case '[':
        // The outermost object counts as a level: with maxDepth 2, {"a":{}} passes and
        // {"a":{"b":[]}} fails at the "[".
        if (stack_.size() >= limits_.maxDepth) {
            errorWasDepth_ = true;
            return Step::Error;
        }
        stack_.push_back(static_cast<char>(b));
        expect_ = b == '{' ? Expect::KeyOrClose : Expect::ValueOrClose;
        return Step::Continue;
    case '"':
        lex_ = Lex::String;
        stringIsKey_ = false;
        return Step::Continue;
    case 't':
        literal_ = "true";
        break;
    case 'f':
        literal_ = "false";
        break;
    case 'n':
        literal_ = "null";
        break;
    case '-':
        lex_ = Lex::Number;
        numberState_ = kMinus;
        numberStart_ = pos_;
        return Step::Continue;
    default:
        if (!isDigit(b)) return Step::Error;
        lex_ = Lex::Number;
        numberStart_ = pos_;
        numberState_ = b == '0' ? kZero : kInt;
        return Step::Continue;
    }
    lex_ = Lex::Literal;
    // The first letter has already matched, so comparison goes on from the second.
    literalPos_ = 1;
    return Step::Continue;
}

FrameCutter::Step FrameCutter::afterValue() {
    // A scalar cannot finish a frame, because at least the outer "{" is still open.
    expect_ = Expect::CommaOrClose;
    return Step::Continue;
}

FrameCutter::Step FrameCutter::closeContainer(std::uint8_t b) {
    char open = b == '}' ? '{' : '[';
    // The stack is not empty here: startFrame pushes the outer brace, and closing that one ends
    // the frame.
    if (stack_.back() != open) return Step::Error;
    stack_.pop_back();
    if (stack_.empty()) return Step::Closed;
    expect_ = Expect::CommaOrClose;
    return Step::Continue;
}

// Moves the number state on only when the byte fits, so after a refusal numberComplete judges the
// text read so far.
bool FrameCutter::numberAccepts(std::uint8_t b) {
    bool digit = isDigit(b);
    bool exp = b == 'e' || b == 'E';
    switch (numberState_) {
    case kMinus:
        if (!digit) return false;
        numberState_ = b == '0' ? kZero : kInt;
        return true;
    case kZero:
        if (b == '.') numberState_ = kDot;
        else if (exp) numberState_ = kExpMark;
        else return false;
        return true;
    case kInt:
        if (digit) return true;
        if (b == '.') numberState_ = kDot;
        else if (exp) numberState_ = kExpMark;
        else return false;
        return true;
    case kDot:
        if (!digit) return false;
        numberState_ = kFrac;
        return true;
    case kFrac:
        if (digit) return true;
        if (!exp) return false;
        numberState_ = kExpMark;
        return true;
    case kExpMark:
        if (b == '+' || b == '-') numberState_ = kExpSign;
        else if (digit) numberState_ = kExp;
        else return false;
        return true;
    case kExpSign:
        if (!digit) return false;
        numberState_ = kExp;
        return true;
    case kExp:
        return digit;
    }
    return false;
}

bool FrameCutter::numberComplete() const {
    // The other states still need a digit: "-", "1.", "1e" and "1e+" are not numbers.
    return numberState_ == kZero || numberState_ == kInt || numberState_ == kFrac ||
           numberState_ == kExp;
}

FrameCut cutFrames(std::string_view stream, FrameLimits limits) {
    FrameCutter cutter(limits);
    return cutter.feed(stream);
}

// Gives the length up to the end of the last good frame if the stream stops inside another, else
// the full length. For {"a":1}{"b" that is 7 of 11 bytes.
std::size_t wholeFramesLength(std::string_view stream, FrameLimits limits) {
    FrameCutter cutter(limits);
    cutter.append(stream);  // no compaction: the cutter's offsets are the stream's
    std::vector<std::string> notices;
    std::size_t whole = 0;
    while (cutter.next(notices)) whole = cutter.head_;
    return cutter.inFrame_ ? whole : stream.size();
}

std::string takeFirstFrame(std::string& text, std::vector<std::string>* notices,
                           FrameLimits limits) {
    FrameCutter cutter(limits);
    cutter.append(text);
    std::vector<std::string> seen;
    auto frame = cutter.next(seen);
    if (notices) notices->insert(notices->end(), seen.begin(), seen.end());
    // Without a complete frame text stays as it was, though notices may have been added. Otherwise
    // text loses everything through the frame's end, skipped bytes included: x{"a":1}{"b":2}
    // leaves {"b":2}.
    if (!frame) return "";
    text = std::string(cutter.pending());
    return *frame;
}

}  // namespace tarnkit
