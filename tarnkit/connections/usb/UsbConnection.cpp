/*
 * Lists the attached USB printers on request. A request empties the list, starts a bus watch whose
 * arrival callback examines each device and appends its records, then turns a copy of the list
 * into decimal texts. The watch calls back before it returns, so the list is filled by the time it
 * is read. One mutex guards the list and the last record; it is not held while a device is
 * examined.
 */
#include "tarnkit/connections/usb/UsbConnection.h"

#include "tarnkit/connections/usb/UsbDiscovery.h"
#include "tarnkit/connections/usb/UsbSettings.h"
#include "tarnkit/support/Log.h"

namespace tarnkit {
namespace {

// Arrival callback of a listing request's bus watch.
void ListingDeviceAdded(void* refCon, const UsbDevice& device) {
    static_cast<UsbConnection*>(refCon)->rawDeviceAdded(device);
}

}  // namespace

UsbConnection::UsbConnection(std::shared_ptr<UsbBackend> backend) : backend_(std::move(backend)) {}

std::vector<std::vector<std::string>> UsbConnection::availableDevices() {
    startUsbMonitoring();
    auto records = discoveredInterfaces();
    if (records.empty()) {
        log::line("USB Device Not Found.");
        return {{"", ""}};
    }
    std::vector<std::vector<std::string>> pairs;
    for (const auto& record : records) {
        // A device with two interfaces has two records and so gives the same pair twice;
        // duplicates are kept.
        pairs.push_back({std::to_string(record->interfaceVendorId()), std::to_string(record->interfaceProductId())});
    }
    return pairs;
}

void UsbConnection::startUsbMonitoring() {
    log::line("start monitoring");
    if (acceptedVendorIds().empty()) {
        log::line("No USB vendor identifiers are set (TARNKIT_USB_VENDOR_IDS): no USB printer is accepted.");
    }
    // Each request lists what is attached now: nothing of an earlier request stays.
    setDiscoveredInterfaces({});
    int result = 0;
    // The watch examines the attached devices before it returns and is released at once.
    auto watch = backend_->watch([this](const UsbDevice& device) { ListingDeviceAdded(this, device); },
                                 [](const std::string&) {}, result);
    kr_ = result;
    // A null watch is only logged: availableDevices goes on with whatever the list holds, and an
    // empty list gives the "not found" answer.
    if (!watch) {
        log::console("Couldn’t create a USB matching dictionary");
        log::line("USB devices cannot be watched: " + backend_->describe(result));
    }
}

std::int32_t UsbConnection::rawDeviceAdded(const UsbDevice& device) {
    auto examination = examineUsbDevice(*backend_, device, true);
    // Null after a descriptor error, an unaccepted vendor or a failed open; the list and the last
    // record then stay as they were.
    if (!examination.last) return 0;
    std::lock_guard lock(mutex_);
    // Set even for a device without interfaces, which adds nothing to the list.
    interfaceInfo_ = examination.last;
    // Every attached printer is listed, not only the one examined last.
    discoveredInterfaces_.insert(discoveredInterfaces_.end(), examination.records.begin(),
                                 examination.records.end());
    return 0;
}

std::vector<std::shared_ptr<UsbInterfaceInfo>> UsbConnection::discoveredInterfaces() const {
    std::lock_guard lock(mutex_);
    return discoveredInterfaces_;
}

void UsbConnection::setDiscoveredInterfaces(std::vector<std::shared_ptr<UsbInterfaceInfo>> value) {
    std::lock_guard lock(mutex_);
    discoveredInterfaces_ = std::move(value);
}

std::shared_ptr<UsbInterfaceInfo> UsbConnection::interfaceInfo() const {
    std::lock_guard lock(mutex_);
    return interfaceInfo_;
}

void UsbConnection::setInterfaceInfo(std::shared_ptr<UsbInterfaceInfo> value) {
    std::lock_guard lock(mutex_);
    interfaceInfo_ = std::move(value);
}

}  // namespace tarnkit
