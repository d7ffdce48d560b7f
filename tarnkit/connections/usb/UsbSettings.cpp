#include "tarnkit/connections/usb/UsbSettings.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <string>

#include "tarnkit/connections/link/Descriptors.h"
#include "tarnkit/support/Log.h"

#ifndef TARNKIT_USB_VENDOR_IDS
#define TARNKIT_USB_VENDOR_IDS ""
#endif

namespace tarnkit {
namespace {

// Never destroyed, like the log: USB threads still running while the process exits read them.
std::mutex& settingsMutex() {
    static auto* m = new std::mutex;
    return *m;
}

std::vector<std::uint16_t>& settings() {
    static auto* ids = new std::vector<std::uint16_t>([] {
        auto parsed = parseVendorIds(TARNKIT_USB_VENDOR_IDS);
        if (!parsed) {
            log::line(std::string("Ignoring the USB vendor identifiers of the build: \"") +
                      TARNKIT_USB_VENDOR_IDS + "\"");
            return std::vector<std::uint16_t>{};
        }
        return *parsed;
    }());
    return *ids;
}

// Runs `use` on the settings under their lock. Their first use may reject the identifiers of
// the build, with a line that reaches the sinks after the lock (a sink may read the settings).
template <typename Use>
auto withSettings(Use use) {
    log::LockHoldingLines lock(settingsMutex());
    return use(settings());
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<std::vector<std::uint16_t>> parseVendorIds(std::string_view text) {
    std::vector<std::uint16_t> ids;
    if (trim(text).empty()) return ids;
    for (const auto& part : splitText(text, ',')) {
        std::string_view item = trim(part);
        int base = 10;
        if (item.size() > 2 && item[0] == '0' && (item[1] == 'x' || item[1] == 'X')) {
            item.remove_prefix(2);
            base = 16;
        }
        unsigned value = 0;
        auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value, base);
        if (item.empty() || error != std::errc() || end != item.data() + item.size() || value > 0xFFFF)
            return std::nullopt;
        ids.push_back(static_cast<std::uint16_t>(value));
    }
    return ids;
}

std::vector<std::uint16_t> acceptedVendorIds() {
    return withSettings([](std::vector<std::uint16_t>& ids) { return ids; });
}

void setAcceptedVendorIds(std::vector<std::uint16_t> vendorIds) {
    withSettings([&](std::vector<std::uint16_t>& ids) { ids = std::move(vendorIds); });
}

bool isAcceptedVendorId(std::uint16_t vendorId) {
    return withSettings([&](std::vector<std::uint16_t>& ids) {
        return std::find(ids.begin(), ids.end(), vendorId) != ids.end();
    });
}

}  // namespace tarnkit
