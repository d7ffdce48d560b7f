/*
 * Enters the private network before any test can start a thread, and runs the tests even where
 * that fails.
 */
#include <gmock/gmock.h>

#include <cstdio>

#include "tests/cpp/connections/ping/PrivateNetwork.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    std::string reason;
    if (!tarnkit::test::enterPrivateNetwork(reason)) {
        std::fprintf(stderr, "ping tests run without a private network: %s\n", reason.c_str());
    }
    return RUN_ALL_TESTS();
}
