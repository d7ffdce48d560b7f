#pragma once
// Unsolicited alerts pushed by the printer simulator on a schedule, with faults on the wire.
//
// The frames go to every open management connection, one every `interval`, on a thread of the
// schedule's own. Faults change how the bytes travel, never which alerts arrive: every alert of
// the schedule still reaches a client that cuts frames properly.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/simulator/PrinterSimulator.h"

namespace tarnkit::test {

// The alert shapes a printer sends, as unsolicited frames.
std::string displayAlert(const std::string& line1, const std::optional<std::string>& line2);
std::string faultAlert(long faultNumber);
std::string engineAlert(const std::string& state);
// "Alert.Rfid_Report": Content with "Chain", "Data", "Field" and "Operation".
std::string rfidReportAlert(const std::string& chain, const std::string& data,
                            const std::string& field, const std::string& operation);
// "Alert.SNY_Report": Content with "Failure", "Ascii", "Grade" and "Symbol".
std::string snyReportAlert(const std::string& failure, const std::string& ascii,
                           const std::string& grade, const std::string& symbol);

struct WireFaults {
    // Every n-th frame (0: none) is written in two pieces, cut inside a multi-byte character
    // when it has one, with a pause between them. Replies written meanwhile on the same
    // connection land between the pieces, which no printer does: do not mix with requests.
    std::size_t splitEvery = 0;
    std::chrono::milliseconds splitPause{30};
    // Every n-th frame (0: none) is preceded by junk: a stray "}", a data-port line, noise.
    std::size_t junkEvery = 0;
    // Every n-th frame (0: none) is followed by a broken frame that must be dropped.
    std::size_t brokenEvery = 0;
    // Frames written together in one write (1: one frame per write).
    std::size_t framesPerWrite = 1;
};

class AlertSchedule {
public:
    // Starts pushing at once.
    AlertSchedule(PrinterSimulator& printer, std::vector<std::string> frames,
                  std::chrono::milliseconds interval, WireFaults faults = {});
    // Waits for the schedule to finish.
    ~AlertSchedule();
    AlertSchedule(const AlertSchedule&) = delete;
    AlertSchedule& operator=(const AlertSchedule&) = delete;

    // Blocks until every frame has been written.
    void wait();
    std::size_t framesWritten() const { return written_.load(); }

private:
    void run();

    PrinterSimulator& printer_;
    std::vector<std::string> frames_;
    std::chrono::milliseconds interval_;
    WireFaults faults_;
    std::atomic<std::size_t> written_{0};
    std::thread thread_;
};

}  // namespace tarnkit::test
