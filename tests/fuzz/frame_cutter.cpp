// The frame cutter fed a hostile stream in random windows: every frame is one JSON object that the
// library's own parser accepts, within the size and depth caps, cuts alone to itself, and the
// frames and notices are the same however the stream is split.

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "tarnkit/messaging/framing/FrameCutter.h"
#include "tarnkit/support/Json.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace tarnkit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // A small cap now and then, so oversized frames are common.
    const FrameLimits limits{input.ConsumeBool() ? input.ConsumeIntegralInRange<std::size_t>(2, 300)
                                                 : FrameLimits{}.maxFrameBytes,
                             kJsonMaxDepth};
    const std::uint32_t splitSeed = input.ConsumeIntegral<std::uint32_t>();
    const std::string stream = input.ConsumeRemainingBytesAsString();

    const FrameCut whole = cutFrames(stream, limits);

    FrameCutter cutter(limits);
    FrameCut split;
    std::uint32_t state = splitSeed | 1;
    for (std::size_t at = 0; at < stream.size();) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const std::size_t window = 1 + state % (state & 0x100 ? 4 : 64);
        FrameCut cut = cutter.feed(std::string_view(stream).substr(at, window));
        split.frames.insert(split.frames.end(), cut.frames.begin(), cut.frames.end());
        split.notices.insert(split.notices.end(), cut.notices.begin(), cut.notices.end());
        at += window;
    }
    FUZZ_CHECK(split.frames == whole.frames);
    FUZZ_CHECK(split.notices.size() == whole.notices.size());

    for (const std::string& frame : whole.frames) {
        FUZZ_CHECK(frame.size() <= limits.maxFrameBytes);
        FUZZ_CHECK(frame.front() == '{' && frame.back() == '}');
        auto parsed = parseJson(frame);
        FUZZ_CHECK(parsed && parsed->is_object());
        FUZZ_CHECK(cutFrames(frame, limits).frames == std::vector<std::string>{frame});
    }
    return 0;
}
