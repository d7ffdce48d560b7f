// The Bluetooth backend on BlueZ: paired devices from the bluetoothd D-Bus API (sd-bus), service
// records over SDP on an L2CAP socket, channels on RFCOMM sockets.

#include <bluetooth/bluetooth.h>
#include <bluetooth/l2cap.h>
#include <bluetooth/rfcomm.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "tarnkit/connections/bluetooth/BtBackend.h"
#include "tarnkit/connections/bluetooth/SdpRecords.h"
#include "tarnkit/support/Log.h"

namespace tarnkit {
namespace {

constexpr int kConnectTimeoutMs = 10000;
constexpr int kSdpReplyTimeoutMs = 5000;
constexpr int kMaxSdpRounds = 32;
constexpr std::uint16_t kSdpPsm = 1;

// "00-1B-DC-0F-29-EC" (or with ":") into the kernel's byte order; false when malformed.
bool parseAddress(std::string_view text, bdaddr_t& address) {
    // Six pairs and five separators make 17 characters, so pair i starts at i * 3 and its
    // separator stands at i * 3 + 2. Checking the length first keeps each index below inside the
    // text.
    if (text.size() != 17) return false;
    for (int i = 0; i < 6; ++i) {
        unsigned value = 0;
        for (int j = 0; j < 2; ++j) {
            char c = text[static_cast<std::size_t>(i * 3 + j)];
            unsigned digit;
            if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
            else return false;
            // For "1B" the value goes from 0 to 1 and then to 1 * 16 + 11 = 27.
            value = value * 16 + digit;
        }
        if (i < 5 && text[static_cast<std::size_t>(i * 3 + 2)] != '-' && text[static_cast<std::size_t>(i * 3 + 2)] != ':') return false;
        // bdaddr_t holds the lowest byte first, so the text is stored backwards: in
        // "00-1B-DC-0F-29-EC" the leading 00 goes to b[5] and the closing EC to b[0]. Pairs are
        // stored as they are read, so a false return can leave the address partly filled.
        address.b[5 - i] = static_cast<std::uint8_t>(value);
    }
    return true;
}

// Connects a Bluetooth socket within the deadline; 0 or an errno value. The socket is left
// blocking.
int connectWithin(int fd, const sockaddr* address, socklen_t length, int timeoutMs) {
    // The flags are kept so that the last step can put them back. The socket is non-blocking only
    // while it connects, because a blocking connect would ignore timeoutMs.
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int result = 0;
    if (::connect(fd, address, length) != 0) {
        // EINPROGRESS is the normal answer of a non-blocking connect that is still under way;
        // another errno is final and needs no waiting.
        if (errno != EINPROGRESS) {
            result = errno;
        } else {
            // POLLOUT reports that the attempt has ended, not that it succeeded. The outcome is
            // read from SO_ERROR below.
            pollfd p{fd, POLLOUT, 0};
            int n;
            do {
                n = ::poll(&p, 1, timeoutMs);
            } while (n < 0 && errno == EINTR);
            if (n == 0) {
                result = ETIMEDOUT;
            } else {
                // SO_ERROR writes straight into result: 0 for a connection, otherwise the errno
                // value of the failed attempt.
                socklen_t size = sizeof result;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &size);
            }
        }
    }
    ::fcntl(fd, F_SETFL, flags);
    return result;
}

// Reads the string inside a variant at the reader's position.
std::string readVariantString(sd_bus_message* reply) {
    const char* value = nullptr;
    // The value points into the message, so it is copied into the returned string while the
    // message is alive. A variant of another type makes the read fail and gives an empty string.
    if (sd_bus_message_read(reply, "v", "s", &value) < 0 || !value) return {};
    return value;
}

// Keeps no fields: each call opens its own bus connection or socket and releases it before
// returning, except for the socket that a successful openRfcommChannel hands over. The service
// query can therefore run on its own thread beside the other calls. Integer results are 0 or an
// errno value, which describe turns into text.
class BluezBackend : public BtBackend {
public:
    std::vector<BtPairedDevice> pairedDevices() override {
        std::vector<BtPairedDevice> devices;
        sd_bus* bus = nullptr;
        // sd-bus reports failures as negative errno values, hence strerror(-r) below. A missing
        // bus gives an empty list instead of an exception, which BtComm then treats as a device
        // that was not found.
        int r = sd_bus_open_system(&bus);
        if (r < 0) {
            log::line(std::string("Bluetooth: no system bus, so no paired devices (") + std::strerror(-r) + ")");
            return devices;
        }
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        // One call on the root object returns every object BlueZ manages with its interfaces and
        // properties, so no further request per device is needed.
        r = sd_bus_call_method(bus, "org.bluez", "/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects",
                               &error, &reply, "");
        if (r < 0) {
            log::line(std::string("Bluetooth: cannot ask bluetoothd for paired devices (") +
                      (error.message ? error.message : std::strerror(-r)) + ")");
        } else {
            readDevices(reply, devices);
        }
        // These releases serve both outcomes: reply is still null after a failed call, and unref
        // accepts null. They come after readDevices, whose strings are copied out of the reply.
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
        sd_bus_flush_close_unref(bus);
        return devices;
    }

