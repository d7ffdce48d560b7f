// Symbols per second of Stackwright and of libzint: encode and build the module matrix for a
// fixed set of inputs, with the level and column count that Stackwright chooses given to both.
// After the runs, one line per input gives the ratio Stackwright / zint.

#include <benchmark/benchmark.h>
#include <zint.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tarnkit/labelmaker/stackwright/Stackwright.h"

namespace {

struct Input {
    std::string name;
    tarnkit::Bytes data;
};

std::vector<Input> makeInputs() {
    std::mt19937 rng(15438);
    std::vector<Input> inputs;
    inputs.push_back({"short_text", tarnkit::toBytes("Tarnkit label 42")});
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz0123456789.,-";
    std::string text;
    for (int i = 0; i < 300; ++i) text += letters[rng() % letters.size()];
    inputs.push_back({"text_300", tarnkit::toBytes(text)});
    // Bytes outside the text range, so the whole kilobyte goes to byte compaction and fits a symbol.
    tarnkit::Bytes bytes(1024);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(128 + rng() % 128);
    inputs.push_back({"bytes_1k", bytes});
    std::string digits;
    for (int i = 0; i < 2048; ++i) digits += static_cast<char>('0' + rng() % 10);
    inputs.push_back({"digits_2k", tarnkit::toBytes(digits)});
    return inputs;
}

const std::vector<Input>& inputs() {
    static const std::vector<Input> all = makeInputs();
    return all;
}

// Encode and build the module matrix, or (Pixels) draw the pixel image at the default geometry.
template <bool Pixels>
void BM_Stackwright(benchmark::State& state, const Input* input) {
    tarnkit::Stackwright encoder;
    for (auto _ : state) {
        encoder.encodeWithBinaryData(input->data);
        if constexpr (Pixels) benchmark::DoNotOptimize(encoder.convertBarcodeMatrixToPixels().pixels.data());
        else benchmark::DoNotOptimize(encoder.createBarcodeMatrix().modules.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Zint(benchmark::State& state, const Input* input) {
    tarnkit::Stackwright reference;
    reference.encodeWithBinaryData(input->data);
    zint_symbol* symbol = ZBarcode_Create();
    for (auto _ : state) {
        ZBarcode_Clear(symbol);
        symbol->symbology = BARCODE_PDF417;
        symbol->input_mode = DATA_MODE;
        symbol->option_1 = static_cast<int>(reference.errorCorrectionLevel());
        symbol->option_2 = reference.dataColumns();
        if (ZBarcode_Encode(symbol, input->data.data(), static_cast<int>(input->data.size())) >= ZINT_ERROR) {
            state.SkipWithError(symbol->errtxt);
            break;
        }
        benchmark::DoNotOptimize(symbol->encoded_data);
    }
    ZBarcode_Delete(symbol);
    state.SetItemsProcessed(state.iterations());
}

// Console output plus, at the end, the throughput ratio per input.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (it == run.counters.end() || run.error_occurred) continue;
            const std::string name = run.benchmark_name();
            const auto slash = name.find('/');
            rates_[name.substr(slash + 1)][name.substr(0, slash)] = it->second.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-12s %16s %16s %8s\n", "input", "stackwright/s", "zint/s", "ratio");
        for (const auto& [input, rates] : rates_) {
            const auto ours = rates.find("BM_Stackwright"), theirs = rates.find("BM_Zint");
            if (ours == rates.end() || theirs == rates.end()) continue;
            std::printf("%-12s %16.0f %16.0f %8.2f\n", input.c_str(), ours->second, theirs->second,
                        ours->second / theirs->second);
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> rates_;
};

}  // namespace

int main(int argc, char** argv) {
    for (const Input& input : inputs()) {
        std::string ours = "BM_Stackwright/", theirs = "BM_Zint/", pixels = "BM_StackwrightPixels/";
        ours += input.name;
        theirs += input.name;
        pixels += input.name;
        benchmark::RegisterBenchmark(ours.c_str(), BM_Stackwright<false>, &input);
        benchmark::RegisterBenchmark(pixels.c_str(), BM_Stackwright<true>, &input);
        benchmark::RegisterBenchmark(theirs.c_str(), BM_Zint, &input);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
