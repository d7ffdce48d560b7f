// Prints tarnkit::PrintPlane::round of each argument (a float), one result a line.

#include <cstdio>
#include <cstdlib>

#include "tarnkit/labelmaker/units/PrintPlane.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::printf("%ld\n", static_cast<long>(tarnkit::PrintPlane::round(std::strtof(argv[i], nullptr))));
    }
    return 0;
}
