/*
 * Composes and parses the texts that name TCP and USB links. The parsing functions cut their text
 * with splitText, and TCP ports are then read by leadingInteger. Nothing is stored here: the USB
 * identifiers that persist between calls live in the caller's variables.
 */
#include "tarnkit/connections/link/Descriptors.h"

#include <climits>

#include "tarnkit/support/Numbers.h"

namespace tarnkit {
namespace {

// Number of characters (code points) of a UTF-8 text.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        // Bytes of the form 10xxxxxx continue a character, so only the others count: C3 A9 is one
        // character.
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

std::string padLeft(std::string_view text, std::size_t width) {
    std::size_t length = characterCount(text);
    std::string out;
    // The width is a minimum: "80" becomes "  80" at width 4, and longer texts are not cut.
    if (length < width) out.assign(width - length, ' ');
    out.append(text);
    return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Returns a view into the caller's text, which must outlive it.
std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string tcpDescriptor(std::string_view host, std::string_view port) {
    return "TCP:" + padLeft(host, 4) + ":" + padLeft(port, 4);
}

std::string normalizeTcpDescriptor(std::string_view text, long portType) {
    auto parts = splitText(text, ':');
    std::string host;
    long port = 0;
    switch (parts.size()) {
        case 3:
            host = parts[1];
            // Skips the padding that tcpDescriptor adds, so "  80" is read as 80.
            port = leadingInteger(parts[2]);
            break;
        case 2:
            host = parts[0];
            port = leadingInteger(parts[1]);
            break;
        case 1:
            host = parts[0];
            port = portType == 2 ? ALTERNATE_PORT : portType == 1 ? MANAGEMENT_PORT : RAW_PRINT_PORT;
            break;
        default:
            return "";
    }
    return "TCP:" + host + ":" + formatInt(port);
}

std::string usbDescriptor(std::string_view vendorId, std::string_view productId) {
    return "USB:V_ID:" + padLeft(vendorId, 4) + "; P_ID:" + padLeft(productId, 4);
}

UsbDescriptorRecord validateUsbDescriptor(const std::optional<std::string>& text,
                                          std::optional<std::string>& vendorId,
                                          std::optional<std::string>& productId) {
    UsbDescriptorRecord record;
    // The bare text "USB" is valid and leaves the stored identifiers as they are.
    if (!text || text->empty() || text->compare(0, 3, "USB") != 0) return {};
    if (*text != "USB") {
        std::string_view rest = text->size() > 4 ? std::string_view(*text).substr(4) : "";
        for (const auto& part : splitText(rest, ';')) {
            auto pieces = splitText(trim(part), ':');
            // Each part must be one key and one value, so an empty part, as after a trailing ";",
            // makes the text invalid.
            if (pieces.size() != 2) return {};
            std::string key(trim(pieces[0]));
            std::string value(trim(pieces[1]));
            if (key == "V_ID") {
                vendorId = value;
            } else if (key == "P_ID") {
                productId = value;
            } else {
                return {};
            }
        }
    }
    record.isValid = true;
    // Reads the stored identifier, not just this text's: "USB:P_ID:7" after an earlier vendor "5"
    // reports both.
    if (vendorId) record.vendorIds.push_back(*vendorId);
    if (productId) record.productIds.push_back(*productId);
    return record;
}

long leadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int digit = text[i] - '0';
        if (!negative) {
            // Tests before multiplying, because signed overflow is undefined. With a 64-bit long,
            // 922337203685477580 may still take the digit 7 but not 8.
            if (value > (LONG_MAX - digit) / 10) return LONG_MAX;
            value = value * 10 + digit;
        } else {
            if (value < (LONG_MIN + digit) / 10) return LONG_MIN;
            // Negative numbers are built downwards, since LONG_MIN has no positive counterpart in
            // long.
            value = value * 10 - digit;
        }
    }
    return value;
}

// Gives one part more than there are separators, so the result is never empty: "a::b" gives "a",
// "" and "b", and an empty text gives one empty part. The parts are copies.
std::vector<std::string> splitText(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

}  // namespace tarnkit
