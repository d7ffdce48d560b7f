// A sample copied into a directory of its own together with the library files a test chooses:
// the samples find their libraries beside themselves, so each test decides what they load.
#pragma once

#include "SampleProcess.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

namespace samples::test {

inline std::string samplesDir() { return SAMPLES_DIR; }

// A function of a library loaded into the test, by name.
template <typename Function>
Function find(void* library, const char* name)
{
    return reinterpret_cast<Function>(dlsym(library, name));
}

// libraries: paths below the samples' build folder, such as "recording/libLinkpak.so".
struct StagedSample {
    StagedSample(const std::string& sample, const std::vector<std::string>& libraries)
    {
        namespace fs = std::filesystem;
        program = dir.file(sample);
        fs::copy_file(samplesDir() + "/" + sample, program);
        for (const std::string& library : libraries) {
            fs::path source = fs::path(samplesDir()) / library;
            fs::create_symlink(source, fs::path(dir.path()) / source.filename());
        }
    }

    TempDir dir;
    std::string program;

    std::string callLog() const { return dir.file("calls.log"); }
    std::vector<std::string> calls() const { return lines(readFile(callLog())); }

    SampleOptions options() const
    {
        SampleOptions o;
        o.environment["SAMPLE_CALL_LOG"] = callLog();
        o.environment["LD_LIBRARY_PATH"] = "";
        o.workingDirectory = dir.path();
        return o;
    }
};

}  // namespace samples::test
