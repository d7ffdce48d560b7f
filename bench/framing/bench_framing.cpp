// Bytes per second of the frame cutter, fed in windows the way the transceiver reads the link.
//
//   alerts:        a realistic stream of display, fault and engine alerts in the envelope layout,
//                  with replies and a data-port line now and then;
//   braceStrings:  the worst case: frames whose strings are long and full of braces, quotes
//                  and escapes;
//   deepNesting:   frames nested exactly to the depth cap;
//   overDeep:      frames nested twice as deep, each dropped and read again for a frame inside.
// Each is also run through a plain brace counter that ignores strings, as a baseline.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "bench/Options.h"
#include "tarnkit/messaging/framing/FrameCutter.h"
#include "tarnkit/support/Json.h"

using namespace tarnkit;

namespace {

constexpr std::size_t kStreamBytes = 4 << 20;

std::string envelope(const std::string& command, const std::string& content) {
    return "{\r\n\"Command\": \"" + command + "\",\r\n\"From\": \"4012345\",\r\n\"TrackNo\": \"init\"" +
           ",\r\n\"Content\": " + content + "\r\n}";
}

std::string alertStream() {
    std::mt19937 rng(7);
    std::string s;
    for (unsigned i = 0; s.size() < kStreamBytes; ++i) {
        switch (rng() % 5) {
        case 0:
            s += envelope("Alert.Display", "{\"Line1\": \"PRINTING " + std::to_string(i) +
                                               "\", \"Line2\": \"Label {" + std::to_string(i % 97) +
                                               "} of 500 \xE2\x80\xA6\"}");
            break;
        case 1: s += envelope("Alert.Fault", "{\"FaultNum\": 2001, \"Text\": \"Paper Out\"}"); break;
        case 2: s += envelope("Alert.Engine", "{\"Engine\": \"Idle\", \"Speed\": 6.5}"); break;
        case 3: s += envelope("Success", "{\"Model\": \"T-200\", \"Serial Number\": \"A123\"}"); break;
        default: s += "HVM_END\n"; break;
        }
        s += "\r\n";
    }
    return s;
}

std::string braceStringStream() {
    std::string filler;
    while (filler.size() < 16000) filler += "{}}{ \\\"{\\\\ }]}[{\\u007B";
    std::string frame = "{\"Command\": \"Alert.Display\", \"Content\": {\"Line1\": \"" + filler +
                        "\", \"Line2\": \"" + filler + "\"}}";
    std::string s;
    while (s.size() < kStreamBytes) s += frame;
    return s;
}

// Frames of 1 + 2 * levels nesting: an object around pairs of an object and an array.
std::string deepStream(std::size_t levels) {
    std::string frame;
    for (std::size_t i = 0; i < levels; ++i) frame += "{\"k\":[";
    frame += "1";
    for (std::size_t i = 0; i < levels; ++i) frame += "]}";
    frame = "{\"d\":" + frame + "}";
    std::string s;
    while (s.size() < kStreamBytes) s += frame + "\n";
    return s;
}

// The brace counter that ignores strings: one depth counter, a frame at every return to 0.
std::size_t countBraceFrames(std::string_view window, int& depth) {
    std::size_t frames = 0;
    for (char c : window) {
        if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            ++frames;
        }
    }
    return frames;
}

const std::string& stream(int which) {
    static const std::string streams[] = {alertStream(), braceStringStream(),
                                          deepStream((kJsonMaxDepth - 1) / 2),
                                          deepStream(kJsonMaxDepth - 1)};
    return streams[which];
}

void cutter(benchmark::State& state) {
    const std::string& s = stream(static_cast<int>(state.range(0)));
    const auto window = static_cast<std::size_t>(state.range(1));
    std::size_t frames = 0;
    for (auto _ : state) {
        FrameCutter c;
        for (std::size_t at = 0; at < s.size(); at += window) {
            frames += c.feed(std::string_view(s).substr(at, window)).frames.size();
        }
        benchmark::DoNotOptimize(frames);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size()));
}

void braceCounter(benchmark::State& state) {
    const std::string& s = stream(static_cast<int>(state.range(0)));
    const auto window = static_cast<std::size_t>(state.range(1));
    std::size_t frames = 0;
    for (auto _ : state) {
        int depth = 0;
        for (std::size_t at = 0; at < s.size(); at += window) {
            frames += countBraceFrames(std::string_view(s).substr(at, window), depth);
        }
        benchmark::DoNotOptimize(frames);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.size()));
}

// Arguments: stream (0 alerts, 1 brace strings, 2 deep nesting, 3 over-deep), window in bytes.
void streams(benchmark::internal::Benchmark* b) {
    b->ArgNames({"stream", "window"});
    for (int which : {0, 1, 2, 3}) {
        for (int window : {512, 20000}) b->Args({which, window});
    }
    b->Unit(benchmark::kMillisecond);
}

void usage() {
    std::fputs("usage: bench_framing [--benchmark_* flags]\n"
               "\n"
               "Bytes per second of the frame cutter (cutter) and of a plain brace counter that ignores\n"
               "strings (braceCounter) on four 4 MB streams: 0 alerts, 1 strings full of braces, 2 nesting\n"
               "at the depth cap, 3 nesting twice as deep; fed in windows of 512 and 20000 bytes.\n"
               "\n",
               stdout);
    benchmark::PrintDefaultHelp();
}

}  // namespace

BENCHMARK(cutter)->Apply(streams);
BENCHMARK(braceCounter)->Apply(streams);

int main(int argc, char** argv) {
    if (!tarnkit::bench::initialize(&argc, argv, usage)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
