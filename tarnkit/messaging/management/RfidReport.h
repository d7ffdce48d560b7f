#pragma once
// One complete RFID write report: the members of an "Alert.Rfid_Report" Content, as texts.

#include <map>
#include <string>

namespace tarnkit {

class RfidReport {
public:
    using Dictionary = std::map<std::string, std::string>;

    // Memory banks named by "Field".
    enum DataType : long { EPC = 0, USR = 1, TID = 2, ACS = 3, UNKNOWN = 4 };

    RfidReport() = default;

    const Dictionary& rawReport() const { return rawReport_; }
    void setRawReport(const Dictionary& report) { rawReport_ = report; }

    // True when some member holds a JSON object whose "Complete" reads as false.
    bool failed() const;
    // "Data", or "".
    std::string data() const;
    // The bank of "Field": EPC, USR, TID, ACS, or UNKNOWN for any other text or none.
    long dataType() const;
    // "Operation" is "Write".
    bool isWriteOperation() const;

private:
    Dictionary rawReport_;
};

}  // namespace tarnkit
