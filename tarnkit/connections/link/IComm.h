#pragma once
// The contract every printer link fulfils: TCP, Bluetooth RFCOMM and USB.
//
// Timeouts are milliseconds. "Data" is a byte buffer; a null buffer (std::nullopt) and an empty
// one are different results. The creator of a link owns it: whoever opens it closes it.

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "tarnkit/support/Bytes.h"

namespace tarnkit {

// How the messaging layer tells the three links apart (the "link kind" of a JsonComm).
struct CommType {
    static constexpr long USB_COMM = 0;
    static constexpr long BT_COMM = 1;
    static constexpr long TCP_COMM = 2;
};

class IComm {
public:
    virtual ~IComm() = default;

    virtual void close() = 0;
    virtual void open() = 0;
    // What has arrived, handed out as a copy, or null.
    virtual std::optional<Bytes> read() = 0;
    virtual void readToBinaryWriter(std::ostream& writer) = 0;
    virtual void waitForDataWithTimeout(double timeoutMs) = 0;
    virtual void writeFromBinaryReader(std::istream& reader) = 0;
    virtual void write(const std::optional<Bytes>& data) = 0;
    virtual std::optional<Bytes> writeAndWaitForResponseToBinaryWriter(
        std::ostream& writer, std::istream& reader, std::int32_t responseStartTimeout,
        std::int32_t responseEndTimeout, const std::optional<std::string>& completionToken) = 0;
    // Writes the data, waits up to the start timeout for the first reply bytes, then collects
    // until the collected bytes (as UTF-8 text) contain the completion token or the end timeout
    // passes. A null or empty token never matches.
    virtual std::optional<Bytes> writeAndWaitForResponse(
        const std::optional<Bytes>& data, double responseStartTimeOut, double responseEndTimeOut,
        const std::optional<std::string>& completionToken) = 0;

    virtual std::string descriptor() = 0;
    virtual std::int32_t bytesAvailable() = 0;
    virtual bool isConnected() = 0;
};

}  // namespace tarnkit
