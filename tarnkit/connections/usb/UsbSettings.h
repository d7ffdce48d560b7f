#pragma once
// The maker's USB vendor identifiers: discovery accepts a device only when its vendor identifier
// is one of them.
//
// There is no built-in value. The build sets one with the CMake cache variable
// TARNKIT_USB_VENDOR_IDS (identifiers separated by commas, decimal or 0x-hexadecimal); an
// application may replace it at run time. While the list is empty no USB device is accepted.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnkit {

std::vector<std::uint16_t> acceptedVendorIds();
void setAcceptedVendorIds(std::vector<std::uint16_t> vendorIds);
bool isAcceptedVendorId(std::uint16_t vendorId);

// "1234, 0x0a5f" → {1234, 2655}; null when a part is not an identifier from 0 to 65535.
std::optional<std::vector<std::uint16_t>> parseVendorIds(std::string_view text);

}  // namespace tarnkit
