#pragma once
// One management message as the messenger hands it back: the envelope's keys and the raw text.

#include <optional>
#include <string>

namespace tarnkit {

class Missive {
public:
    Missive() = default;
    // Reads "Command", "From", "To" and "TrackNo" from the message; a missing key gives "".
    // The raw text (strResponse) stays unset: the messenger sets it.
    explicit Missive(const std::optional<std::string>& mgmtMsg);

    const std::string& command() const { return command_; }
    void setCommand(std::string value) { command_ = std::move(value); }
    const std::string& from() const { return from_; }
    void setFrom(std::string value) { from_ = std::move(value); }
    const std::string& to() const { return to_; }
    void setTo(std::string value) { to_ = std::move(value); }
    const std::string& trackNo() const { return trackNo_; }
    void setTrackNo(std::string value) { trackNo_ = std::move(value); }
    const std::string& getTrackNo() const { return trackNo_; }
    const std::optional<std::string>& strResponse() const { return strResponse_; }
    void setStrResponse(std::optional<std::string> value) { strResponse_ = std::move(value); }

private:
    std::string command_;
    std::string from_;
    std::string to_;
    std::string trackNo_;
    std::optional<std::string> strResponse_;
};

}  // namespace tarnkit
