#pragma once
// Command line of the Google Benchmark programs: --help prints the program's own usage, then the
// library's flags; any other argument that is not a --benchmark_* flag is refused.

#include <benchmark/benchmark.h>

#include <cstdio>

namespace tarnkit::bench {

// Parses the library's flags (exiting after --help); false, with a line per argument on standard
// error, when arguments are left that nobody knows.
inline bool initialize(int* argc, char** argv, void (*usage)()) {
    benchmark::Initialize(argc, argv, usage);
    if (!benchmark::ReportUnrecognizedArguments(*argc, argv)) return true;
    std::fprintf(stderr, "%s: --help lists the options\n", argv[0]);
    return false;
}

}  // namespace tarnkit::bench
