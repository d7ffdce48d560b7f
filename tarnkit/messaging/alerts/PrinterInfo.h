#pragma once
// The printer's information record: the members of a "Sys.Info" reply's "Content" as texts,
// with typed accessors.

#include <map>
#include <optional>
#include <string>

namespace tarnkit {

class PrinterInfo {
public:
    using Dictionary = std::map<std::string, std::string>;

    PrinterInfo() = default;

    // Stores a copy of the dictionary.
    void setRawInfoWithDictionary(const Dictionary& info);
    // Null when an application set it so: every accessor then logs
    // "Exception: value not found." and gives "" or false.
    const std::optional<Dictionary>& rawInfo() const { return rawInfo_; }
    void setRawInfo(std::optional<Dictionary> info) { rawInfo_ = std::move(info); }

    std::string model() const;               // "Model"
    std::string firmwareVersion() const;     // "Program Vers"
    std::string firmwarePartNumber() const;  // "Program Part"
    bool hasClockOption() const;             // "RTC Install"
    bool hasSnyOption() const;               // "SNY2D Install"
    bool hasRfidOption() const;              // "RFID Install"
    std::string printheadResolution() const; // "Head DPI"
    std::string serialNumber() const;        // "Serial Number"

    // A member's truth: after leading white space, an optional sign and leading zeros, the text
    // starts with "Y", "y", "T", "t" or a digit 1 to 9.
    static bool textIsTrue(const std::string& text);

private:
    std::string text(const char* member) const;
    bool flag(const char* member) const;

    std::optional<Dictionary> rawInfo_ = Dictionary{};
};

}  // namespace tarnkit
