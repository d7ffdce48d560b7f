// The USB backend on libusb-1.0.
//
// One libusb context per process, with two threads: one handles libusb's events (hotplug
// notices and asynchronous transfers), the other keeps the list of attached devices, rescanning
// the bus when a hotplug notice arrives (or once a second where libusb has no hotplug support)
// and telling every watch about arrivals and removals. Like the process's other shared state, the
// backend is never destroyed: watches and links released while the process exits (also on the
// backend's own threads) still find it, and its threads run until the process ends.

#include <libusb-1.0/libusb.h>
#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "tarnkit/connections/usb/UsbBackend.h"
#include "tarnkit/support/Log.h"

namespace tarnkit {
namespace {

// A chunk that makes no progress for this long completes with a timeout.
constexpr unsigned kWriteTimeoutMs = 20000;
constexpr auto kPollInterval = std::chrono::seconds(1);

std::string deviceNode(libusb_device* device) {
    char node[48];
    std::snprintf(node, sizeof node, "/dev/bus/usb/%03u/%03u", libusb_get_bus_number(device),
                  libusb_get_device_address(device));
    return node;
}

// Bus and address without padding, such as "1-4". rescanLocked() compares these keys between scans
// and openDevice() looks devices up by them.
std::string deviceKey(libusb_device* device) {
    return std::to_string(libusb_get_bus_number(device)) + "-" + std::to_string(libusb_get_device_address(device));
}

// The kernel driver bound to an interface, from sysfs ("" when unknown).
std::string kernelDriverOf(libusb_device* device, int interfaceNumber) {
    std::uint8_t ports[8];
    int depth = libusb_get_port_numbers(device, ports, sizeof ports);
    if (depth <= 0) return "";
    std::string path = "/sys/bus/usb/devices/" + std::to_string(libusb_get_bus_number(device)) + "-";
    for (int i = 0; i < depth; ++i) path += (i ? "." : "") + std::to_string(ports[i]);
    // Bus 1, ports 2 and 3, interface 0 give "/sys/bus/usb/devices/1-2.3:1.0/driver"; the
    // configuration is taken to be number 1.
    path += ":1." + std::to_string(interfaceNumber) + "/driver";
    char target[256];
    ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0) return "";
    target[n] = '\0';
    std::string link(target);
    // The link ends in the driver's name; without a slash, npos + 1 is 0 and the whole text is
    // returned.
    return link.substr(link.find_last_of('/') + 1);
}

// Turns the status of a finished asynchronous transfer into a libusb error code, so writes report
// failures in the same terms as the synchronous reads and describe() can name them.
int transferResult(libusb_transfer_status status) {
    switch (status) {
    case LIBUSB_TRANSFER_COMPLETED: return 0;
    case LIBUSB_TRANSFER_TIMED_OUT: return LIBUSB_ERROR_TIMEOUT;
    case LIBUSB_TRANSFER_STALL: return LIBUSB_ERROR_PIPE;
    case LIBUSB_TRANSFER_NO_DEVICE: return LIBUSB_ERROR_NO_DEVICE;
    case LIBUSB_TRANSFER_OVERFLOW: return LIBUSB_ERROR_OVERFLOW;
    case LIBUSB_TRANSFER_CANCELLED: return LIBUSB_ERROR_INTERRUPTED;
    default: return LIBUSB_ERROR_IO;
    }
}

// One interface of a device, with a device handle of its own. open() goes through three steps that
// close() undoes: handle opened, kernel driver detached, interface claimed. Reads and writes
// require claimed_ and fail with LIBUSB_ERROR_NOT_FOUND without it. mutex_ guards these states.
class LibusbInterface : public UsbInterface {
public:
    LibusbInterface(libusb_device* device, int number, std::vector<libusb_endpoint_descriptor> endpoints)
        : device_(libusb_ref_device(device)), number_(number), endpoints_(std::move(endpoints)) {}

    ~LibusbInterface() override {
        close();
        libusb_unref_device(device_);
    }

