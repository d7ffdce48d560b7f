// Base64, RFID and verification reports, and configuration texts: Base64 decodes what it encodes
// and accepts only padded standard Base64; reports of any message are read without throwing; a
// configuration is either refused by writeProblem() or written so that it reads back whole, and a
// configuration read from any text writes back to the same configuration.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>

#include "tarnkit/messaging/management/Base64.h"
#include "tarnkit/messaging/management/Config.h"
#include "tarnkit/messaging/management/ReportContent.h"
#include "tarnkit/messaging/management/RfidReport.h"
#include "tarnkit/messaging/management/SnyReport.h"
#include "tarnkit/support/Json.h"
#include "tarnkit/support/Utf8.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace tarnkit;

namespace {

std::string base64Encode(const std::string& bytes) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= static_cast<std::uint8_t>(bytes[i + 2]);
        out += alphabet[group >> 18];
        out += alphabet[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[group & 63] : '=';
    }
    return out;
}

void base64(FuzzedDataProvider& input) {
    const std::string text = input.ConsumeRemainingBytesAsString();
    FUZZ_CHECK(base64DecodeBytes(base64Encode(text)) == text);
    if (auto decoded = base64DecodeBytes(text)) {
        // The same text again, except that the decoder lets the unused bits of the character
        // before the padding be anything (RFC 4648 section 3.5 leaves that to the decoder).
        const std::string again = base64Encode(*decoded);
        FUZZ_CHECK(again.size() == text.size());
        const std::size_t padding = text.size() - std::min(text.find('='), text.size());
        for (std::size_t i = 0; i < text.size(); ++i)
            FUZZ_CHECK(again[i] == text[i] || (padding > 0 && i + padding + 1 == text.size()));
    }
    if (auto utf8 = SnyReport::base64Decode(text)) FUZZ_CHECK(isValidUtf8(*utf8));
}

void reports(FuzzedDataProvider& input) {
    const std::string message = input.ConsumeRemainingBytesAsString();
    const auto report = reportFromContent(message);
    RfidReport rfid;
    rfid.setRawReport(report);
    rfid.failed();
    rfid.data();
    rfid.isWriteOperation();
    FUZZ_CHECK(rfid.dataType() >= 0 && rfid.dataType() <= 4);
    SnyReport sny;
    sny.setRawReport(report);
    sny.failed();
    if (auto data = sny.data()) FUZZ_CHECK(isValidUtf8(*data));
    sny.overallGrade();
    sny.overallGradeLetter();
    sny.overallGradeAsFloat();
    sny.symbology();
    if (!parseJson(message)) FUZZ_CHECK(report.empty());
}

// Equal as configurations: data written raw (a JSON object or array) reads back as the same JSON
// value in compact form, any other data as the same text.
bool sameConfig(const Config& a, const Config& b) {
    if (a.number() != b.number() || a.model() != b.model() || a.name() != b.name() ||
        a.programFile() != b.programFile())
        return false;
    if (a.data() == b.data()) return true;
    auto x = parseJson(a.data()), y = parseJson(b.data());
    return x && y && *x == *y;
}

void configs(FuzzedDataProvider& input) {
    Config config;
    config.setNumber(input.ConsumeIntegral<std::int32_t>());
    config.setModel(input.ConsumeRandomLengthString(40));
    config.setProgramFile(input.ConsumeRandomLengthString(40));
    config.setName(input.ConsumeRandomLengthString(40));
    config.setData(input.ConsumeRandomLengthString(4000));
    if (!config.writeProblem()) {
        const std::string text = config.toString();
        FUZZ_CHECK(parseJson(text));
        FUZZ_CHECK(sameConfig(Config(text), config));
    }

    const Config read(input.ConsumeRemainingBytesAsString());
    if (!read.writeProblem()) FUZZ_CHECK(sameConfig(Config(read.toString()), read));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    switch (input.ConsumeIntegralInRange(0, 2)) {
        case 0: base64(input); break;
        case 1: reports(input); break;
        default: configs(input); break;
    }
    return 0;
}
