#pragma once
// The texts that name a TCP or USB link, and the ports the system uses.
//
// TcpComm and UsbComm expose these as their descriptor operations; they use nothing of a link.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnkit {

// Raw printing (label programs, files, raw bytes); also the port of a bare host by default.
inline constexpr long RAW_PRINT_PORT = 9100;
// The management port the connection registry opens.
inline constexpr long MANAGEMENT_PORT = 3007;
// The third default, chosen by port type 2.
inline constexpr long ALTERNATE_PORT = 3002;

// "TCP:%4@:%4@": host and port texts, each right-aligned in at least four characters.
std::string tcpDescriptor(std::string_view host, std::string_view port);

// "TCP:<host>:<port>" from "TCP:host:port" (first part not examined), "host:port" or a bare
// host, whose port the type picks (2: 3002, 1: 3007, otherwise 9100); "" for any other text.
std::string normalizeTcpDescriptor(std::string_view text, long portType);

// "USB:V_ID:%4@; P_ID:%4@" with the decimal identifier texts.
std::string usbDescriptor(std::string_view vendorId, std::string_view productId);

// The result of checking a USB descriptor text: each list is empty or holds one identifier text.
struct UsbDescriptorRecord {
    bool isValid = false;
    std::vector<std::string> vendorIds;
    std::vector<std::string> productIds;
};

// Checks a USB descriptor text ("USB", or "USB:" followed by "V_ID: n" and "P_ID: n" parts
// separated by ";"). Identifiers found are stored in vendorId and productId, which persist
// between calls (a link keeps them); the record's lists are read from them.
UsbDescriptorRecord validateUsbDescriptor(const std::optional<std::string>& text,
                                          std::optional<std::string>& vendorId,
                                          std::optional<std::string>& productId);

// The leading decimal integer of a text: leading white space skipped, an optional sign, then
// digits; 0 without digits; saturates at the limits of long.
long leadingInteger(std::string_view text);

// The text split at every occurrence of the separator; empty parts count.
std::vector<std::string> splitText(std::string_view text, char separator);

}  // namespace tarnkit
