#pragma once
// A Bluetooth adapter in memory: paired devices and service records the test sets, and RFCOMM
// channels over a socket pair whose other end plays the printer.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tarnkit/connections/bluetooth/BtBackend.h"
#include "tarnkit/support/Bytes.h"

namespace tarnkit::test {

class FakeBtBackend : public BtBackend {
public:
    FakeBtBackend();
    ~FakeBtBackend() override;

    // A paired device "00-11-22-33-44-55" named "Label Printer".
    static BtPairedDevice printer();

    std::vector<BtPairedDevice> devices{printer()};
    int sdpStatus = 0;
    std::vector<BtServiceRecord> records;
    // How long a service query takes, as a slow device's does.
    std::chrono::milliseconds queryTime{0};
    int openResult = 0;
    // Give a channel object even when opening fails.
    bool channelOnFailure = false;
    bool connected = true;

    std::optional<BtSecurity> requestedSecurity;
    std::optional<std::uint8_t> requestedChannel;
    int basebandOpens = 0;

    // The printer's end of the last channel.
    void printerSend(const Bytes& data);
    // Reads `size` bytes (or what comes within the time) from the printer's end.
    Bytes printerReceive(std::size_t size, std::chrono::milliseconds within = std::chrono::seconds(5));
    void printerClose();

    std::vector<BtPairedDevice> pairedDevices() override;
    int serviceQuery(const BtPairedDevice& device, std::vector<BtServiceRecord>& found) override;
    int openBasebandConnection(const BtPairedDevice& device) override;
    bool isDeviceConnected(const BtPairedDevice& device) override;
    int openRfcommChannel(const BtPairedDevice& device, std::uint8_t channelId, BtSecurity security,
                          std::shared_ptr<BtChannel>& channel) override;
    std::string describe(int result) const override;

private:
    int printerFd_ = -1;
};

}  // namespace tarnkit::test
