#pragma once
// The platform layer under the Bluetooth link: paired devices, the service query, and RFCOMM
// channels, each a file-descriptor stream (a connected RFCOMM socket, or any socket in tests).

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnkit {

struct BtPairedDevice {
    // The address as the platform writes it: six hexadecimal pairs separated by "-".
    std::string address;
    // The device's name, or its address when it has none.
    std::string nameOrAddress;
    // Where the platform keeps the device (a BlueZ object path).
    std::string handle;
};

// One service record of a device.
struct BtServiceRecord {
    std::optional<std::uint8_t> rfcommChannel;  // when the service runs over RFCOMM
    std::string serviceName;
};

// Security a channel asks for. Medium: an authenticated, encrypted link to the paired device.
enum class BtSecurity : std::uint8_t { Low = 1, Medium = 2, High = 3 };

// An open channel over a connected stream socket, which it owns.
class BtChannel {
public:
    explicit BtChannel(int fd);
    ~BtChannel();
    BtChannel(const BtChannel&) = delete;
    BtChannel& operator=(const BtChannel&) = delete;

    int fd() const { return fd_; }
    // False once closed here or by the remote side.
    bool isOpen() const;
    // Writes every byte (through short writes and interruptions); 0 or the errno value.
    int writeAll(const std::uint8_t* data, std::size_t length);
    // Ends the stream in both directions; the descriptor is released with the object.
    void close();
    // Marks the stream as ended by the remote side.
    void markClosed();

private:
    int fd_;
    std::atomic<bool> open_{true};
};

class BtBackend {
public:
    virtual ~BtBackend() = default;

    virtual std::vector<BtPairedDevice> pairedDevices() = 0;
    // Asks the device for its service records (blocking); 0 or a failure status.
    virtual int serviceQuery(const BtPairedDevice& device, std::vector<BtServiceRecord>& records) = 0;
    // Brings the baseband link to the device up where the platform needs that separately.
    virtual int openBasebandConnection(const BtPairedDevice& device) = 0;
    virtual bool isDeviceConnected(const BtPairedDevice& device) = 0;
    // Opens an RFCOMM channel; a channel object may come back even when the result is a failure.
    virtual int openRfcommChannel(const BtPairedDevice& device, std::uint8_t channelId, BtSecurity security,
                                  std::shared_ptr<BtChannel>& channel) = 0;
    // A text for a result, telling a refused connection from a device that is down.
    virtual std::string describe(int result) const = 0;
};

// BlueZ: paired devices over D-Bus, service records over SDP, RFCOMM sockets.
std::shared_ptr<BtBackend> bluezBackend();

}  // namespace tarnkit
