/*
 * Builds Service Discovery Protocol requests and decodes their answers into service records. Each
 * message goes through searchAttributeRequest and parseSearchAttributeResponse, which share a
 * transaction id. A non-empty continuation from one response belongs in the next request, and the
 * attribute list parts must be joined in order before parseRecords sees them, since an element may
 * be cut between two responses. Decoding rests on readElement, which steps a cursor through nested
 * elements. No state is kept between calls.
 */
#include "tarnkit/connections/bluetooth/SdpRecords.h"

namespace tarnkit::sdp {
namespace {

constexpr std::uint8_t kSearchAttributeRequest = 0x06;
constexpr std::uint8_t kSearchAttributeResponse = 0x07;
constexpr std::uint16_t kL2capUuid = 0x0100;
constexpr std::uint16_t kRfcommUuid = 0x0003;
constexpr std::uint16_t kProtocolDescriptorList = 0x0004;
constexpr std::uint16_t kServiceName = 0x0100;  // primary language base 0x0100 + 0

// Data element types.
enum Type : std::uint8_t { Nil = 0, Unsigned = 1, Signed = 2, Uuid = 3, Text = 4, Boolean = 5, Sequence = 6, Alternative = 7, Url = 8 };

void put16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// Big-endian, as the protocol sends numbers. The result holds four bytes, so n must not exceed 4,
// and the caller must have checked that n bytes are there.
std::uint32_t readBig(const std::uint8_t* p, std::size_t n) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// One data element: its type and where its value lies.
struct Element {
    Type type;
    // Points into the bytes being parsed, so an Element must not outlive them.
    const std::uint8_t* value;
    std::size_t size;
};

// Reads the element at `at`, advancing past it; false when it runs past the end.
bool readElement(const std::uint8_t*& at, const std::uint8_t* end, Element& element) {
    if (at >= end) return false;
    std::uint8_t header = *at++;
    element.type = static_cast<Type>(header >> 3);
    std::size_t sizeIndex = header & 0x07;
    std::size_t size;
    // The low three bits give the size: 0 to 4 mean 1, 2, 4, 8 or 16 bytes, and 5 to 7 mean that a
    // length of 1, 2 or 4 bytes follows. Header 0x09 is thus a two-byte Unsigned, and 0x35 a
    // Sequence with a one-byte length.
    if (sizeIndex < 5) {
        size = element.type == Nil ? 0 : (std::size_t{1} << sizeIndex);
    } else {
        std::size_t lengthBytes = std::size_t{1} << (sizeIndex - 5);
        if (static_cast<std::size_t>(end - at) < lengthBytes) return false;
        size = readBig(at, lengthBytes);
        at += lengthBytes;
    }
    // Compares with the bytes left instead of advancing first, so a huge stated length cannot move
    // the cursor out of the buffer. On failure the cursor may already be past the header, so
    // callers stop there.
    if (static_cast<std::size_t>(end - at) < size) return false;
    element.value = at;
    element.size = size;
    at += size;
    return true;
}

// The 16-bit form of a UUID element (16-bit, or 32/128-bit built on the Bluetooth base).
std::optional<std::uint16_t> shortUuid(const Element& e) {
    if (e.type != Uuid) return std::nullopt;
    if (e.size == 2) return static_cast<std::uint16_t>(readBig(e.value, 2));
    if (e.size == 4 || e.size == 16) {
        // In the longer forms the short value sits in bytes 2 and 3 behind two zero bytes: 00 00
        // 00 03 gives 0x0003.
        if (readBig(e.value, 2) != 0) return std::nullopt;
        return static_cast<std::uint16_t>(readBig(e.value + 2, 2));
    }
    return std::nullopt;
}

// Walks the protocol entries, each a sequence of a UUID and its parameters, and returns the first
// one-byte channel that follows the RFCOMM UUID. Other entries, such as L2CAP, are passed over.
std::optional<std::uint8_t> rfcommChannelOf(const Element& list) {
    const std::uint8_t* at = list.value;
    const std::uint8_t* end = list.value + list.size;
    Element protocol;
    while (readElement(at, end, protocol)) {
        if (protocol.type != Sequence) continue;
        const std::uint8_t* p = protocol.value;
        const std::uint8_t* pend = protocol.value + protocol.size;
        Element uuid, parameter;
        if (!readElement(p, pend, uuid) || shortUuid(uuid) != kRfcommUuid) continue;
        if (readElement(p, pend, parameter) && parameter.type == Unsigned && parameter.size == 1) {
            return parameter.value[0];
        }
    }
    return std::nullopt;
}

}  // namespace

Bytes searchAttributeRequest(std::uint16_t transactionId, const Bytes& continuation) {
    // The parameters are a search pattern, a byte limit, an attribute range and the continuation.
    // 0x35 0x03 opens a three-byte sequence holding one UUID (0x19), and 0x0A marks a four-byte
    // unsigned range.
    Bytes parameters = {
        0x35, 0x03, 0x19, static_cast<std::uint8_t>(kL2capUuid >> 8), static_cast<std::uint8_t>(kL2capUuid),
        0xFF, 0xFF,                                // most attribute bytes per response
        0x35, 0x05, 0x0A, 0x00, 0x00, 0xFF, 0xFF,  // attribute range 0x0000-0xFFFF
    };
    parameters.push_back(static_cast<std::uint8_t>(continuation.size()));
    parameters.insert(parameters.end(), continuation.begin(), continuation.end());
    Bytes pdu = {kSearchAttributeRequest};
    put16(pdu, transactionId);
    // The length counts only the parameters, not the five header bytes: 15 for a first request,
    // whose continuation is a single zero length byte.
    put16(pdu, static_cast<std::uint16_t>(parameters.size()));
    pdu.insert(pdu.end(), parameters.begin(), parameters.end());
    return pdu;
}

std::optional<Response> parseSearchAttributeResponse(const Bytes& pdu, std::uint16_t transactionId) {
    if (pdu.size() < 5 || pdu[0] != kSearchAttributeResponse) return std::nullopt;
    if (readBig(&pdu[1], 2) != transactionId) return std::nullopt;
    std::size_t parameterLength = readBig(&pdu[3], 2);
    // At least three parameter bytes are needed: two for the byte count and one for the
    // continuation length. This check also makes the read at offset 5 valid.
    if (pdu.size() < 5 + parameterLength || parameterLength < 3) return std::nullopt;
    std::size_t byteCount = readBig(&pdu[5], 2);
    // Leaves room for the continuation length byte after the lists. With 10 list bytes the
    // parameter length must be at least 13.
    if (7 + byteCount + 1 > 5 + parameterLength) return std::nullopt;
    Response response;
    response.attributeLists.assign(pdu.begin() + 7, pdu.begin() + 7 + static_cast<long>(byteCount));
    std::size_t continuationAt = 7 + byteCount;
    std::size_t continuationLength = pdu[continuationAt];
    if (continuationLength > 16 || continuationAt + 1 + continuationLength > 5 + parameterLength) return std::nullopt;
    response.continuation.assign(pdu.begin() + static_cast<long>(continuationAt + 1),
                                 pdu.begin() + static_cast<long>(continuationAt + 1 + continuationLength));
    return response;
}

// Expects one outer sequence holding a sequence per record. An empty outer sequence gives an empty
// vector, while one malformed record discards the whole result.
std::optional<std::vector<BtServiceRecord>> parseRecords(const Bytes& attributeLists) {
    const std::uint8_t* at = attributeLists.data();
    const std::uint8_t* end = at + attributeLists.size();
    Element lists;
    if (!readElement(at, end, lists) || lists.type != Sequence) return std::nullopt;
    std::vector<BtServiceRecord> records;
    const std::uint8_t* r = lists.value;
    const std::uint8_t* rend = lists.value + lists.size;
    while (r < rend) {
        Element record;
        if (!readElement(r, rend, record) || record.type != Sequence) return std::nullopt;
        BtServiceRecord found;
        const std::uint8_t* a = record.value;
        const std::uint8_t* aend = record.value + record.size;
        while (a < aend) {
            Element id, value;
            // Attributes come as pairs, a two-byte unsigned id and then its value. The value is
            // read even for ids not used here, to bring the cursor to the next pair.
            if (!readElement(a, aend, id) || id.type != Unsigned || id.size != 2) return std::nullopt;
            if (!readElement(a, aend, value)) return std::nullopt;
            auto attribute = static_cast<std::uint16_t>(readBig(id.value, 2));
            if (attribute == kProtocolDescriptorList && value.type == Sequence) {
                found.rfcommChannel = rfcommChannelOf(value);
            } else if (attribute == kServiceName && value.type == Text) {
                // Copied with its length because the text need not end in a zero; any trailing
                // zeros are then dropped.
                found.serviceName.assign(reinterpret_cast<const char*>(value.value), value.size);
                while (!found.serviceName.empty() && found.serviceName.back() == '\0') found.serviceName.pop_back();
            }
        }
        records.push_back(std::move(found));
    }
    return records;
}

}  // namespace tarnkit::sdp
