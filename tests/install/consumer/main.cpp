// Builds against the installed headers and library and uses them once.
#include <cstdio>

#include "tarnkit/Version.h"
#include "tarnkit/messaging/core/JsonStringBuilder.h"
#include "tarnkit/messaging/core/KeyScanner.h"

int main() {
    std::string frame = tarnkit::JsonStringBuilder::createMsgFrameWithFromId("1", "T", "Sys.Info", "", "");
    if (tarnkit::KeyScanner::getKeyValue("Command", frame) != "Sys.Info") return 1;
    std::printf("Tarnkit %s\n", tarnkit::TarnkitVersionString);
    return 0;
}