    int open() override {
        // Why the interface cannot be had reaches the sinks after the lock: a sink may use it.
        log::LockHoldingLines lock(mutex_);
        if (claimed_) return 0;
        // A handle left from an attempt that failed further down is used again.
        if (!handle_) {
            int result = libusb_open(device_, &handle_);
            if (result != 0) {
                handle_ = nullptr;
                if (result == LIBUSB_ERROR_ACCESS) {
                    log::line("USB: no write access to the device node " + deviceNode(device_) +
                              " (give group lp access with a udev rule, see README)");
                }
                return result;
            }
        }
        // Only 1 means a driver is active; 0 and errors, as on systems without this query, go
        // straight to the claim, which then decides.
        if (libusb_kernel_driver_active(handle_, number_) == 1) {
            // Read before detaching, which removes the sysfs link.
            std::string driver = kernelDriverOf(device_, number_);
            int result = libusb_detach_kernel_driver(handle_, number_);
            if (result != 0) {
                log::line("USB: " + location() + " is held by the kernel driver " +
                          (driver.empty() ? std::string("of the system") : driver) +
                          " and cannot be detached: " + libusb_error_name(result));
                return result;
            }
            // Remembered even if the claim below fails, so close() still gives the interface back
            // to the driver.
            detached_ = true;
        }
        int result = libusb_claim_interface(handle_, number_);
        if (result == LIBUSB_ERROR_BUSY) {
            log::line("USB: " + location() + " is busy: another program (a print spooler?) has claimed it");
        }
        if (result != 0) return result;
        claimed_ = true;
        return 0;
    }

    int close() override {
        std::lock_guard lock(mutex_);
        if (!handle_) return 0;
        // The driver can be attached only to a released interface and through an open handle,
        // which fixes the order of these three calls. Their results are not passed on: close()
        // returns 0.
        if (claimed_) libusb_release_interface(handle_, number_);
        if (detached_) libusb_attach_kernel_driver(handle_, number_);
        libusb_close(handle_);
        handle_ = nullptr;
        claimed_ = detached_ = false;
        return 0;
    }

    int endpointCount(std::uint8_t& count) override {
        count = static_cast<std::uint8_t>(endpoints_.size());
        return 0;
    }

    int pipeProperties(std::uint8_t pipe, UsbPipeProperties& properties) override {
        // Pipe numbers start at 1, so pipe 1 is endpoints_[0]; 0 is refused because the index
        // below would fall outside.
        if (pipe == 0 || pipe > endpoints_.size()) return LIBUSB_ERROR_INVALID_PARAM;
        const auto& endpoint = endpoints_[pipe - 1];
        // The top bit of the address is the direction and the low four bits are the number: 0x81
        // is endpoint 1 in, 0x02 endpoint 2 out.
        properties.direction = (endpoint.bEndpointAddress & LIBUSB_ENDPOINT_IN) ? UsbDirection::In : UsbDirection::Out;
        properties.number = endpoint.bEndpointAddress & 0x0F;
        properties.transferType = endpoint.bmAttributes & 0x03;
        // The low 11 bits hold the size; the bits above them count extra transactions per
        // microframe and must not leak in: 0x1400 gives 1024.
        properties.maxPacketSize = endpoint.wMaxPacketSize & 0x07FF;
        properties.interval = endpoint.bInterval;
        return 0;
    }

    // libusb's event thread delivers the completions.
    int createAsyncEventSource() override { return 0; }

    // Submits the transfer and returns without waiting for it. If the result is 0, done is called
    // once, on the event thread. After another result it is not called, so a caller must not wait
    // for it.
    int writePipeAsync(std::uint8_t pipe, const std::uint8_t* data, std::uint32_t length, WriteDone done) override {
        std::lock_guard lock(mutex_);
        if (!claimed_) return LIBUSB_ERROR_NOT_FOUND;
        if (pipe == 0 || pipe > endpoints_.size()) return LIBUSB_ERROR_INVALID_PARAM;
        libusb_transfer* transfer = libusb_alloc_transfer(0);
        if (!transfer) return LIBUSB_ERROR_NO_MEM;
        // A transfer carries just a plain pointer, so the callback lives on the heap; the
        // completion deletes it, or the failed submit below does.
        auto* context = new WriteDone(std::move(done));
        libusb_fill_bulk_transfer(
            transfer, handle_, endpoints_[pipe - 1].bEndpointAddress, const_cast<std::uint8_t*>(data),
            static_cast<int>(length),
            [](libusb_transfer* finished) {
                auto* callback = static_cast<WriteDone*>(finished->user_data);
                (*callback)(transferResult(finished->status), static_cast<std::uint32_t>(finished->actual_length));
                delete callback;
                // The last use of the transfer: libusb allows freeing it from its own callback.
                libusb_free_transfer(finished);
            },
            context, kWriteTimeoutMs);
        int result = libusb_submit_transfer(transfer);
        if (result != 0) {
            delete context;
            libusb_free_transfer(transfer);
        }
        return result;
    }

