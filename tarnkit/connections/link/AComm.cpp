/*
 * Supplies the default behaviour of a link: operations that depend on the kind of link throw
 * UnrecognisedOperation until a derived class overrides them. What works here without an override
 * is the connected flag and the check for a completion token in collected bytes.
 */
#include "tarnkit/connections/link/AComm.h"

#include <string_view>

#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Utf8.h"

namespace tarnkit {
namespace {

// Being noreturn lets the value-returning operations below consist of this call alone, with no
// return statement.
[[noreturn]] void unsupported(const char* operation) { throw UnrecognisedOperation("AComm", operation); }

}  // namespace

AComm::AComm() : maxPacketSize_(4096) {}

void AComm::close() { unsupported("close"); }
void AComm::open() { unsupported("open"); }
std::optional<Bytes> AComm::read() { unsupported("read"); }
void AComm::readToBinaryWriter(std::ostream&) { unsupported("readToBinaryWriter:"); }
void AComm::waitForDataWithTimeout(double) { unsupported("waitForDataWithTimeout:"); }
void AComm::writeFromBinaryReader(std::istream&) { unsupported("writeFromBinaryReader:"); }
void AComm::write(const std::optional<Bytes>&) { unsupported("write:"); }

std::optional<Bytes> AComm::writeAndWaitForResponseToBinaryWriter(
    std::ostream&, std::istream&, std::int32_t, std::int32_t, const std::optional<std::string>&) {
    unsupported("writeAndWaitForResponseToBinaryWriter:fromBinaryReader:responseStartTimeout:"
                "responseEndTimeout:completionToken:");
}

std::optional<Bytes> AComm::writeAndWaitForResponse(const std::optional<Bytes>&, double, double,
                                                    const std::optional<std::string>&) {
    unsupported("writeAndWaitForResponse:responseStartTimeOut:responseEndTimeOut:completionToken:");
}

std::string AComm::descriptor() { unsupported("descriptor"); }
std::int32_t AComm::bytesAvailable() { unsupported("bytesAvailable"); }

// The flag is atomic, so one thread may read it while another sets it. Setting it neither opens
// nor closes anything.
bool AComm::isConnected() { return isConnected_.load(); }
void AComm::setIsConnected(bool connected) { isConnected_.store(connected); }

// BtComm overrides the three buffer operations and runEventLoop but not asyncListenRead, which
// therefore throws on a Bluetooth link.
std::optional<Bytes> AComm::receivedData() { unsupported("receivedData"); }
void AComm::setReceivedData(std::optional<Bytes>) { unsupported("setReceivedData:"); }
std::optional<Bytes> AComm::takeReceivedData() { unsupported("takeReceivedData"); }
void AComm::runEventLoop(double) { unsupported("runEventLoop"); }
void AComm::asyncListenRead() { unsupported("asyncListenRead"); }

bool AComm::responseComplete(const Bytes& collected,
                             const std::optional<std::string>& completionToken) {
    // Without this test an empty token would match at once, since find locates an empty text at
    // position 0.
    if (!completionToken || completionToken->empty()) return false;
    std::string_view text(reinterpret_cast<const char*>(collected.data()), collected.size());
    // Bytes that end inside a multi-byte character fail until the rest has been collected. The
    // search covers everything collected, so a token split over two reads matches once both parts
    // are present.
    if (!isValidUtf8(text)) return false;
    return text.find(*completionToken) != std::string_view::npos;
}

}  // namespace tarnkit
