// Stackwright against libzint in one process, on the same inputs and symbol sizes.
//
// Per input and configuration five benchmarks run, their repetitions shuffled together so that
// a busy machine slows all of them alike:
//   stackwright_matrix  encode and build the module matrix
//   stackwright_image   encode, build the matrix and the pixel image
//   zint_matrix         libzint encoding the same bytes into its module rows, with the level and
//                       column count of Stackwright's symbol
//   image_copy          a copy of the finished pixel image
//   image_fill          a zero-filled vector of the image's size: allocating the image and writing
//                       each byte once with the library's fastest fill, about the least any image
//                       step can cost
// Configurations: "l2c10" (level 2, 10 data columns) and "default" (the encoder's initial
// settings: automatic level, 3 default columns). At the end one line per input and configuration
// gives, from the medians, Stackwright's throughput over zint's, the cost of the image over the
// cost of the matrix, what the image adds to the matrix over the cost of the copy, and the image
// over the matrix that an image step costing only the copy or only the fill would give.
// Defaults: 9 repetitions of 0.05 s each; any --benchmark_* flag overrides.

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zint.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/Options.h"
#include "tarnkit/labelmaker/stackwright/Stackwright.h"

namespace {

struct Input {
    std::string name;
    std::shared_ptr<const tarnkit::Bytes> data;
};

struct Config {
    std::string name;
    bool fixed;  // level 2 and 10 columns, else the encoder's initial settings
};

std::vector<Input> makeInputs() {
    std::mt19937 rng(15438);
    auto input = [](std::string name, tarnkit::Bytes bytes) {
        return Input{std::move(name), std::make_shared<const tarnkit::Bytes>(std::move(bytes))};
    };
    std::vector<Input> inputs;
    inputs.push_back(input("short_text", tarnkit::toBytes("Tarnkit label 42")));
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz0123456789.,-";
    std::string text;
    for (int i = 0; i < 300; ++i) text += letters[rng() % letters.size()];
    inputs.push_back(input("text_300", tarnkit::toBytes(text)));
    // Bytes outside the text range, so the whole kilobyte goes to byte compaction and fits a symbol.
    tarnkit::Bytes bytes(1024);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(128 + rng() % 128);
    inputs.push_back(input("bytes_1k", bytes));
    std::string digits;
    for (int i = 0; i < 2048; ++i) digits += static_cast<char>('0' + rng() % 10);
    inputs.push_back(input("digits_2k", tarnkit::toBytes(digits)));
    return inputs;
}

const std::vector<Input>& inputs() {
    static const std::vector<Input> all = makeInputs();
    return all;
}

const Config kConfigs[] = {{"l2c10", true}, {"default", false}};

tarnkit::Stackwright configured(const Config& config) {
    tarnkit::Stackwright encoder;
    if (config.fixed) {
        encoder.SetErrorCorrection(tarnkit::ErrorCorrectionLevel::LEVEL_2);
        encoder.SetDefaultDataColumns(10);
    }
    return encoder;
}

// Encode and build the module matrix, or (Image) the pixel image too.
template <bool Image>
void stackwright(benchmark::State& state, const Config* config, const Input* input) {
    tarnkit::Stackwright encoder = configured(*config);
    for (auto _ : state) {
        encoder.encodeWithBinaryData(input->data);
        if constexpr (Image) benchmark::DoNotOptimize(encoder.convertBarcodeMatrixToPixels().pixels.data());
        else benchmark::DoNotOptimize(encoder.createBarcodeMatrix().modules.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// The floor of the image step: a plain copy of an image of the same size.
void imageCopy(benchmark::State& state, const Config* config, const Input* input) {
    tarnkit::Stackwright encoder = configured(*config);
    encoder.encodeWithBinaryData(input->data);
    const tarnkit::PixelImage image = encoder.convertBarcodeMatrixToPixels();
    for (auto _ : state) {
        std::vector<std::uint8_t> copy(image.pixels);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// About the least an image step costs: an image of the same size allocated and each byte written once.
void imageFill(benchmark::State& state, const Config* config, const Input* input) {
    tarnkit::Stackwright encoder = configured(*config);
    encoder.encodeWithBinaryData(input->data);
    const std::size_t size = encoder.convertBarcodeMatrixToPixels().pixels.size();
    for (auto _ : state) {
        std::vector<std::uint8_t> fill(size);
        benchmark::DoNotOptimize(fill.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void zintMatrix(benchmark::State& state, const Config* config, const Input* input) {
    tarnkit::Stackwright reference = configured(*config);
    reference.encodeWithBinaryData(input->data);
    zint_symbol* symbol = ZBarcode_Create();
    for (auto _ : state) {
        ZBarcode_Clear(symbol);
        symbol->symbology = BARCODE_PDF417;
        symbol->input_mode = DATA_MODE;
        symbol->option_1 = static_cast<int>(reference.errorCorrectionLevel());
        symbol->option_2 = reference.dataColumns();
        if (ZBarcode_Encode(symbol, input->data->data(), static_cast<int>(input->data->size())) >= ZINT_ERROR) {
            state.SkipWithError(symbol->errtxt);
            break;
        }
        benchmark::DoNotOptimize(symbol->encoded_data);
    }
    ZBarcode_Delete(symbol);
    state.SetItemsProcessed(state.iterations());
}

// Console output, then the ratios of the medians per configuration and input.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // Without repetitions the single run stands for the median.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && run.repetitions > 1) continue;
            // Names are "<what>/<config>/<input>".
            std::string name = run.run_name.str();
            const auto first = name.find('/');
            seconds_[name.substr(first + 1)][name.substr(0, first)] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-20s %14s %14s %14s %10s %13s %12s %10s %10s\n", "config/input", "stackwright/s", "zint/s",
                    "image/s", "vs zint", "image/matrix", "pixels/copy", "at copy", "at fill");
        for (const auto& [key, times] : seconds_) {
            const auto matrix = times.find("stackwright_matrix"), zint = times.find("zint_matrix"),
                       image = times.find("stackwright_image"), copy = times.find("image_copy"),
                       fill = times.find("image_fill");
            if (matrix == times.end() || zint == times.end() || image == times.end() || copy == times.end() ||
                fill == times.end())
                continue;
            // pixels/copy: what the image adds to the matrix, over a copy of the finished image.
            // at copy, at fill: image/matrix if the image step cost one copy, or one fill.
            std::printf("%-20s %14.0f %14.0f %14.0f %9.2fx %12.2fx %11.2fx %9.2fx %9.2fx\n", key.c_str(),
                        1 / matrix->second, 1 / zint->second, 1 / image->second, zint->second / matrix->second,
                        image->second / matrix->second, (image->second - matrix->second) / copy->second,
                        1 + copy->second / matrix->second, 1 + fill->second / matrix->second);
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> seconds_;
};

void usage() {
    std::fputs(
        "usage: bench_stackwright [--benchmark_* flags]\n"
        "\n"
        "Stackwright beside libzint on four inputs (short_text, text_300, bytes_1k, digits_2k) at two\n"
        "configurations (l2c10: level 2 with 10 data columns; default: the encoder's initial settings).\n"
        "Without --benchmark_repetitions: 9 interleaved repetitions of 0.05 s, aggregates only. The\n"
        "closing table, from the medians, per configuration and input:\n"
        "  stackwright/s  Stackwright encodes with module matrix per second\n"
        "  zint/s         libzint encodes of the same bytes, level and columns per second\n"
        "  image/s        Stackwright encodes with matrix and pixel image per second\n"
        "  vs zint        Stackwright's matrix throughput over zint's (above 1: Stackwright faster)\n"
        "  image/matrix   time of encode + image over time of encode + matrix\n"
        "  pixels/copy    time the image adds to the matrix, in copies of the finished image\n"
        "  at copy        image/matrix if the image step cost one copy of the image\n"
        "  at fill        image/matrix if the image step cost one zero-filled allocation of its size\n"
        "\n",
        stdout);
    benchmark::PrintDefaultHelp();
}

}  // namespace

int main(int argc, char** argv) {
    for (const Config& config : kConfigs) {
        for (const Input& input : inputs()) {
            const std::string tail = "/" + config.name + "/" + input.name;
            benchmark::RegisterBenchmark(("stackwright_matrix" + tail).c_str(), stackwright<false>, &config, &input);
            benchmark::RegisterBenchmark(("zint_matrix" + tail).c_str(), zintMatrix, &config, &input);
            benchmark::RegisterBenchmark(("stackwright_image" + tail).c_str(), stackwright<true>, &config, &input);
            benchmark::RegisterBenchmark(("image_copy" + tail).c_str(), imageCopy, &config, &input);
            benchmark::RegisterBenchmark(("image_fill" + tail).c_str(), imageFill, &config, &input);
        }
    }
    // Interleaved repetitions unless the caller chooses otherwise.
    std::vector<char*> args(argv, argv + argc);
    bool chosen = false;
    for (int i = 1; i < argc; ++i) chosen |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    static char repetitions[] = "--benchmark_repetitions=9", interleave[] = "--benchmark_enable_random_interleaving=true",
                minTime[] = "--benchmark_min_time=0.05", aggregates[] = "--benchmark_report_aggregates_only=true";
    if (!chosen) args.insert(args.begin() + 1, {repetitions, interleave, minTime, aggregates});
    int count = static_cast<int>(args.size());
    if (!tarnkit::bench::initialize(&count, args.data(), usage)) return 2;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
