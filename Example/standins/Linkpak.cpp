// Linkpak over Tarnkit's TcpComm: one current link per process.
#include "LinkHandle.h"
#include "LinkpakExports.h"

#include "tarnkit/connections/link/TcpComm.h"
#include "tarnkit/support/Bytes.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace {

constexpr std::uint64_t RawPrintPort = 9100;

struct CurrentLink {
    standins::LinkHandle handle;
    std::atomic<bool> established{false};  // the connection was made when the link was opened
    std::mutex readMutex;                  // one reader at a time; guards unread
    tarnkit::Bytes unread;                 // read from the link, not handed out yet
};

std::mutex Mutex;  // guards Current; never held across a wait on the link
std::shared_ptr<CurrentLink> Current;

std::shared_ptr<CurrentLink> current()
{
    std::lock_guard<std::mutex> lock(Mutex);
    return Current;
}

// Moves whatever has arrived into the unread bytes.
void collect(CurrentLink& link)
{
    auto input = link.handle.link->inputStream();
    if (!input || !input->hasBytesAvailable()) return;
    if (std::optional<tarnkit::Bytes> bytes = link.handle.link->read()) {
        link.unread.insert(link.unread.end(), bytes->begin(), bytes->end());
    }
}

}  // namespace

STANDIN_EXPORT bool TcpConnect(const char* host, int port)
{
    std::shared_ptr<CurrentLink> previous;
    {
        std::lock_guard<std::mutex> lock(Mutex);
        previous = std::move(Current);
        if (host && port > 0 && port <= 65535) {
            if (auto link = tarnkit::TcpComm::withIPAddress(host, static_cast<std::uint64_t>(port))) {
                Current = std::make_shared<CurrentLink>();
                Current->handle.link = std::move(link);
            }
        }
    }
    if (previous) previous->handle.link->close();
    return current() != nullptr;
}

// Opens the link and waits (with the link's connect deadline) until the connection is made or
// has failed: a write of nothing returns once the connection is established.
STANDIN_EXPORT bool Open()
{
    auto link = current();
    if (!link) return false;
    link->handle.link->open();
    auto output = link->handle.link->outputStream();
    link->established = output && output->write(nullptr, 0) == 0;
    return link->established;
}

STANDIN_EXPORT bool Connected()
{
    auto link = current();
    if (!link || !link->established || !link->handle.link->isConnected()) return false;
    auto input = link->handle.link->inputStream();
    return input && !input->streamError();
}

STANDIN_EXPORT int BytesAvailable()
{
    auto link = current();
    if (!link) return 0;
    std::lock_guard<std::mutex> lock(link->readMutex);
    collect(*link);
    return static_cast<int>(std::min<size_t>(link->unread.size(), 0x7fffffff));
}

STANDIN_EXPORT int Read(unsigned char* buffer, int capacity)
{
    auto link = current();
    if (!link || !buffer || capacity < 0) return -1;
    std::lock_guard<std::mutex> lock(link->readMutex);
    if (link->unread.empty()) collect(*link);
    const size_t n = std::min(link->unread.size(), static_cast<size_t>(capacity));
    std::memcpy(buffer, link->unread.data(), n);
    link->unread.erase(link->unread.begin(), link->unread.begin() + static_cast<long>(n));
    return static_cast<int>(n);
}

STANDIN_EXPORT int Write(const unsigned char* bytes, int count)
{
    auto link = current();
    if (!link || (!bytes && count > 0) || count < 0) return -1;
    link->handle.link->write(tarnkit::Bytes(bytes, bytes + count));
    auto output = link->handle.link->outputStream();
    return output && !output->streamError() ? count : -1;
}

STANDIN_EXPORT int WriteAndWaitForResponse(const unsigned char* bytes, int count, int startTimeoutMs,
                                           int endTimeoutMs, const char* completionToken,
                                           unsigned char* reply, int capacity)
{
    auto link = current();
    if (!link || (!bytes && count > 0) || count < 0 || (!reply && capacity > 0) || capacity < 0) return -1;
    std::optional<std::string> token;
    if (completionToken) token = completionToken;
    std::optional<tarnkit::Bytes> answer =
        link->handle.link->writeAndWaitForResponse(tarnkit::Bytes(bytes, bytes + count), startTimeoutMs,
                                                   endTimeoutMs, token);
    if (!answer) return -1;
    std::memcpy(reply, answer->data(), std::min(answer->size(), static_cast<size_t>(capacity)));
    return static_cast<int>(std::min<size_t>(answer->size(), 0x7fffffff));
}

STANDIN_EXPORT void GetComm(void** comm)
{
    if (!comm) return;
    auto link = current();
    *comm = link ? &link->handle : nullptr;
}

// A link of its own to the host's raw print port, used once.
STANDIN_EXPORT bool SendPrintFile(const char* host, const char* fileName)
{
    if (!host || !fileName) return false;
    auto link = tarnkit::TcpComm::withIPAddress(host, RawPrintPort);
    if (!link) return false;
    link->sendPrintFile(host, fileName);
    return true;
}

STANDIN_EXPORT void Close()
{
    std::shared_ptr<CurrentLink> link;
    {
        std::lock_guard<std::mutex> lock(Mutex);
        link = std::move(Current);
    }
    if (link) link->handle.link->close();
}