    int readPipeTimeout(std::uint8_t pipe, std::uint8_t* buffer, std::uint32_t& size, std::uint32_t,
                        std::uint32_t completionTimeout) override {
        std::uint32_t capacity = size;
        // Cleared before the checks, so an early failure reports no bytes.
        size = 0;
        libusb_device_handle* handle;
        {
            // Held just for the checks: the transfer can block for the whole completionTimeout,
            // and writes need this mutex to start.
            std::lock_guard lock(mutex_);
            if (!claimed_) return LIBUSB_ERROR_NOT_FOUND;
            if (pipe == 0 || pipe > endpoints_.size()) return LIBUSB_ERROR_INVALID_PARAM;
            handle = handle_;
        }
        int transferred = 0;
        int result = libusb_bulk_transfer(handle, endpoints_[pipe - 1].bEndpointAddress, buffer,
                                          static_cast<int>(capacity), &transferred, completionTimeout);
        // With 20 bytes in before the timeout, size is 20 and the result LIBUSB_ERROR_TIMEOUT, so
        // callers must look at both.
        size = static_cast<std::uint32_t>(transferred);  // kept also after a timeout
        return result;
    }

    std::string location() const override {
        return "bus " + std::to_string(libusb_get_bus_number(device_)) + " device " +
               std::to_string(libusb_get_device_address(device_)) + " interface " + std::to_string(number_);
    }

private:
    libusb_device* device_;
    int number_;
    std::vector<libusb_endpoint_descriptor> endpoints_;
    std::mutex mutex_;
    libusb_device_handle* handle_ = nullptr;
    bool claimed_ = false;
    bool detached_ = false;
};

// An open handle used to list interfaces. device_ is a borrowed pointer that the open handle keeps
// alive. Interfaces handed out take a reference and open handles of their own, so they may outlive
// this object.
class LibusbOpenDevice : public UsbOpenDevice {
public:
    LibusbOpenDevice(libusb_device* device, libusb_device_handle* handle) : device_(device), handle_(handle) {}
    ~LibusbOpenDevice() override { libusb_close(handle_); }

    int interfaces(std::vector<std::shared_ptr<UsbInterface>>& found) override {
        libusb_config_descriptor* config = nullptr;
        int result = libusb_get_active_config_descriptor(device_, &config);
        if (result != 0) return result;
        for (int i = 0; i < config->bNumInterfaces; ++i) {
            const libusb_interface& interface = config->interface[i];
            if (interface.num_altsetting < 1) continue;
            const libusb_interface_descriptor& setting = interface.altsetting[0];
            // Copied because the descriptor they come from is freed below; their order defines the
            // pipe numbers.
            std::vector<libusb_endpoint_descriptor> endpoints(setting.endpoint, setting.endpoint + setting.bNumEndpoints);
            found.push_back(std::make_shared<LibusbInterface>(device_, setting.bInterfaceNumber, std::move(endpoints)));
        }
        libusb_free_config_descriptor(config);
        return 0;
    }

private:
    libusb_device* device_;
    libusb_device_handle* handle_;
};

class LibusbBackend;

// LibusbBackend::watch() lists this object by raw pointer, and the destructor takes it off through
// forget().
class LibusbWatch : public UsbWatch {
public:
    LibusbWatch(LibusbBackend& backend, UsbBackend::Arrived arrived, UsbBackend::Removed removed)
        : backend_(backend), arrived_(std::move(arrived)), removed_(std::move(removed)) {}
    ~LibusbWatch() override;

