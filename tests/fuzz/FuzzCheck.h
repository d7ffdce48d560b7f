#pragma once
// Included once by each fuzz target: a contract check that stops the run with a message, and a
// quiet log.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tarnkit/support/Log.h"

namespace tarnkit::fuzz {

// A broken contract is a finding: say which, and abort so libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: contract broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

}  // namespace tarnkit::fuzz

// Each target is one source file, so this runs once per target: the library logs what it
// refuses, and millions of runs need none of it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tarnkit::log::setSink([](std::string_view) {});
    tarnkit::log::setConsoleSink([](std::string_view) {});
    return 0;
}
