#pragma once
// The Service Discovery Protocol messages the Bluetooth backend exchanges to list a device's
// service records: one ServiceSearchAttributeRequest for every record with an L2CAP protocol,
// and the parsing of the attribute lists that come back.

#include <cstdint>
#include <optional>
#include <vector>

#include "tarnkit/connections/bluetooth/BtBackend.h"
#include "tarnkit/support/Bytes.h"

namespace tarnkit::sdp {

// A ServiceSearchAttributeRequest PDU asking for every attribute of every record that uses
// L2CAP, with the continuation state of the previous response (empty on the first request).
Bytes searchAttributeRequest(std::uint16_t transactionId, const Bytes& continuation);

struct Response {
    Bytes attributeLists;  // this response's part of the attribute lists
    Bytes continuation;    // empty when the response is complete
};

// Parses a ServiceSearchAttributeResponse PDU; null when it is malformed or another PDU.
std::optional<Response> parseSearchAttributeResponse(const Bytes& pdu, std::uint16_t transactionId);

// The records in complete attribute lists: the RFCOMM channel of each protocol descriptor list
// and the service name in the primary language; null when the lists are malformed.
std::optional<std::vector<BtServiceRecord>> parseRecords(const Bytes& attributeLists);

}  // namespace tarnkit::sdp
