/*
 * Exercises the ICMP echo client on the loopback interface, over both datagram and raw sockets.
 * The client reports to a Recorder through its delegate, and since replies arrive while the run
 * loop turns, tests send and then pump the loop until the recorder shows the outcome. Forged
 * replies check which packets the client accepts as its own. Several tests change network settings
 * and therefore require a private network namespace, and tests are skipped where the needed socket
 * kind is refused.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "tarnkit/connections/ping/IcmpEchoClient.h"
#include "tests/cpp/connections/ping/PrivateNetwork.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;
using Kind = IcmpEchoClient::SocketKind;

struct Recorder : IcmpEchoDelegate {
    bool started = false;
    std::vector<std::string> failures;
    std::vector<std::uint16_t> sent, sendFailures, replies;
    // Filled together with replies, so the same index gives a packet and its sequence number.
    std::vector<Bytes> replyPackets;
    int unexpected = 0;

    void echoClientDidStart(IcmpEchoClient&, const sockaddr_in&) override { started = true; }
    void echoClientDidFail(IcmpEchoClient&, const std::string& error) override { failures.push_back(error); }
    void echoClientDidSendPacket(IcmpEchoClient&, const Bytes&, std::uint16_t seq) override { sent.push_back(seq); }
    void echoClientDidFailToSendPacket(IcmpEchoClient&, const Bytes&, std::uint16_t seq,
                                       const std::string&) override {
        sendFailures.push_back(seq);
    }
    void echoClientDidReceiveReply(IcmpEchoClient&, const Bytes& packet, std::uint16_t seq) override {
        replies.push_back(seq);
        replyPackets.push_back(packet);
    }
    void echoClientDidReceiveUnexpectedPacket(IcmpEchoClient&, const Bytes&) override { ++unexpected; }
};

// Pumps the loop until the condition holds or about five seconds passed.
template <typename Condition>
bool pumpUntil(RunLoop& loop, Condition condition) {
    for (int i = 0; i < 50 && !condition(); ++i) loop.runFor(100ms);
    return condition();
}

// Sends an echo reply that claims to come from `source` to 127.0.0.1.
void forgeReply(const char* source, std::uint16_t id, std::uint16_t seq, bool goodChecksum = true) {
    // A raw socket lets the test choose every ICMP field, and binding it to the source address
    // sets the sender the client sees. A failed ASSERT leaves only this helper, and the calling
    // test continues.
    int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    ASSERT_GE(fd, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    // Eight header bytes come first: type at 0, checksum at 2, identifier at 4 and sequence at 6,
    // with the high byte first.
    Bytes packet(8 + IcmpEchoClient::kDefaultPayloadSize);
    packet[0] = ICMP_ECHOREPLY;
    packet[4] = id >> 8;
    packet[5] = id & 0xFF;
    packet[6] = seq >> 8;
    packet[7] = seq & 0xFF;
    // Computed while the checksum bytes are still zero, as the algorithm requires, and stored
    // afterwards.
    std::uint16_t sum = internetChecksum(packet.data(), packet.size());
    if (!goodChecksum) sum ^= 0x0101;
    packet[2] = sum >> 8;
    packet[3] = sum & 0xFF;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ASSERT_EQ(::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(packet.size()));
    ::close(fd);
}

TEST(InternetChecksum, MatchesKnownValues) {
    // An echo request with identifier 0x1234, sequence 1 and no payload.
    const std::uint8_t header[] = {8, 0, 0, 0, 0x12, 0x34, 0, 1};
    // The words 0x0800, 0x0000, 0x1234 and 0x0001 add up to 0x1A35, whose complement is 0xE5CA.
    EXPECT_EQ(internetChecksum(header, sizeof header), 0xE5CA);
    const std::uint8_t odd[] = {0xFF};
    // An odd last byte counts as the high half of a word: 0xFF00, complemented to 0x00FF.
    EXPECT_EQ(internetChecksum(odd, 1), 0x00FF);
}

class EchoClientTest : public ::testing::TestWithParam<Kind> {
protected:
    // Opens a probe socket of the kind under test. A skip here also keeps the test body from
    // running.
    void SetUp() override {
        if (GetParam() == Kind::Datagram) {
            int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
            if (fd < 0) GTEST_SKIP() << "datagram ICMP sockets are refused here";
            ::close(fd);
        } else {
            int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
            if (fd < 0) GTEST_SKIP() << "raw ICMP sockets are refused here (no CAP_NET_RAW)";
            ::close(fd);
        }
    }

    // The delegate is set before start so that no callback is missed. The pump ends on a start, a
    // failure or its time limit, so the caller must check the recorder.
    std::shared_ptr<IcmpEchoClient> startClient(const std::string& host) {
        auto client = IcmpEchoClient::create(host, loop, GetParam());
        client->setDelegate(&recorder);
        client->start();
        pumpUntil(*loop, [&] { return recorder.started || !recorder.failures.empty(); });
        return client;
    }

    std::shared_ptr<RunLoop> loop = RunLoop::current();
    Recorder recorder;
};

TEST_P(EchoClientTest, LoopbackAnswersEachSequenceNumberOnce) {
    TARNKIT_REQUIRE_ICMP();
    auto client = startClient("127.0.0.1");
    ASSERT_TRUE(recorder.started) << (recorder.failures.empty() ? "" : recorder.failures[0]);
    EXPECT_EQ(client->socketKind(), GetParam());
    client->sendPing();
    client->sendPing(toBytes("custom payload"));
    ASSERT_TRUE(pumpUntil(*loop, [&] { return recorder.replies.size() >= 2; }));
    EXPECT_EQ(recorder.sent, (std::vector<std::uint16_t>{0, 1}));
    EXPECT_EQ(recorder.replies, (std::vector<std::uint16_t>{0, 1}));
    // The size has no room for an IP header, so packets begin at the ICMP header for both socket
    // kinds and the payload starts at byte 8.
    EXPECT_EQ(recorder.replyPackets[0].size(), 8 + IcmpEchoClient::kDefaultPayloadSize);
    EXPECT_EQ(toString(Bytes(recorder.replyPackets[1].begin() + 8, recorder.replyPackets[1].end())),
              "custom payload");
    EXPECT_TRUE(recorder.failures.empty());
}

TEST_P(EchoClientTest, AcceptsOnlyRepliesWithItsIdentifierSequenceAndSource) {
    TARNKIT_REQUIRE_PRIVATE_NETWORK();
    // No genuine answer to the ping is expected while this is active, so the replies seen are the
    // forged ones.
    test::SilentNetwork silent;
    ASSERT_TRUE(silent.active());
    auto client = startClient("127.0.0.1");
    ASSERT_TRUE(recorder.started);
    client->sendPing();
    ASSERT_EQ(recorder.sent.size(), 1u);
    std::uint16_t id = client->identifier();

    forgeReply("127.0.0.1", static_cast<std::uint16_t>(id + 1), 0);  // another client's
    forgeReply("127.0.0.1", id, 7);                                   // never sent
    forgeReply("127.0.0.2", id, 0);                                   // another host
    forgeReply("127.0.0.1", id, 0, false);                            // damaged
    // The wrong sequence and the wrong source reach every kind of socket.
    pumpUntil(*loop, [&] { return recorder.unexpected >= 2; });
    // A further turn of the loop gives a wrongly accepted packet time to appear before the list is
    // checked.
    loop->runFor(100ms);
    EXPECT_GE(recorder.unexpected, 2);
    EXPECT_TRUE(recorder.replies.empty());

    // Sequence 0 must still be open: the rejected packets may not have used it up.
    forgeReply("127.0.0.1", id, 0);
    ASSERT_TRUE(pumpUntil(*loop, [&] { return !recorder.replies.empty(); }));
    EXPECT_EQ(recorder.replies, (std::vector<std::uint16_t>{0}));
    // A second copy of an answered reply is not a reply again.
    forgeReply("127.0.0.1", id, 0);
    int before = recorder.unexpected;
    pumpUntil(*loop, [&] { return recorder.unexpected > before; });
    // The pump's result is not checked, since what matters is that the second copy adds no reply.
    EXPECT_EQ(recorder.replies.size(), 1u);
}

TEST_P(EchoClientTest, UnresolvableHostFails) {
    TARNKIT_REQUIRE_PRIVATE_NETWORK();
    // The top-level domain .invalid is reserved and never resolves, so the failure does not depend
    // on the name server.
    startClient("no-such-printer.invalid");
    EXPECT_FALSE(recorder.started);
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_NE(recorder.failures[0].find("Cannot resolve host no-such-printer.invalid"), std::string::npos);
}

TEST_P(EchoClientTest, SendFailureIsReported) {
    TARNKIT_REQUIRE_PRIVATE_NETWORK();
    auto client = startClient("127.0.0.1");
    ASSERT_TRUE(recorder.started);
    // Without the loopback address the send itself fails. The address is restored right after the
    // ping, before the checks, and the failure is already recorded without pumping the loop.
    ASSERT_TRUE(test::setLoopbackAddress(false));
    client->sendPing();
    test::setLoopbackAddress(true);
    EXPECT_EQ(recorder.sendFailures, (std::vector<std::uint16_t>{0}));
    EXPECT_TRUE(recorder.sent.empty());
}

// Runs each EchoClientTest once per socket kind and puts the kind into the test name.
INSTANTIATE_TEST_SUITE_P(SocketKinds, EchoClientTest, ::testing::Values(Kind::Datagram, Kind::Raw),
                         [](const auto& info) { return info.param == Kind::Raw ? "Raw" : "Datagram"; });

TEST(EchoClient, FallsBackToRawWhereDatagramSocketsAreRefused) {
    TARNKIT_REQUIRE_PRIVATE_NETWORK();
    // A range whose lower bound exceeds its upper bound contains no group, so the kernel refuses
    // datagram ICMP sockets to everyone.
    if (!test::writeNetSetting("/proc/sys/net/ipv4/ping_group_range", "1 0"))
        GTEST_SKIP() << "cannot refuse datagram ICMP sockets in this namespace";
    auto loop = RunLoop::current();
    Recorder recorder;
    // No socket kind is given, which leaves the client free to fall back to a raw one.
    auto client = IcmpEchoClient::create("127.0.0.1", loop);
    client->setDelegate(&recorder);
    client->start();
    pumpUntil(*loop, [&] { return recorder.started || !recorder.failures.empty(); });
    // Set before the assertions, so a failing one cannot leave datagram sockets refused for later
    // tests.
    test::writeNetSetting("/proc/sys/net/ipv4/ping_group_range", "0 0");
    ASSERT_TRUE(recorder.started);
    EXPECT_EQ(client->socketKind(), Kind::Raw);
    client->sendPing();
    EXPECT_TRUE(pumpUntil(*loop, [&] { return !recorder.replies.empty(); }));
}

TEST(EchoClient, DatagramOnlyClientReportsWhyNoSocketOpened) {
    TARNKIT_REQUIRE_PRIVATE_NETWORK();
    if (!test::writeNetSetting("/proc/sys/net/ipv4/ping_group_range", "1 0"))
        GTEST_SKIP() << "cannot refuse datagram ICMP sockets in this namespace";
    auto loop = RunLoop::current();
    Recorder recorder;
    // Asking for Datagram explicitly rules out the fallback, so start must fail, and the message
    // has to name the setting responsible.
    auto client = IcmpEchoClient::create("127.0.0.1", loop, Kind::Datagram);
    client->setDelegate(&recorder);
    client->start();
    pumpUntil(*loop, [&] { return recorder.started || !recorder.failures.empty(); });
    test::writeNetSetting("/proc/sys/net/ipv4/ping_group_range", "0 0");
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_NE(recorder.failures[0].find("ping_group_range"), std::string::npos);
}

}  // namespace
}  // namespace tarnkit
