/*
 * Builds alert frames as JSON text and sends a list of them to a simulator from a background
 * thread. run() gathers bytes in `pending` and hands them to push() when a batch is full, when a
 * frame is to be split, or at the end of the list. The thread starts in the constructor and the
 * destructor joins it, so the simulator must outlive the schedule.
 */
#include "tests/support/simulator/AlertSchedule.h"

#include <nlohmann/json.hpp>

namespace tarnkit::test {
namespace {

// dump() adds the quotes and escapes what JSON needs escaped; it throws when the text is not valid
// UTF-8.
std::string quoted(const std::string& text) { return nlohmann::json(text).dump(); }

// A cut point inside the frame: in the middle of its first multi-byte character if it has one.
std::size_t splitPoint(const std::string& frame) {
    for (std::size_t i = 0; i < frame.size(); ++i) {
        auto b = static_cast<unsigned char>(frame[i]);
        // A byte of 0xC0 or above starts a multi-byte UTF-8 character, so the cut falls right
        // after it: "é" is C3 A9 and is parted between the two.
        if (b >= 0xC0) return i + 1;
    }
    return frame.size() / 2;
}

}  // namespace

std::string displayAlert(const std::string& line1, const std::optional<std::string>& line2) {
    std::string content = "{\"Line1\": " + quoted(line1);
    if (line2) content += ", \"Line2\": " + quoted(*line2);
    return alertFrame("Alert.Display", content + "}");
}

std::string faultAlert(long faultNumber) {
    return alertFrame("Alert.Fault", "{\"FaultNum\": " + std::to_string(faultNumber) + "}");
}

std::string engineAlert(const std::string& state) {
    return alertFrame("Alert.Engine", "{\"Engine\": " + quoted(state) + "}");
}

std::string rfidReportAlert(const std::string& chain, const std::string& data,
                            const std::string& field, const std::string& operation) {
    return alertFrame("Alert.Rfid_Report", "{\"Chain\": " + quoted(chain) + ", \"Data\": " + quoted(data) +
                                               ", \"Field\": " + quoted(field) +
                                               ", \"Operation\": " + quoted(operation) + "}");
}

std::string snyReportAlert(const std::string& failure, const std::string& ascii,
                           const std::string& grade, const std::string& symbol) {
    return alertFrame("Alert.SNY_Report", "{\"Failure\": " + quoted(failure) + ", \"Ascii\": " +
                                              quoted(ascii) + ", \"Grade\": " + quoted(grade) +
                                              ", \"Symbol\": " + quoted(symbol) + "}");
}

AlertSchedule::AlertSchedule(PrinterSimulator& printer, std::vector<std::string> frames,
                             std::chrono::milliseconds interval, WireFaults faults)
    : printer_(printer), frames_(std::move(frames)), interval_(interval), faults_(faults) {
    thread_ = std::thread([this] { run(); });
}

AlertSchedule::~AlertSchedule() { wait(); }

void AlertSchedule::wait() {
    if (thread_.joinable()) thread_.join();
}

void AlertSchedule::run() {
    static const std::string junk[] = {"}", "HVM_END\n", "}}] noise \x01", "!HVM_SETUP\nWEJO\n"};
    const std::size_t perWrite = faults_.framesPerWrite > 0 ? faults_.framesPerWrite : 1;
    std::string pending;
    std::size_t inWrite = 0;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        const std::size_t n = i + 1;
        std::string bytes;
        // n counts from 1, so with junkEvery 3 the frames 3, 6, 9 and 12 get junk[3], junk[2],
        // junk[1] and junk[0].
        if (faults_.junkEvery && n % faults_.junkEvery == 0) bytes += junk[n % 4];
        const std::string& frame = frames_[i];
        if (faults_.splitEvery && n % faults_.splitEvery == 0) {
            std::size_t cut = splitPoint(frame);
            // Frames already pending go out first, to keep the order. The rest of the split frame
            // then opens a new batch: with framesPerWrite 3 and splitEvery 4, the second piece of
            // frame 4 travels with frames 5 and 6.
            printer_.push(pending + bytes + frame.substr(0, cut));
            pending.clear();
            inWrite = 0;
            std::this_thread::sleep_for(faults_.splitPause);
            bytes = frame.substr(cut);
        } else {
            bytes += frame;
        }
        // A frame cut off by a stray quote and an unclosed object, then a line break.
        if (faults_.brokenEvery && n % faults_.brokenEvery == 0) bytes += "\r\n{\"Command\": \"Alert.Dis\r\n";
        bytes += "\r\n";
        pending += bytes;
        // The last frame flushes a batch that is not full: 5 frames at 2 per write go out after
        // frames 2, 4 and 5.
        if (++inWrite >= perWrite || n == frames_.size()) {
            printer_.push(pending);
            pending.clear();
            inWrite = 0;
        }
        written_ = n;
        std::this_thread::sleep_for(interval_);
    }
}

}  // namespace tarnkit::test
