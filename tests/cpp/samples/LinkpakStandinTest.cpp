// The Linkpak stand-in loaded into the test, with the functions the samples bind but never call:
// a request with its reply up to a completion token, and reading what arrives in pieces.
#include "FixedAddresses.h"
#include "LinkpakApi.h"
#include "Staging.h"

#include "tests/support/simulator/PrinterSimulator.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace samples::test {
namespace {

using namespace std::chrono_literals;

TEST(LinkpakStandin, RequestWithReplyAndPiecewiseReads)
{
    const std::string address = "127.0.0.113";
    auto printer = printerAt(address);
    // Registered before the link is opened, so the answer is ready when the request arrives.
    printer->on("Sys.Status", [](const tarnkit::test::Request& request) {
        return std::vector<tarnkit::test::Step>{tarnkit::test::send(tarnkit::test::replyTo(request, "Success"))};
    });
    void* library = dlopen((samplesDir() + "/libLinkpak.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto tcpConnect = find<linkpak::TcpConnectFn>(library, "TcpConnect");
    auto open = find<linkpak::OpenFn>(library, "Open");
    auto connected = find<linkpak::ConnectedFn>(library, "Connected");
    auto bytesAvailable = find<linkpak::BytesAvailableFn>(library, "BytesAvailable");
    auto read = find<linkpak::ReadFn>(library, "Read");
    auto request = find<linkpak::WriteAndWaitForResponseFn>(library, "WriteAndWaitForResponse");
    auto close = find<linkpak::CloseFn>(library, "Close");

    // The functions take no handle; the library keeps the link itself. After a refused address
    // there is none, so open fails too, and the valid address that follows must still work.
    EXPECT_FALSE(tcpConnect("::1", 3007)) << "a host with a colon cannot be a link";
    EXPECT_FALSE(open());
    ASSERT_TRUE(tcpConnect(address.c_str(), 3007));
    ASSERT_TRUE(open());
    EXPECT_TRUE(connected());

    const std::string frame = R"({"Command": "Sys.Status", "From": "7", "TrackNo": "1"})";
    unsigned char reply[256];
    // "}" is the completion token: the reply counts as complete once it has arrived. The result is
    // the number of bytes, from which the string below is built without relying on a terminating
    // zero.
    const int length = request(reinterpret_cast<const unsigned char*>(frame.data()), static_cast<int>(frame.size()),
                               1000, 3000, "}", reply, sizeof reply);
    ASSERT_GT(length, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), static_cast<size_t>(length)),
              tarnkit::test::replyTo(printer->requests().at(0), "Success"));

    // Sent by the printer unasked and arriving in its own time, so the test polls, for at most 10
    // seconds.
    printer->push("0123456789");
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (bytesAvailable() < 10 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    // Exactly 10 also shows that the request took its whole reply; leftover bytes would be counted
    // here.
    EXPECT_EQ(bytesAvailable(), 10);
    unsigned char piece[4];
    ASSERT_EQ(read(piece, 4), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(piece), 4), "0123");
    // Reading 4 of the 10 bytes removes just those and leaves 6 in order.
    EXPECT_EQ(bytesAvailable(), 6);
    unsigned char rest[16];
    // Asks for 16 with 6 left: the read returns what is there and does not wait to fill the
    // buffer.
    ASSERT_EQ(read(rest, sizeof rest), 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rest), 6), "456789");

    // Closed before the library is unloaded, while the function can still be called; the printer's
    // count confirms that the connection really ended.
    close();
    EXPECT_FALSE(connected());
    EXPECT_TRUE(printer->waitForOpenConnections(3007, 0, 10s));
    dlclose(library);
}

}  // namespace
}  // namespace samples::test