    // Sends the same search again and again, each time with the continuation state of the last
    // reply, and joins the fragments until a reply carries no state. Records are replaced only
    // when the joined data parses; on a failure the caller's vector stays as it was.
    int serviceQuery(const BtPairedDevice& device, std::vector<BtServiceRecord>& records) override {
        sockaddr_l2 address{};
        address.l2_family = AF_BLUETOOTH;
        // Bluetooth socket addresses take the PSM in little-endian order, whatever the order of
        // the host.
        address.l2_psm = htobs(kSdpPsm);
        if (!parseAddress(device.address, address.l2_bdaddr)) return EINVAL;
        // SOCK_SEQPACKET keeps message borders, so one recv below returns one whole SDP reply and
        // no length-driven reading is needed.
        int fd = ::socket(AF_BLUETOOTH, SOCK_SEQPACKET | SOCK_CLOEXEC, BTPROTO_L2CAP);
        if (fd < 0) return errno;
        int result = connectWithin(fd, reinterpret_cast<sockaddr*>(&address), sizeof address, kConnectTimeoutMs);
        Bytes lists;
        Bytes continuation;
        // A failed connect leaves result non-zero, which skips the loop and goes straight to
        // closing the socket.
        for (int round = 0; result == 0 && round < kMaxSdpRounds; ++round) {
            auto transaction = static_cast<std::uint16_t>(round + 1);
            Bytes request = sdp::searchAttributeRequest(transaction, continuation);
            // MSG_NOSIGNAL turns a broken connection into an errno value; without it SIGPIPE could
            // end the process.
            if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0) {
                result = errno;
                break;
            }
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, kSdpReplyTimeoutMs) <= 0) {
                result = ETIMEDOUT;
                break;
            }
            // An L2CAP message has at most 65535 bytes, so it fits. With a smaller buffer recv
            // would cut the message and drop the rest.
            Bytes pdu(65536);
            ssize_t n = ::recv(fd, pdu.data(), pdu.size(), 0);
            if (n <= 0) {
                // A recv of 0 means that the device ended the connection and sets no errno, so a
                // code is chosen here to keep the result from reading as success.
                result = n < 0 ? errno : ECONNRESET;
                break;
            }
            pdu.resize(static_cast<std::size_t>(n));
            auto response = sdp::parseSearchAttributeResponse(pdu, transaction);
            if (!response) {
                result = EPROTO;
                break;
            }
            // A fragment may end in the middle of a record, so the parser sees the bytes only
            // after the last one has been joined.
            lists.insert(lists.end(), response->attributeLists.begin(), response->attributeLists.end());
            continuation = response->continuation;
            if (continuation.empty()) {
                auto parsed = sdp::parseRecords(lists);
                if (!parsed) {
                    result = EPROTO;
                } else {
                    records = std::move(*parsed);
                }
                break;
            }
        }
        ::close(fd);
        return result;
    }

    // The RFCOMM connection brings the baseband link up by itself.
    int openBasebandConnection(const BtPairedDevice&) override { return 0; }

    bool isDeviceConnected(const BtPairedDevice& device) override {
        // Without an object path there is nothing to ask for. This and each failure on the bus
        // count as not connected.
        if (device.handle.empty()) return false;
        sd_bus* bus = nullptr;
        if (sd_bus_open_system(&bus) < 0) return false;
        sd_bus_error error = SD_BUS_ERROR_NULL;
        // sd-bus stores a D-Bus boolean as an int; a C++ bool here would be too small for what it
        // writes.
        int connected = 0;
        int r = sd_bus_get_property_trivial(bus, "org.bluez", device.handle.c_str(), "org.bluez.Device1", "Connected",
                                            &error, 'b', &connected);
        sd_bus_error_free(&error);
        sd_bus_flush_close_unref(bus);
        return r >= 0 && connected;
    }

    // On success the descriptor passes to the BtChannel; on each failure after its creation it is
    // closed here, and channel is left untouched.
    int openRfcommChannel(const BtPairedDevice& device, std::uint8_t channelId, BtSecurity security,
                          std::shared_ptr<BtChannel>& channel) override {
        sockaddr_rc address{};
        address.rc_family = AF_BLUETOOTH;
        address.rc_channel = channelId;
        if (!parseAddress(device.address, address.rc_bdaddr)) return EINVAL;
        int fd = ::socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_CLOEXEC, BTPROTO_RFCOMM);
        if (fd < 0) return errno;
        bt_security level{};
        // The enum values 1, 2 and 3 are the kernel's own numbers for low, medium and high, so the
        // cast needs no table. The level is set before connecting so that it applies while the
        // link is being set up.
        level.level = static_cast<std::uint8_t>(security);
        if (::setsockopt(fd, SOL_BLUETOOTH, BT_SECURITY, &level, sizeof level) != 0) {
            // The errno value is saved first because close may overwrite it.
            int result = errno;
            ::close(fd);
            return result;
        }
        int result = connectWithin(fd, reinterpret_cast<sockaddr*>(&address), sizeof address, kConnectTimeoutMs);
        if (result != 0) {
            ::close(fd);
            return result;
        }
        channel = std::make_shared<BtChannel>(fd);
        return 0;
    }

    // The system's text comes first, and only the listed results get an explanation. EINVAL from a
    // malformed address, for example, gives the plain strerror text.
    std::string describe(int result) const override {
        std::string text = std::strerror(result);
        switch (result) {
        case ECONNREFUSED: return text + ": the printer offers no service on that RFCOMM channel";
        case EHOSTDOWN: return text + ": the printer is off or out of range";
        case ETIMEDOUT: return text + ": the printer did not answer";
        case EACCES:
        case EPERM: return text + ": pairing or authentication was refused";
        case EAFNOSUPPORT: return text + ": this kernel has no Bluetooth sockets";
        default: return text;
        }
    }

