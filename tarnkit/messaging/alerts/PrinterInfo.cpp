/*
 * Answers questions about a printer from a stored dictionary of texts: each accessor looks up one
 * fixed key through text() or flag(), and flag() passes what it finds to textIsTrue().
 */
#include "tarnkit/messaging/alerts/PrinterInfo.h"

#include "tarnkit/messaging/core/Debug.h"

namespace tarnkit {

void PrinterInfo::setRawInfoWithDictionary(const Dictionary& info) { rawInfo_ = info; }

bool PrinterInfo::textIsTrue(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && text[i] == '0') ++i;
    // Text that runs out here, such as "", "+" or "000", is false. " -007" stops at '7' and is
    // true; "0.5" stops at '.' and is false.
    if (i == text.size()) return false;
    char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string PrinterInfo::text(const char* member) const {
    // Only a null record is logged. A key absent from an existing record gives "" silently, so
    // callers cannot tell it from an empty value.
    if (!rawInfo_) {
        Debug::writeLine("Exception: value not found.");
        return "";
    }
    auto it = rawInfo_->find(member);
    return it == rawInfo_->end() ? "" : it->second;
}

bool PrinterInfo::flag(const char* member) const {
    if (!rawInfo_) {
        Debug::writeLine("Exception: value not found.");
        return false;
    }
    auto it = rawInfo_->find(member);
    return it != rawInfo_->end() && textIsTrue(it->second);
}

std::string PrinterInfo::model() const { return text("Model"); }
std::string PrinterInfo::firmwareVersion() const { return text("Program Vers"); }
std::string PrinterInfo::firmwarePartNumber() const { return text("Program Part"); }
bool PrinterInfo::hasClockOption() const { return flag("RTC Install"); }
bool PrinterInfo::hasSnyOption() const { return flag("SNY2D Install"); }
bool PrinterInfo::hasRfidOption() const { return flag("RFID Install"); }
std::string PrinterInfo::printheadResolution() const { return text("Head DPI"); }
std::string PrinterInfo::serialNumber() const { return text("Serial Number"); }

}  // namespace tarnkit
