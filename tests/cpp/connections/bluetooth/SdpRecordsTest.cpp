/*
 * Checks the SDP client side as pure byte work, with no Bluetooth device involved. Requests are
 * compared byte by byte with hand-built PDUs, responses are unpacked from literal ones, and the
 * attribute lists a response would carry are parsed from kLists. That table nests lengths: its
 * 0x66 is 102, the sum of records of 36, 56 and 10 bytes, so changing a record means changing both
 * its own length and the outer one.
 */
#include <gtest/gtest.h>

#include "tarnkit/connections/bluetooth/SdpRecords.h"

namespace tarnkit::sdp {
namespace {

// Attribute lists of three records: serial port on RFCOMM 1 (16-bit UUIDs), OBEX on RFCOMM 12
// (128-bit UUIDs), and a record without a protocol list.
const Bytes kLists = {
    0x35, 0x66,
    // record 1
    0x35, 0x22,
    0x09, 0x00, 0x04, 0x35, 0x0C, 0x35, 0x03, 0x19, 0x01, 0x00, 0x35, 0x05, 0x19, 0x00, 0x03, 0x08, 0x01,
    0x09, 0x01, 0x00, 0x25, 0x0C, 'S', 'e', 'r', 'i', 'a', 'l', ' ', 'P', 'o', 'r', 't', 0x00,
    // record 2
    0x35, 0x36,
    0x09, 0x00, 0x04, 0x35, 0x28,
    0x35, 0x11, 0x1C, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB,
    0x35, 0x13, 0x1C, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB,
    0x08, 0x0C,
    0x09, 0x01, 0x00, 0x25, 0x04, 'O', 'B', 'E', 'X',
    // record 3
    0x35, 0x08,
    0x09, 0x00, 0x01, 0x35, 0x03, 0x19, 0x11, 0x0E,
};

TEST(Sdp, RequestAsksForEveryAttributeOfL2capRecords) {
    EXPECT_EQ(searchAttributeRequest(0x0102, {}),
              (Bytes{0x06, 0x01, 0x02, 0x00, 0x0F, 0x35, 0x03, 0x19, 0x01, 0x00, 0xFF, 0xFF, 0x35, 0x05, 0x0A,
                     0x00, 0x00, 0xFF, 0xFF, 0x00}));
    // Two state bytes raise the parameter length from 15 to 17 (0x11), and a count byte precedes
    // them.
    auto withState = searchAttributeRequest(7, {0xAA, 0xBB});
    EXPECT_EQ(withState[4], 0x11);
    EXPECT_EQ(Bytes(withState.end() - 3, withState.end()), (Bytes{0x02, 0xAA, 0xBB}));
}

TEST(Sdp, ResponsesCarryTheirPartAndTheContinuation) {
    Bytes pdu = {0x07, 0x00, 0x05, 0x00, 0x08, 0x00, 0x03, 0x35, 0x01, 0x02, 0x02, 0x01, 0x02};
    auto response = parseSearchAttributeResponse(pdu, 5);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->attributeLists, (Bytes{0x35, 0x01, 0x02}));
    EXPECT_EQ(response->continuation, (Bytes{0x01, 0x02}));
    EXPECT_FALSE(parseSearchAttributeResponse(pdu, 6));  // another transaction
    pdu[0] = 0x01;                                       // an error response
    EXPECT_FALSE(parseSearchAttributeResponse(pdu, 5));
    // Announces 0x30 attribute bytes but ends right after that count.
    EXPECT_FALSE(parseSearchAttributeResponse(Bytes{0x07, 0x00, 0x05, 0x00, 0x08, 0x00, 0x30}, 5));
}

TEST(Sdp, RecordsGiveTheirRfcommChannelAndName) {
    auto records = parseRecords(kLists);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 3u);
    EXPECT_EQ((*records)[0].rfcommChannel, 1);
    // The stored length 12 includes a trailing zero byte, which the name must not keep.
    EXPECT_EQ((*records)[0].serviceName, "Serial Port");
    EXPECT_EQ((*records)[1].rfcommChannel, 12);
    EXPECT_EQ((*records)[1].serviceName, "OBEX");
    EXPECT_EQ((*records)[2].rfcommChannel, std::nullopt);
}

TEST(Sdp, TruncatedListsAreRefused) {
    // The cuts leave a lone type byte, a piece of record 1, and everything but the last byte.
    for (std::size_t cut : {std::size_t{1}, std::size_t{10}, kLists.size() - 1}) {
        EXPECT_FALSE(parseRecords(Bytes(kLists.begin(), kLists.begin() + static_cast<long>(cut)))) << cut;
    }
}

}  // namespace
}  // namespace tarnkit::sdp