private:
    // Walks three nested dictionaries: object path to interfaces, interface name to properties,
    // property name to variant. Each container that is entered must be left again in reverse
    // order, or the reader stands at the wrong place for the next entry.
    static void readDevices(sd_bus_message* reply, std::vector<BtPairedDevice>& devices) {
        if (sd_bus_message_enter_container(reply, 'a', "{oa{sa{sv}}}") < 0) return;
        // Entering returns 0 at the end of the array and a negative value on an error, so "> 0"
        // ends the loop in both cases.
        while (sd_bus_message_enter_container(reply, 'e', "oa{sa{sv}}") > 0) {
            const char* path = nullptr;
            sd_bus_message_read(reply, "o", &path);
            BtPairedDevice device;
            device.handle = path ? path : "";
            bool isDevice = false;
            int paired = 0;
            std::string name, alias;
            sd_bus_message_enter_container(reply, 'a', "{sa{sv}}");
            while (sd_bus_message_enter_container(reply, 'e', "sa{sv}") > 0) {
                const char* interface = nullptr;
                sd_bus_message_read(reply, "s", &interface);
                // BlueZ adapters have an Address, Name and Alias too, so properties count only
                // under the device interface.
                bool deviceInterface = interface && std::string_view(interface) == "org.bluez.Device1";
                isDevice = isDevice || deviceInterface;
                sd_bus_message_enter_container(reply, 'a', "{sv}");
                while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
                    const char* key = nullptr;
                    sd_bus_message_read(reply, "s", &key);
                    std::string_view k = key ? key : "";
                    if (deviceInterface && k == "Address") {
                        device.address = readVariantString(reply);
                    } else if (deviceInterface && k == "Name") {
                        name = readVariantString(reply);
                    } else if (deviceInterface && k == "Alias") {
                        alias = readVariantString(reply);
                    } else if (deviceInterface && k == "Paired") {
                        sd_bus_message_read(reply, "v", "b", &paired);
                    } else {
                        // An unread variant has to be skipped, since sd-bus refuses to leave a
                        // container that still holds data.
                        sd_bus_message_skip(reply, "v");
                    }
                    sd_bus_message_exit_container(reply);
                }
                sd_bus_message_exit_container(reply);
                sd_bus_message_exit_container(reply);
            }
            sd_bus_message_exit_container(reply);
            sd_bus_message_exit_container(reply);
            // Only now have all interfaces of the object been seen, so the choice cannot be made
            // earlier in the loop.
            if (!isDevice || !paired || device.address.empty()) continue;
            // The platform's address text separates the pairs with "-".
            for (auto& c : device.address) {
                if (c == ':') c = '-';
            }
            // The address is the last resort and already has its "-" separators here. The name is
            // filled before the move below empties device.
            device.nameOrAddress = !name.empty() ? name : !alias.empty() ? alias : device.address;
            devices.push_back(std::move(device));
        }
        sd_bus_message_exit_container(reply);
    }
};

}  // namespace

// Gives each caller a share of one backend. The static is initialised once, even when several
// threads make the first call together, and its own share keeps the count above zero.
std::shared_ptr<BtBackend> bluezBackend() {
    // Never destroyed, like the process's other shared state: links made or released while the
    // process exits still find it.
    static auto* backend = new std::shared_ptr<BtBackend>(std::make_shared<BluezBackend>());
    return *backend;
}

}  // namespace tarnkit
