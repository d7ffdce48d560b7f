#pragma once
// Cuts complete top-level JSON objects (frames) out of a byte stream that arrives in windows.
//
// The cutter works on bytes and follows the JSON grammar: braces inside strings, escapes and
// \u sequences are read as what they are, so a display text holding "}" or "{" never upsets it.
// Between frames, white space is skipped and any other byte (a stray "}", a data-port line,
// noise) is junk. A frame that breaks the grammar is dropped and the bytes after its opening
// brace are read again, so the next good frame is found; a frame longer than the size cap is
// dropped whole while its structure is followed to its end (or to the byte that breaks it); a
// frame nested deeper than the depth cap, holding invalid UTF-8 or a number too large for a
// double is dropped. Every frame it gives is one that parseJson accepts, and the frames and
// notices do not depend on how the stream is split into windows. Each stretch of trouble gives one notice, reported
// through the result rather than logged, so the cutter stays a pure function of its input.
//
// Bytes may be split anywhere between windows, inside a multi-byte UTF-8 character too: the
// cutter keeps unfinished bytes until the next window completes them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarnkit/support/Json.h"

namespace tarnkit {

struct FrameLimits {
    // Longest frame kept, in bytes; a longer one is dropped.
    std::size_t maxFrameBytes = std::size_t{1} << 20;
    // Deepest nesting of objects and arrays, the frame's own braces counting as 1.
    std::size_t maxDepth = kJsonMaxDepth;
};

// What one call found: the complete frames in stream order, and one notice per stretch of
// trouble (junk skipped, frames dropped), ready for the system log.
struct FrameCut {
    std::vector<std::string> frames;
    std::vector<std::string> notices;
};

class FrameCutter {
public:
    explicit FrameCutter(FrameLimits limits = {});

    // Appends the bytes of one window and cuts every frame they complete.
    FrameCut feed(std::string_view bytes);
    // Appends bytes without cutting.
    void append(std::string_view bytes);
    // The next complete frame of the bytes appended so far, if any; notices go to the list.
    std::optional<std::string> next(std::vector<std::string>& notices);

    // Bytes kept for later: the start of a frame not finished yet, or bytes not scanned yet.
    std::string_view pending() const;
    // Forgets every kept byte and starts again between frames.
    void clear();

private:
    friend std::size_t wholeFramesLength(std::string_view stream, FrameLimits limits);

    enum class Expect : std::uint8_t {
        KeyOrClose,    // after "{"
        Key,           // after "," in an object
        Colon,         // after a key
        Value,         // after ":" or "," in an array
        ValueOrClose,  // after "["
        CommaOrClose,  // after a value
    };
    enum class Lex : std::uint8_t {
        None,
        String,
        Escape,
        Unicode,       // inside the four hex digits of \u
        LowEscape,     // a high surrogate was read: expect "\"
        LowU,          // expect "u" of the low surrogate
        Number,
        Literal,
    };
    enum class Step : std::uint8_t { Continue, Closed, Error };

    Step scanByte(std::uint8_t b);
    Step scanInString(std::size_t end);
    Step valueStart(std::uint8_t b);
    Step afterValue();
    Step closeContainer(std::uint8_t b);
    bool numberAccepts(std::uint8_t b);
    bool numberComplete() const;
    void startFrame();
    void resetFrameState();
    void dropFrame(std::vector<std::string>& notices, const std::string& notice, bool rescan);
    void compact();
    void noteTrouble(std::vector<std::string>& notices, const std::string& notice);
    void dropOversized(std::vector<std::string>& notices);

    FrameLimits limits_;
    std::string buffer_;
    std::size_t head_ = 0;   // first byte still kept
    std::size_t pos_ = 0;    // next byte to scan
    bool inFrame_ = false;
    bool discarding_ = false;  // inside an oversized frame: follow it, keep nothing
    std::size_t start_ = 0;    // offset of the current frame's "{"
    bool troubleNoted_ = false;
    bool errorWasDepth_ = false;

    // Grammar state of the current frame.
    std::vector<char> stack_;
    Expect expect_ = Expect::Value;
    Lex lex_ = Lex::None;
    bool stringIsKey_ = false;
    int hexLeft_ = 0;
    std::uint32_t codeUnit_ = 0;
    bool lowSurrogateRequired_ = false;
    std::uint8_t numberState_ = 0;
    std::size_t numberStart_ = 0;   // offset of the current number's first byte
    bool numberOverflows_ = false;  // the frame holds a number the JSON parser refuses
    const char* literal_ = nullptr;
    std::size_t literalPos_ = 0;
};

// Cuts a whole stream at once: the frames and notices a cutter gives when fed all of it.
FrameCut cutFrames(std::string_view stream, FrameLimits limits = {});

// The length of the stream's beginning that holds its whole frames (and what lies between them):
// the rest is the start of a frame not finished yet, or of one too long to keep.
std::size_t wholeFramesLength(std::string_view stream, FrameLimits limits = {});

// Cuts the first complete frame out of the text: the frame and everything before it are removed
// and the frame is returned. Without a complete frame the text is left as it is and "" returned.
std::string takeFirstFrame(std::string& text, std::vector<std::string>* notices = nullptr,
                           FrameLimits limits = {});

}  // namespace tarnkit
