/*
 * Turns a MaxiCode label object into one MAXICODE command, whose parameters are position, mode,
 * the structured fields when they apply, and the framed data. The message supplies both the mode
 * and the text, and its concrete type decides what modes 2 and 3 add. The postal code is checked
 * before it is written, and a failure throws, so no partial command is returned. The
 * open-system-standard message instead packs its fields into its own text.
 */
#include "tarnkit/labelmaker/vorn_pdf417/VornMaxicode.h"

#include "tarnkit/labelmaker/units/PrintPlane.h"
#include "tarnkit/labelmaker/vorn/Translate.h"
#include "tarnkit/labelmaker/vorn/VornCmd.h"
#include "tarnkit/labelmaker/vorn/VornFraming.h"
#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Log.h"
#include "tarnkit/support/Numbers.h"

namespace tarnkit {
namespace {

// ASCII separators for the open-system-standard text: GS stands between fields, RS closes the
// header and the body, and EOT ends the message.
constexpr char RS = 30, GS = 29, EOT = 4;

// Compares plain ASCII ranges, so the result does not depend on the locale and a negative char is
// simply no match.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlnum(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Mode 2: five digits, an optional comma, four digits and nothing else; the two digit groups.
std::optional<std::pair<std::string, std::string>> usPostalCode(const std::string& code) {
    // The length alone decides whether a comma is expected: "123456789" and "12345,6789" both give
    // "12345" and "6789".
    if (code.size() != 9 && code.size() != 10) return std::nullopt;
    const bool comma = code.size() == 10;
    if (comma && code[5] != ',') return std::nullopt;
    const std::string first = code.substr(0, 5), second = code.substr(comma ? 6 : 5);
    // Also rejects a misplaced comma in the nine-character form, such as "1234,5678".
    for (char c : first + second)
        if (!isDigit(c)) return std::nullopt;
    return std::make_pair(first, second);
}

// Mode 3: exactly six letters or digits.
bool internationalPostalCode(const std::string& code) {
    if (code.size() != 6) return false;
    for (char c : code)
        if (!isAlnum(c)) return false;
    return true;
}

[[noreturn]] void invalidPostalCode() { throw Exception("InvalidPostalCodeException", "Invalid [PostalCode] data."); }

}  // namespace

std::string MaxicodeMsgStructuredOpenSystemStandard::data() const {
    std::string out = "[)>";
    out += RS;
    out += "01";
    out += GS;
    out += year();
    out += GS;
    out += postalCode();
    out += GS;
    out += countryCode();
    out += GS;
    out += serviceClass();
    out += GS;
    out += remainingMsg();
    out += RS;
    out += EOT;
    return out;
}

std::string MaxicodeBarcode::description() const {
    const auto start = PrintPlane(ruler()).toDotsWithScaledPosition(this->start());
    const auto message = data();
    // Without a message the command is still written, with mode 0 and empty data.
    const long mode = message ? message->mode() : 0;

    VornCmd cmd(false, "MAXICODE", "");
    cmd.clearParameterLines();
    auto line = cmd.getNewParameterLineWithStartOfLine("", "");
    auto& p = line->parameters();
    p.push_back(formatInt(saturatingTruncate(start->x())));
    p.push_back(formatInt(saturatingTruncate(start->y())));
    p.push_back(formatInt(mode));
    if (zipperPattern()) log::line("Parameter [ZipperPattern] is not supported.");
    if (Translate::rotationWithEnum(rotation()) != 0) log::line("Parameter [Rotation] is not supported.");
    // Parameter order matters here: service class, country code, then postal code, all ahead of
    // the data. Other modes go straight to the data.
    if (mode == 2 || mode == 3) {
        if (auto structured = std::dynamic_pointer_cast<MaxicodeMsgStructured>(message)) {
            // Unquoted fields: a line break or a delimiter would end the command early.
            p.push_back(checkVornField("ServiceClass", structured->serviceClass()));
            p.push_back(checkVornField("CountryCode", structured->countryCode()));
            const std::string postal = structured->postalCode();
            if (mode == 2) {
                const auto groups = usPostalCode(postal);
                if (!groups) invalidPostalCode();
                // Both groups are known to be digits only by now, so they go out unframed as two
                // parameters.
                p.push_back(groups->first);
                p.push_back(groups->second);
            } else {
                if (!internationalPostalCode(postal)) invalidPostalCode();
                p.push_back(vornFramedData("PostalCode", postal));
            }
        } else if (std::dynamic_pointer_cast<MaxicodeMsgStructuredOpenSystemStandard>(message)) {
            throw Exception("UnsupportedFormatException",
                            "Format [MaxicodeMsgStructuredOpenSystemStandard] is not supported.");
        }
    }
    // For a structured message this is the remaining message alone, since its other fields are
    // parameters already.
    p.push_back(vornFramedData("Data", message ? message->data() : ""));
    return cmd.description();
}

}  // namespace tarnkit
