#pragma once
// One barcode-verification report: the members of an "Alert.SNY_Report" Content, as texts.

#include <map>
#include <optional>
#include <string>

namespace tarnkit {

class SnyReport {
public:
    using Dictionary = std::map<std::string, std::string>;

    SnyReport() = default;

    const Dictionary& rawReport() const { return rawReport_; }
    void setRawReport(const Dictionary& report) { rawReport_ = report; }

    // "Failure" is present and is not "None".
    bool failed() const;
    // The decoded data: "Ascii" as it stands, else "Base64" decoded (null when that is not
    // Base64 of UTF-8 text), else "Error: Unknown Data". "Ascii" wins when both are present.
    std::optional<std::string> data() const;
    // "Grade" ("A (3.5)"), or " " when missing.
    std::string overallGrade() const;
    // "Grade" up to its first blank, or " " when missing.
    std::string overallGradeLetter() const;
    // The leading number between the first "(" of "Grade" and the first ")" after it; 0.0 when
    // there is none, or either parenthesis or "Grade" is missing.
    float overallGradeAsFloat() const;
    // "Symbol", or " " when missing.
    std::string symbology() const;

    // The UTF-8 text that the standard Base64 text encodes; null when it is not Base64 (RFC 4648,
    // padded, nothing else in the text) or the bytes are not UTF-8.
    static std::optional<std::string> base64Decode(const std::string& text);
    static std::optional<std::string> decodeBase64(const std::string& text) { return base64Decode(text); }

private:
    const std::string* member(const char* name) const;

    Dictionary rawReport_;
};

}  // namespace tarnkit
