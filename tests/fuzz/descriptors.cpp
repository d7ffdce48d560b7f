// Descriptor texts and the other texts that name a printer: TCP descriptors normalise to a form
// that normalises to itself; a valid USB descriptor holds at most one trimmed identifier of each
// kind, and the descriptor built from them reads back the same; vendor lists print and parse back
// to the same list; Bluetooth service replies of any bytes are parsed or refused, within bounds.

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "tarnkit/connections/bluetooth/SdpRecords.h"
#include "tarnkit/connections/link/Descriptors.h"
#include "tarnkit/connections/usb/UsbSettings.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace tarnkit;

namespace {

bool trimmed(const std::string& text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return text.empty() || (!blank(text.front()) && !blank(text.back()));
}

void tcp(FuzzedDataProvider& input) {
    const long portType = input.ConsumeIntegral<long>();
    const std::string text = input.ConsumeRemainingBytesAsString();
    const std::string normal = normalizeTcpDescriptor(text, portType);
    if (normal.empty()) return;
    FUZZ_CHECK(normal.starts_with("TCP:"));
    FUZZ_CHECK(splitText(normal, ':').size() == 3);
    FUZZ_CHECK(normalizeTcpDescriptor(normal, portType ^ 1) == normal);
}

void usb(FuzzedDataProvider& input) {
    const std::string text = input.ConsumeRemainingBytesAsString();
    std::optional<std::string> vendorId, productId;
    const UsbDescriptorRecord record = validateUsbDescriptor(text, vendorId, productId);
    if (!record.isValid) {
        FUZZ_CHECK(record.vendorIds.empty() && record.productIds.empty());
        return;
    }
    FUZZ_CHECK(record.vendorIds.size() <= 1 && record.productIds.size() <= 1);
    for (const auto* ids : {&record.vendorIds, &record.productIds}) {
        for (const std::string& id : *ids) {
            FUZZ_CHECK(trimmed(id));
            FUZZ_CHECK(id.find_first_of(";:") == std::string::npos);
        }
    }
    if (record.vendorIds.empty() || record.productIds.empty()) return;
    std::optional<std::string> v2, p2;
    const UsbDescriptorRecord again =
        validateUsbDescriptor(usbDescriptor(record.vendorIds[0], record.productIds[0]), v2, p2);
    FUZZ_CHECK(again.isValid && again.vendorIds == record.vendorIds && again.productIds == record.productIds);
}

void vendorList(FuzzedDataProvider& input) {
    const auto ids = parseVendorIds(input.ConsumeRemainingBytesAsString());
    if (!ids) return;
    std::string printed;
    for (std::uint16_t id : *ids) printed += (printed.empty() ? "" : ",") + std::to_string(id);
    FUZZ_CHECK(parseVendorIds(printed) == ids);
}

void serviceReply(FuzzedDataProvider& input) {
    const auto transaction = input.ConsumeIntegral<std::uint16_t>();
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    const Bytes pdu(bytes.begin(), bytes.end());
    if (auto response = sdp::parseSearchAttributeResponse(pdu, transaction)) {
        FUZZ_CHECK(response->continuation.size() <= 16);
        FUZZ_CHECK(response->attributeLists.size() + response->continuation.size() <= pdu.size());
        sdp::parseRecords(response->attributeLists);
    }
    sdp::parseRecords(pdu);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0: tcp(input); break;
        case 1: usb(input); break;
        case 2: vendorList(input); break;
        default: serviceReply(input); break;
    }
    return 0;
}
