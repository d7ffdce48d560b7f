/*
 * Checks that log text reaches the line sink and the console sink separately and unchanged, and
 * that the exception types hand back the texts they were built from.
 */
#include <gtest/gtest.h>

#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Log.h"
#include "tests/support/LogCapture.h"

using namespace tarnkit;

TEST(Log, LinesGoToTheInstalledSinkAndPercentSignsStay) {
    test::LogCapture capture;
    // Used as a format string, this text would lose its %@ and %d.
    log::line("100% done %@ %d");
    log::console("e00002c5");
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"100% done %@ %d"});
    EXPECT_EQ(capture.consoleLines(), std::vector<std::string>{"e00002c5"});
}

TEST(Exception, CarriesNameAndReason) {
    Exception e("InvalidArgument", "One or more required arguments is null or empty.");
    EXPECT_EQ(e.name(), "InvalidArgument");
    EXPECT_EQ(e.reason(), "One or more required arguments is null or empty.");
    UnrecognisedOperation u("AComm", "open");
    EXPECT_EQ(u.operation(), "open");
    EXPECT_NE(std::string(u.what()).find("AComm::open"), std::string::npos);
}
