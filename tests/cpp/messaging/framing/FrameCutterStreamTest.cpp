// The cutter against a reference parser on generated streams: clean streams of frames and junk,
// hostile streams of broken frames and noise, each also fed in random window sizes.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tarnkit/messaging/framing/FrameCutter.h"
#include "tarnkit/support/Json.h"

using namespace tarnkit;

namespace {

using Frames = std::vector<std::string>;

// Reference: a frame is the shortest JSON object that starts at a "{" after the previous frame;
// a "{" that starts none is junk, unless the stream ends while its object could still be
// completed. The grammar decides where a frame ends, UTF-8 only whether it is kept: the object is
// found on a copy whose non-ASCII bytes are made plain letters, then checked whole. Built on the
// strict parser, independent of the cutter's own grammar.
constexpr std::size_t kReferenceSpan = 4096;

std::string asciiOnly(std::string s) {
    for (char& c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) c = 'x';
    }
    return s;
}

bool couldStillComplete(const std::string& tail) {
    try {
        Json whole = Json::parse(tail);
        return whole.is_object();
    } catch (const nlohmann::json::parse_error& e) {
        // The parser ran out of input with nothing wrong yet. (The streams end with a line break
        // and a whole frame, so the input never ends inside a token.)
        return e.byte == tail.size() + 1;
    }
}

Frames referenceCut(const std::string& original) {
    const std::string s = asciiOnly(original);
    Frames out;
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '{') {
            ++i;
            continue;
        }
        bool found = false;
        for (std::size_t j = s.find('}', i); j != std::string::npos && j - i < kReferenceSpan;
             j = s.find('}', j + 1)) {
            auto value = parseJson(std::string_view(s).substr(i, j + 1 - i));
            if (value && value->is_object()) {
                std::string frame = original.substr(i, j + 1 - i);
                if (parseJson(frame)) out.push_back(frame);
                i = j + 1;
                found = true;
                break;
            }
        }
        if (found) continue;
        if (couldStillComplete(s.substr(i))) break;
        ++i;
    }
    return out;
}

class StreamMaker {
public:
    explicit StreamMaker(unsigned seed) : rng_(seed) {}

    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

    std::string text() {
        static const std::vector<std::string> pieces = {
            "{", "}", "[", "]", "\"", "\\", ":", ",", " ", "\n", "\t", "\x01", "a", "Z", "7",
            "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "}{", "\"}\""};
        std::string s;
        for (std::size_t n = pick(12); n > 0; --n) s += pieces[pick(pieces.size())];
        return s;
    }

    Json value(int depth) {
        switch (pick(depth > 4 ? 5 : 7)) {
        case 0: return Json(text());
        case 1: return Json(static_cast<long>(pick(2000000)) - 1000000);
        case 2: return Json(static_cast<double>(pick(100000)) / 64.0 - 500.0);
        case 3: return pick(2) ? Json(true) : Json(false);
        case 4: return Json(nullptr);
        case 5: return object(depth + 1);
        default: {
            Json a = Json::array();
            for (std::size_t n = pick(4); n > 0; --n) a.push_back(value(depth + 1));
            return a;
        }
        }
    }

    Json object(int depth) {
        Json o = Json::object();
        for (std::size_t n = pick(5); n > 0; --n) o[text()] = value(depth);
        return o;
    }

    // A valid frame, written compactly, indented, ASCII-escaped or in the envelope's layout.
    std::string frame() {
        Json o = object(1);
        switch (pick(4)) {
        case 0: return o.dump();
        case 1: return o.dump(2);
        case 2: return o.dump(-1, ' ', true);
        default: {
            std::string s = "{\r\n\"Command\": \"Alert.Display\",\r\n\"From\": \"" +
                            std::to_string(pick(4000000) + 1) + "\",\r\n\"TrackNo\": \"init\"";
            s += ",\r\n\"Content\": " + o.dump();
            return s + "\r\n}";
        }
        }
    }

    std::string junk() {
        static const std::string alphabet = "}]\"x :,\\1\r\n\tHVM_END!WEJO\x02\xFF";
        std::string s;
        for (std::size_t n = pick(10) + 1; n > 0; --n) s += alphabet[pick(alphabet.size())];
        return s;
    }

