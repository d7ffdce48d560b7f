#pragma once
// A printer's identity and status as the simulator program plays them: "Sys.Info" answers with
// the identity members; "Sys.Status" with the members asked for among "FaultNum" (the fault
// number) and "Engine" (the engine state), both when the request names neither. The alerts the
// printer sends change them.

#include <map>
#include <mutex>
#include <string>

#include "tests/support/simulator/AlertLine.h"
#include "tests/support/simulator/PrinterSimulator.h"

namespace tarnkit::test {

class PrinterStatus {
public:
    PrinterStatus(std::map<std::string, std::string> identity, long fault, std::string engine);

    // Answers "Sys.Info" and "Sys.Status" on the printer; this object must outlive it.
    void answerOn(PrinterSimulator& printer);
    void apply(const StatusChange& change);

private:
    std::string statusContent(const std::string& requestContent) const;

    const std::map<std::string, std::string> identity_;
    mutable std::mutex mutex_;
    long fault_;
    std::string engine_;
};

}  // namespace tarnkit::test