    LibusbBackend& backend_;
    UsbBackend::Arrived arrived_;
    UsbBackend::Removed removed_;
};

// Changes on the bus take one path: hotplugNotice() sets rescan_, scanLoop() wakes, and
// rescanLocked() compares the bus with known_ and calls the watches. dispatchMutex_ is taken
// before knownMutex_; scanMutex_ is released before either is taken, so a notice does not wait for
// a callback.
class LibusbBackend : public UsbBackend {
public:
    // Without a context no thread starts, and watch() returns the stored result.
    LibusbBackend() {
        initResult_ = libusb_init(&context_);
        if (initResult_ != 0) {
            context_ = nullptr;
            return;
        }
        // Set before the scan thread starts, which reads it without a lock. A failed registration
        // falls back to polling like a missing capability.
        hotplug_ = libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) &&
                   libusb_hotplug_register_callback(
                       context_,
                       static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                                         LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
                       LIBUSB_HOTPLUG_NO_FLAGS, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                       LIBUSB_HOTPLUG_MATCH_ANY, &LibusbBackend::hotplugNotice, this, &hotplugHandle_) == 0;
        std::thread([this] {
            pthread_setname_np(pthread_self(), "tarnkit-usbev");
            for (;;) {
                timeval slice{0, 200000};
                libusb_handle_events_timeout_completed(context_, &slice, nullptr);
            }
        }).detach();
        std::thread([this] {
            pthread_setname_np(pthread_self(), "tarnkit-usbscan");
            scanLoop();
        }).detach();
    }
    LibusbBackend(const LibusbBackend&) = delete;
    LibusbBackend& operator=(const LibusbBackend&) = delete;

    std::unique_ptr<UsbWatch> watch(Arrived arrived, Removed removed, int& result) override {
        result = initResult_;
        if (!context_) return nullptr;
        log::LockHoldingLines lock(dispatchMutex_);
        // Refreshes known_ while the new watch is not yet listed, so a device found here reaches
        // it once, through the loop below. dispatchMutex_ stays held until the watch is listed, so
        // no change falls in between.
        rescanLocked();
        auto watch = std::make_unique<LibusbWatch>(*this, std::move(arrived), std::move(removed));
        // known_ changes only under dispatchMutex_, so knownMutex_ is not needed here; arrived_
        // may therefore call openDevice(), which takes it. It must not call watch() or drop a
        // watch, as that would wait for dispatchMutex_ on the same thread.
        for (const auto& [key, entry] : known_) watch->arrived_(entry.info);
        watches_.push_back(watch.get());
        result = 0;
        return watch;
    }

    int openDevice(const UsbDevice& device, std::unique_ptr<UsbOpenDevice>& opened) override {
        libusb_device* found = nullptr;
        {
            std::lock_guard lock(knownMutex_);
            auto it = known_.find(device.key);
            if (it == known_.end()) return LIBUSB_ERROR_NO_DEVICE;
            // The reference keeps the device valid once the mutex is released, when a rescan may
            // drop the one in known_.
            found = libusb_ref_device(it->second.device);
        }
        libusb_device_handle* handle = nullptr;
        int result = libusb_open(found, &handle);
        if (result == LIBUSB_ERROR_ACCESS) {
            log::line("USB: no write access to the device node " + deviceNode(found) +
                      " (give group lp access with a udev rule, see README)");
        }
        if (result == 0) opened = std::make_unique<LibusbOpenDevice>(found, handle);
        libusb_unref_device(found);  // the open handle keeps the device
        return result;
    }

    std::string describe(int result) const override {
        std::string text = libusb_error_name(result);
        switch (result) {
        case LIBUSB_ERROR_ACCESS: return text + ": no write access to the USB device node (udev rule, group lp)";
        case LIBUSB_ERROR_BUSY: return text + ": the interface is held by another program or a kernel driver";
        case LIBUSB_ERROR_NO_DEVICE: return text + ": the device was unplugged";
        default: return text + ": " + libusb_strerror(static_cast<libusb_error>(result));
        }
    }

