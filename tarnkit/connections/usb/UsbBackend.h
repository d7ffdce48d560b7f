#pragma once
// The platform layer under the USB link: device arrival and removal, the interfaces of a device,
// and bulk transfers on an interface's pipes.
//
// Results are the platform's result codes: 0 is success, anything else a failure that callers
// print as "%08x". Pipes are numbered from 1 in the order of the interface's endpoints.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnkit {

// Pipe directions as the link names them: 0 out, 1 in, 2 none, 3 any.
enum class UsbDirection : std::uint8_t { Out = 0, In = 1, None = 2, Any = 3 };

struct UsbPipeProperties {
    UsbDirection direction = UsbDirection::None;
    std::uint8_t number = 0;        // endpoint number
    std::uint8_t transferType = 0;  // 0 control, 1 isochronous, 2 bulk, 3 interrupt
    std::uint16_t maxPacketSize = 0;
    std::uint8_t interval = 0;
};

// One interface of a device. The backend keeps what it needs of the device alive while an
// interface object exists.
class UsbInterface {
public:
    // Completion of an asynchronous bulk write: the result and the bytes sent.
    using WriteDone = std::function<void(int result, std::uint32_t transferred)>;

    virtual ~UsbInterface() = default;

    // Claims the interface for this process (detaching a kernel driver that holds it).
    virtual int open() = 0;
    // Releases the interface (and gives it back to the kernel driver that held it).
    virtual int close() = 0;
    virtual int endpointCount(std::uint8_t& count) = 0;
    virtual int pipeProperties(std::uint8_t pipe, UsbPipeProperties& properties) = 0;
    // Prepares the delivery of asynchronous completions.
    virtual int createAsyncEventSource() = 0;
    // Starts a bulk write of `length` bytes from `data`, which must stay untouched until `done`
    // was called; `done` runs on a thread of the backend.
    virtual int writePipeAsync(std::uint8_t pipe, const std::uint8_t* data, std::uint32_t length,
                               WriteDone done) = 0;
    // Bulk read with timeouts in milliseconds. `size` holds the buffer size on entry and the
    // bytes read on return, also when the read failed or timed out part-way.
    virtual int readPipeTimeout(std::uint8_t pipe, std::uint8_t* buffer, std::uint32_t& size,
                                std::uint32_t noDataTimeout, std::uint32_t completionTimeout) = 0;
    // Where the interface is, for messages ("bus 1 device 4 interface 0").
    virtual std::string location() const = 0;
};

// A device present on a bus.
struct UsbDevice {
    std::string key;  // unique while the device is attached
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    int descriptorResult = 0;  // non-zero when the device descriptor could not be read
};

// An opened device, closed when destroyed.
class UsbOpenDevice {
public:
    virtual ~UsbOpenDevice() = default;
    // Every interface of the device's active configuration.
    virtual int interfaces(std::vector<std::shared_ptr<UsbInterface>>& found) = 0;
};

// Watching a bus; destroying it ends the notifications (after a running callback returns).
class UsbWatch {
public:
    virtual ~UsbWatch() = default;
};

class UsbBackend {
public:
    using Arrived = std::function<void(const UsbDevice&)>;
    using Removed = std::function<void(const std::string& key)>;

    virtual ~UsbBackend() = default;

    // Calls `arrived` for every device present, on the calling thread before returning, then
    // reports later arrivals and removals from a thread of the backend until the watch goes.
    // Gives no watch, and a result, when the bus cannot be watched.
    virtual std::unique_ptr<UsbWatch> watch(Arrived arrived, Removed removed, int& result) = 0;
    virtual int openDevice(const UsbDevice& device, std::unique_ptr<UsbOpenDevice>& opened) = 0;
    // A text for a result code.
    virtual std::string describe(int result) const = 0;
};

// The libusb-1.0 backend, shared by every link of the process and never destroyed.
std::shared_ptr<UsbBackend> libusbBackend();

}  // namespace tarnkit