    std::string space() {
        static const std::string blanks = " \r\n\t";
        std::string s;
        for (std::size_t n = pick(4); n > 0; --n) s += blanks[pick(blanks.size())];
        return s;
    }

    // Something broken: a cut-off frame, a frame with one byte changed, or noise with braces.
    std::string hostile() {
        static const std::string alphabet = "{}[]\":,\\ 0a\n";
        std::string f = frame();
        switch (pick(3)) {
        case 0: return f.substr(0, pick(f.size()));
        case 1: f[pick(f.size())] = alphabet[pick(alphabet.size())]; return f;
        default: {
            std::string s;
            for (std::size_t n = pick(16) + 1; n > 0; --n) s += alphabet[pick(alphabet.size())];
            return s;
        }
        }
    }

    // Cuts the stream into windows of random sizes, some of a single byte.
    Frames feedInWindows(const std::string& stream, FrameCutter& cutter) {
        Frames got;
        for (std::size_t at = 0; at < stream.size();) {
            std::size_t len = pick(3) == 0 ? 1 : pick(64) + 1;
            FrameCut cut = cutter.feed(std::string_view(stream).substr(at, len));
            got.insert(got.end(), cut.frames.begin(), cut.frames.end());
            at += len;
        }
        return got;
    }

private:
    std::mt19937 rng_;
};

}  // namespace

TEST(FrameCutterStream, CleanStreamsGiveBackEveryFrame) {
    for (unsigned seed = 1; seed <= 150; ++seed) {
        StreamMaker make(seed);
        std::string stream;
        Frames sent;
        for (std::size_t n = make.pick(12) + 1; n > 0; --n) {
            stream += make.pick(3) == 0 ? make.junk() : make.space();
            sent.push_back(make.frame());
            stream += sent.back();
        }
        stream += make.space();
        FrameCut whole = cutFrames(stream);
        ASSERT_EQ(whole.frames, sent) << "seed " << seed;
        ASSERT_EQ(referenceCut(stream), sent) << "seed " << seed;
        FrameCutter cutter;
        ASSERT_EQ(make.feedInWindows(stream, cutter), sent) << "seed " << seed;
        EXPECT_EQ(cutter.pending(), "") << "seed " << seed;
    }
}

TEST(FrameCutterStream, HostileStreamsAgreeWithTheReference) {
    for (unsigned seed = 1; seed <= 200; ++seed) {
        StreamMaker make(1000 + seed);
        std::string stream;
        for (std::size_t n = make.pick(10) + 2; n > 0; --n) {
            switch (make.pick(3)) {
            case 0: stream += make.hostile(); break;
            case 1: stream += make.junk(); break;
            default: stream += make.frame(); break;
            }
        }
        stream += "\n{\"end\":1}";
        FrameCut whole = cutFrames(stream);
        ASSERT_EQ(whole.frames, referenceCut(stream)) << "seed " << seed;
        for (const auto& f : whole.frames) {
            auto v = parseJson(f);
            ASSERT_TRUE(v && v->is_object()) << "seed " << seed << ": " << f;
        }
        FrameCutter cutter;
        ASSERT_EQ(make.feedInWindows(stream, cutter), whole.frames) << "seed " << seed;
    }
}

TEST(FrameCutterStream, RecoversAfterHostileBytesOnceAGoodFrameFollowsALineBreak) {
    // Whatever broke before, a frame in the envelope layout after it is found: its CR LF
    // cannot continue a string, and its braces cannot continue a broken object for long.
    for (unsigned seed = 1; seed <= 100; ++seed) {
        StreamMaker make(5000 + seed);
        std::string stream;
        for (std::size_t n = make.pick(4) + 1; n > 0; --n) stream += make.hostile() + make.junk();
        const std::string good = "{\r\n\"Command\": \"Alert.Fault\",\r\n\"From\": \"1\",\r\n"
                                 "\"TrackNo\": \"init\",\r\n\"Content\": {\"FaultNum\": 2001}\r\n}";
        stream += good + "\r\n" + good + "\r\n" + good;
        FrameCut cut = cutFrames(stream);
        ASSERT_GE(cut.frames.size(), 2u) << "seed " << seed;
        EXPECT_EQ(cut.frames.back(), good) << "seed " << seed;
        EXPECT_EQ(cut.frames[cut.frames.size() - 2], good) << "seed " << seed;
    }
}
