// A missing library or a library without one of the functions a sample looks up: the sample
// prints the binding message, calls nothing and ends with exit code 1.
#include "Staging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace samples::test {
namespace {

// One staging of a sample and the line it must answer with. The message is kept without its line
// feed; the test adds it and compares the whole output, so anything printed beyond the message
// fails the row.
struct BindingCase {
    std::string sample;
    std::vector<std::string> libraries;
    std::string message;
};

TEST(SampleBinding, MissingLibraryOrFunctionGivesTheMessageAndCodeOne)
{
    const std::string linkpak = "recording/libLinkpak.so";
    const std::string talkpak = "recording/libTalkpak.so";
    const std::string formpak = "recording/libFormpak.so";
    // Where both libraries are at fault, the rows expect Linkpak to be named: with nothing staged
    // by the load message, with functions lacking in both by the APIs message. A sample that
    // checked Talkpak first would fail them.
    const std::vector<BindingCase> cases = {
        {"configprobe", {}, "Load Linkpak.dll failed!"},
        {"configprobe", {talkpak}, "Load Linkpak.dll failed!"},
        {"configprobe", {linkpak}, "Load Talkpak.dll failed!"},
        {"configprobe", {"lacking/libLinkpak.so", talkpak}, "Load the Linkpak.dll APIs failed!"},
        {"configprobe", {linkpak, "lacking/libTalkpak.so"}, "Load the Talkpak.dll APIs failed!"},
        {"statuswatch", {}, "Load Linkpak.dll failed!"},
        {"statuswatch", {linkpak}, "Load Talkpak.dll failed!"},
        {"statuswatch", {"lacking/libLinkpak.so", "lacking/libTalkpak.so"}, "Load the Linkpak.dll APIs failed!"},
        {"statuswatch", {linkpak, "lacking/libTalkpak.so"}, "Load the Talkpak.dll APIs failed!"},
        {"rawsend", {}, "Load Linkpak.dll failed!"},
        {"rawsend", {"lacking/libLinkpak.so"}, "Load the Linkpak.dll APIs failed!"},
        {"labelsample", {}, "Load Formpak.dll failed!"},
        {"labelsample", {"lacking/libFormpak.so"}, "Load the Formpak.dll APIs failed!"},
    };
    for (const BindingCase& c : cases) {
        std::string libraries;
        for (const auto& l : c.libraries) libraries += l + " ";
        // The rows share the checks below, so a failure has to carry the sample and its libraries
        // to show which row it came from.
        SCOPED_TRACE(c.sample + " with " + libraries);
        StagedSample s(c.sample, c.libraries);
        SampleResult r = runSample(s.program, "0\n", s.options());

        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.output, c.message + "\n");
        EXPECT_EQ(r.errors, "");
        // The output cannot show a call made before the message was printed; the call log can.
        EXPECT_EQ(readFile(s.callLog()), "") << "no library function may be called";
    }
}

}  // namespace
}  // namespace samples::test