    void forget(LibusbWatch* watch) {
        // Waits for a dispatch under way, so once the destructor of the watch returns, its
        // callbacks are not running and will not be called.
        std::lock_guard lock(dispatchMutex_);
        std::erase(watches_, watch);
    }

private:
    struct Known {
        libusb_device* device;
        UsbDevice info;
    };

    static int LIBUSB_CALL hotplugNotice(libusb_context*, libusb_device*, libusb_hotplug_event, void* self) {
        auto* backend = static_cast<LibusbBackend*>(self);
        {
            std::lock_guard lock(backend->scanMutex_);
            backend->rescan_ = true;
        }
        backend->scanWake_.notify_all();
        // Zero keeps the callback registered; 1 would remove it.
        return 0;
    }

    [[noreturn]] void scanLoop() {
        for (;;) {
            {
                std::unique_lock lock(scanMutex_);
                if (hotplug_) {
                    scanWake_.wait(lock, [this] { return rescan_; });
                } else {
                    scanWake_.wait_for(lock, kPollInterval, [this] { return rescan_; });
                }
                // Cleared before the scan, so a notice during it causes another one; several
                // notices before it share one scan.
                rescan_ = false;
            }
            log::LockHoldingLines lock(dispatchMutex_);
            rescanLocked();
        }
    }

    // Brings the list of attached devices up to date and tells the watches what changed.
    void rescanLocked() {
        // The caller holds dispatchMutex_. Example: with "1-4" and "1-5" known and "1-5" and "1-6"
        // present, "1-4" goes to gone and "1-6" to added.
        libusb_device** list = nullptr;
        ssize_t count = libusb_get_device_list(context_, &list);
        // Keeps known_ as it is, so a failed scan does not report devices as removed.
        if (count < 0) return;
        std::map<std::string, libusb_device*> present;
        // Borrowed pointers, valid until the list is freed; entries kept in known_ take their own
        // reference.
        for (ssize_t i = 0; i < count; ++i) present.emplace(deviceKey(list[i]), list[i]);

        std::vector<std::string> gone;
        std::vector<UsbDevice> added;
        {
            std::lock_guard lock(knownMutex_);
            for (auto it = known_.begin(); it != known_.end();) {
                if (present.count(it->first)) {
                    ++it;
                    continue;
                }
                gone.push_back(it->first);
                libusb_unref_device(it->second.device);
                it = known_.erase(it);
            }
            for (const auto& [key, device] : present) {
                if (known_.count(key)) continue;
                UsbDevice info;
                info.key = key;
                // Zeroed, so the ids are 0 when the descriptor cannot be read; the device is
                // listed all the same.
                libusb_device_descriptor descriptor{};
                info.descriptorResult = libusb_get_device_descriptor(device, &descriptor);
                info.vendorId = descriptor.idVendor;
                info.productId = descriptor.idProduct;
                known_.emplace(key, Known{libusb_ref_device(device), info});
                added.push_back(info);
            }
        }
        libusb_free_device_list(list, 1);
        for (auto* watch : watches_) {
            for (const auto& key : gone) watch->removed_(key);
            for (const auto& info : added) watch->arrived_(info);
        }
    }

    libusb_context* context_ = nullptr;
    int initResult_ = 0;
    bool hotplug_ = false;
    libusb_hotplug_callback_handle hotplugHandle_{};
    std::mutex scanMutex_;
    std::condition_variable scanWake_;
    bool rescan_ = false;
    // Held while watches are told about devices, so a watch goes only between two calls. The
    // lines that the watches write meanwhile are held back (log::LockHoldingLines) until it is released:
    // a sink may then list the devices or drop a link, whose watch goes.
    std::mutex dispatchMutex_;
    std::vector<LibusbWatch*> watches_;
    std::mutex knownMutex_;
    // Changed under both dispatchMutex_ and knownMutex_, so holding either is enough to read it.
    std::map<std::string, Known> known_;
};

LibusbWatch::~LibusbWatch() { backend_.forget(this); }

}  // namespace

std::shared_ptr<UsbBackend> libusbBackend() {
    // Never destroyed (see the top of this file).
    static auto* backend = new std::shared_ptr<UsbBackend>(std::make_shared<LibusbBackend>());
    return *backend;
}

}  // namespace tarnkit
