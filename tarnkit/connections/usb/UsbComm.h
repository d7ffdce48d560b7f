#pragma once
// The link to a printer over USB, found by vendor and product identifier.
//
// Construction watches the bus and records one UsbInterfaceInfo per interface of every accepted
// device (see UsbSettings.h); records of unplugged devices leave the lists. `open` picks the
// record that matches the descriptor and claims its interface. Writes go out in chunks of the
// interface's packet size through a 512-byte staging buffer, with a fixed 1 s pause per chunk;
// a read loop on the link's own thread collects replies into the matched record.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tarnkit/connections/link/AComm.h"
#include "tarnkit/connections/link/Descriptors.h"
#include "tarnkit/connections/usb/UsbBackend.h"
#include "tarnkit/connections/usb/UsbInterfaceInfo.h"

extern "C" {
// Completion of every asynchronous bulk write of the USB link: logs "write call back complete.".
__attribute__((visibility("default"))) void WriteCompletion(void* refCon, std::int32_t result, void* arg0);
// Completion for asynchronous bulk reads: logs a non-zero result.
__attribute__((visibility("default"))) void ReadCompletion(void* refCon, std::int32_t result, void* arg0);
}

namespace tarnkit {

// A write handed to writeToUsbInternal: the data and the record of the printer interface.
struct UsbWriteJob {
    std::optional<Bytes> data;
    std::shared_ptr<UsbInterfaceInfo> printer;
};

class UsbComm : public AComm {
public:
    static constexpr std::size_t kStagingBufferSize = 512;

    // Vendor and product identifiers as decimal texts. The backend defaults to libusb.
    UsbComm(const std::string& vendorId, const std::string& productId,
            std::shared_ptr<UsbBackend> backend = libusbBackend());
    // Stops the read loop and the link's thread, and waits for them unless it runs on that thread.
    ~UsbComm() override;

    static std::string descriptorUseVendorId(const std::string& vendorId, const std::string& productId);
    // Checks a descriptor text; identifiers found are kept by the link.
    UsbDescriptorRecord descriptorValidate(const std::optional<std::string>& text);
    // The record made at construction.
    const UsbDescriptorRecord& descriptorRecord() const { return descriptor_; }

    void open() override;
    void openInterface();
    void close() override;

    // Every discovered record under "%X-%X" of its vendor and product identifiers.
    std::map<std::string, std::shared_ptr<UsbInterfaceInfo>> availableDevices();
    void startUsbMonitoring();
    // Examines one device: one record per interface of an accepted device. Always 0.
    std::int32_t rawDeviceAdded(const UsbDevice& device);
    // Drops the records of an unplugged device.
    void rawDeviceRemoved(const std::string& deviceKey);

    void asyncListenRead() override;
    void stopListenRead();
    void write(const std::optional<Bytes>& data) override;
    void writeInternal(const std::optional<Bytes>& data);
    void writeToUsbInternal(const UsbWriteJob& job);
    std::optional<Bytes> read() override;
    void readFromUsbInternal();
    void readFromUsb();
    void waitForData(std::int64_t timeoutMs, const std::shared_ptr<UsbInterfaceInfo>& interface);
    std::optional<Bytes> writeAndWaitForResponse(const std::optional<Bytes>& data,
                                                 double responseStartTimeOut, double responseEndTimeOut,
                                                 const std::optional<std::string>& completionToken) override;

    bool shouldStopReadLoop() const { return runLoop_->shouldStopReadLoop.load(); }
    void setShouldStopReadLoop(bool value) { runLoop_->shouldStopReadLoop.store(value); }
    std::vector<std::shared_ptr<UsbInterfaceInfo>> discoveredInterfaces() const;
    void setDiscoveredInterfaces(std::vector<std::shared_ptr<UsbInterfaceInfo>> value);
    std::map<std::string, std::shared_ptr<UsbInterfaceInfo>> deviceList() const;
    void setDeviceList(std::map<std::string, std::shared_ptr<UsbInterfaceInfo>> value);
    std::shared_ptr<UsbInterfaceInfo> matchedInterfaces() const;
    void setMatchedInterfaces(std::shared_ptr<UsbInterfaceInfo> value);
    std::shared_ptr<UsbInterfaceInfo> interfaceInfo() const;
    void setInterfaceInfo(std::shared_ptr<UsbInterfaceInfo> value);

    // The last platform result of monitoring, interface opening and writing.
    std::int32_t kr() const { return kr_.load(); }

private:
    // What the link's thread works on, shared with it: a link whose last owner goes on that
    // thread (in a log sink) is destroyed while the thread runs on over this to its end.
    struct RunLoop {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> work;
        bool stopping = false;
        std::atomic<bool> shouldStopReadLoop{true};
        std::array<std::uint8_t, kStagingBufferSize> rBuffer{};
    };

    // Body of the link's thread: runs the work handed to it until the link goes.
    static void runLoopThreadEntry(RunLoop& loop);
    void performOnLinkThread(std::function<void()> work);
    // Sends the data in chunks through the staging buffer; the chunk size is P.
    void sendChunks(const Bytes& data, const std::shared_ptr<UsbInterface>& interface, std::int32_t P,
                    const char* successLine);
    bool usablePacketSize(std::int32_t P);

    std::shared_ptr<UsbBackend> backend_;
    std::unique_ptr<UsbWatch> gNotifyPort_;
    std::array<std::uint8_t, kStagingBufferSize> gBuffer_{};
    std::atomic<std::int32_t> kr_{0};
    std::optional<Bytes> dataToWrite_;
    std::int64_t totalBatches_ = 0;
    std::int64_t currentBatch_ = 0;
    std::optional<std::string> vId_;
    std::optional<std::string> pId_;
    UsbDescriptorRecord descriptor_;

    mutable std::mutex listsMutex_;
    std::vector<std::shared_ptr<UsbInterfaceInfo>> discoveredInterfaces_;
    std::map<std::string, std::shared_ptr<UsbInterfaceInfo>> deviceList_;
    std::shared_ptr<UsbInterfaceInfo> matchedInterfaces_;
    std::shared_ptr<UsbInterfaceInfo> interfaceInfo_;

    // Serialises the writers of the staging buffer.
    std::mutex writeMutex_;

    std::shared_ptr<RunLoop> runLoop_ = std::make_shared<RunLoop>();
    std::thread runLoopThread_;
};

// "%08x" of a platform result code.
std::string usbResultText(std::int32_t result);

}  // namespace tarnkit
