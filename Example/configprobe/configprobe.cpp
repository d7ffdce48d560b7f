// configprobe: sends one settings request on the printer's management port through Linkpak and
// Talkpak and prints every reply that its listener thread collects.
#include "LinkpakApi.h"
#include "SampleFrame.h"
#include "SamplePort.h"
#include "TalkpakApi.h"

#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Opens a Linkpak link, hands its handle to Talkpak's messenger and sends a request naming two
// settings over it. A background thread polls the messenger and appends each reply to
// ResponseText; if that thread was not started, main waits for the reply itself. Setup goes from
// link to messenger to listener, and shutdown runs the other way, because the listener calls into
// both libraries.
const char* const PrinterHost = "127.0.0.112";
constexpr int ManagementPort = 3007;

sampleport::Library LinkpakLibrary = nullptr;
sampleport::Library TalkpakLibrary = nullptr;

linkpak::BytesAvailableFn BytesAvailable = nullptr;
linkpak::ConnectedFn Connected = nullptr;
linkpak::ReadFn Read = nullptr;
linkpak::WriteFn Write = nullptr;
linkpak::CloseFn Close = nullptr;
linkpak::OpenFn Open = nullptr;
linkpak::TcpConnectFn TcpConnect = nullptr;
linkpak::GetCommFn GetComm = nullptr;

talkpak::MessengerGetFn MessengerGet = nullptr;
talkpak::MessengerReleaseFn MessengerRelease = nullptr;
talkpak::MessengerSendMsgFn MessengerSendMsg = nullptr;
talkpak::MessengerReadNextMsgFn MessengerReadNextMsg = nullptr;
talkpak::MessengerSendMsgAndWaitForResponseFn MessengerSendMsgAndWaitForResponse = nullptr;
talkpak::MessengerUnreadMsgCountFn MessengerUnreadMsgCount = nullptr;
talkpak::GetPrinterAllValuesFn GetPrinterAllValues = nullptr;
talkpak::GetPrinterValueFn GetPrinterValue = nullptr;
talkpak::GetPrinterValuesFn GetPrinterValues = nullptr;
talkpak::FreeStringFn FreeString = nullptr;
talkpak::SetPrinterValueFn SetPrinterValue = nullptr;
talkpak::SetPrinterValuesFn SetPrinterValues = nullptr;
talkpak::GetPrinterPropertiesFn GetPrinterProperties = nullptr;
talkpak::GetPrinterPropertiesExFn GetPrinterPropertiesEx = nullptr;
talkpak::GetPrinterAllPropertiesFn GetPrinterAllProperties = nullptr;
talkpak::GetPrinterConfigFn GetPrinterConfig = nullptr;
talkpak::SetPrinterConfigFn SetPrinterConfig = nullptr;
talkpak::GetPrinterAllConfigFn GetPrinterAllConfig = nullptr;

// Main sets it and the listener reads it without the mutex, hence atomic. It also tells main which
// of the two ways to send the request.
std::atomic<bool> ListenerActive{false};
std::thread Listener;
// The listener holds it from the unread count until the reply is printed. Main uses ResponseText
// without it, but only when no listener was started.
std::mutex ReplyMutex;
// Grows with each reply and is not cleared: after the replies "A" and "B" the second print shows
// "AB".
std::string ResponseText;

// A reply buffer made with new[] for one receive; whatever the pointer holds after the call is
// released with delete[] when the buffer goes, on every path.
class ReplyBuffer {
public:
    // The leading NUL makes a receive that writes nothing read as an empty text instead of
    // uninitialised memory.
    ReplyBuffer() : pointer_(new char[talkpak::ReplyBufferSize]) { pointer_[0] = '\0'; }
    ~ReplyBuffer() { delete[] pointer_; }
    ReplyBuffer(const ReplyBuffer&) = delete;
    ReplyBuffer& operator=(const ReplyBuffer&) = delete;
    // Gives the callee the pointer itself, so it may put another in its place. A replacement must
    // come from new[] in the shared runtime, as the destructor uses delete[] on it. It may also be
    // null, which is why callers test text() before use.
    char** address() { return &pointer_; }
    const char* text() const { return pointer_; }

private:
    char* pointer_;
};

bool bindLibraries()
{
    // Both loads are tried before either is checked, so after a failure one handle may be set and
    // the other null.
    LinkpakLibrary = sampleport::loadNarrow("Linkpak.dll");
    TalkpakLibrary = sampleport::loadNarrow("Talkpak.dll");
    if (!LinkpakLibrary) {
        std::cout << "Load Linkpak.dll failed!" << std::endl;
        return false;
    }
    if (!TalkpakLibrary) {
        std::cout << "Load Talkpak.dll failed!" << std::endl;
        return false;
    }

    auto l = LinkpakLibrary;
    BytesAvailable = sampleport::lookup<linkpak::BytesAvailableFn>(l, "BytesAvailable");
    Connected = sampleport::lookup<linkpak::ConnectedFn>(l, "Connected");
    Read = sampleport::lookup<linkpak::ReadFn>(l, "Read");
    Write = sampleport::lookup<linkpak::WriteFn>(l, "Write");
    Close = sampleport::lookup<linkpak::CloseFn>(l, "Close");
    Open = sampleport::lookup<linkpak::OpenFn>(l, "Open");
    TcpConnect = sampleport::lookup<linkpak::TcpConnectFn>(l, "TcpConnect");
    GetComm = sampleport::lookup<linkpak::GetCommFn>(l, "GetComm");
    if (!BytesAvailable || !Connected || !Read || !Write || !Close || !Open || !TcpConnect || !GetComm) {
        std::cout << "Load the Linkpak.dll APIs failed!" << std::endl;
        return false;
    }

    auto t = TalkpakLibrary;
    MessengerGet = sampleport::lookup<talkpak::MessengerGetFn>(t, "MessengerGet");
    MessengerRelease = sampleport::lookup<talkpak::MessengerReleaseFn>(t, "MessengerRelease");
    MessengerSendMsg = sampleport::lookup<talkpak::MessengerSendMsgFn>(t, "MessengerSendMsg");
    MessengerReadNextMsg = sampleport::lookup<talkpak::MessengerReadNextMsgFn>(t, "MessengerReadNextMsg");
    MessengerSendMsgAndWaitForResponse = sampleport::lookup<talkpak::MessengerSendMsgAndWaitForResponseFn>(
        t, "MessengerSendMsgAndWaitForResponse");
    MessengerUnreadMsgCount = sampleport::lookup<talkpak::MessengerUnreadMsgCountFn>(t, "MessengerUnreadMsgCount");
    GetPrinterAllValues = sampleport::lookup<talkpak::GetPrinterAllValuesFn>(t, "GetPrinterAllValues");
    GetPrinterValue = sampleport::lookup<talkpak::GetPrinterValueFn>(t, "GetPrinterValue");
    GetPrinterValues = sampleport::lookup<talkpak::GetPrinterValuesFn>(t, "GetPrinterValues");
    FreeString = sampleport::lookup<talkpak::FreeStringFn>(t, "FreeString");
    SetPrinterValue = sampleport::lookup<talkpak::SetPrinterValueFn>(t, "SetPrinterValue");
    SetPrinterValues = sampleport::lookup<talkpak::SetPrinterValuesFn>(t, "SetPrinterValues");
    GetPrinterProperties = sampleport::lookup<talkpak::GetPrinterPropertiesFn>(t, "GetPrinterProperties");
    GetPrinterPropertiesEx = sampleport::lookup<talkpak::GetPrinterPropertiesExFn>(t, "GetPrinterPropertiesEx");
    GetPrinterAllProperties = sampleport::lookup<talkpak::GetPrinterAllPropertiesFn>(t, "GetPrinterAllProperties");
    GetPrinterConfig = sampleport::lookup<talkpak::GetPrinterConfigFn>(t, "GetPrinterConfig");
    SetPrinterConfig = sampleport::lookup<talkpak::SetPrinterConfigFn>(t, "SetPrinterConfig");
    GetPrinterAllConfig = sampleport::lookup<talkpak::GetPrinterAllConfigFn>(t, "GetPrinterAllConfig");
    if (!MessengerGet || !MessengerRelease || !MessengerSendMsg || !MessengerReadNextMsg ||
        !MessengerSendMsgAndWaitForResponse || !MessengerUnreadMsgCount || !GetPrinterAllValues ||
        !GetPrinterValue || !GetPrinterValues || !FreeString || !SetPrinterValue || !SetPrinterValues ||
        !GetPrinterProperties || !GetPrinterPropertiesEx || !GetPrinterAllProperties || !GetPrinterConfig ||
        !SetPrinterConfig || !GetPrinterAllConfig) {
        std::cout << "Load the Talkpak.dll APIs failed!" << std::endl;
        return false;
    }
    return true;
}

// Copes with a half-finished bindLibraries by skipping null handles, and a second call does
// nothing because the handles are reset. The function pointers keep their old values, so nothing
// may be called through them afterwards.
void unloadLibraries()
{
    if (LinkpakLibrary) sampleport::unload(LinkpakLibrary);
    if (TalkpakLibrary) sampleport::unload(TalkpakLibrary);
    LinkpakLibrary = nullptr;
    TalkpakLibrary = nullptr;
}

void printResponses()
{
    std::cout << std::endl << std::endl << "Response:" << ResponseText << std::endl;
}

// Polls until the flag is cleared or the link is no longer connected. A pass that finds nothing
// takes about 60 ms: 50 before taking the mutex and 10 while holding it. The lock ends with each
// pass, on continue as well.
void listen()
{
    using std::chrono::milliseconds;
    while (ListenerActive && Connected()) {
        std::this_thread::sleep_for(milliseconds(50));
        if (!ListenerActive) return;
        std::lock_guard<std::mutex> lock(ReplyMutex);
        if (!ListenerActive) return;
        if (MessengerUnreadMsgCount() <= 0) {
            std::this_thread::sleep_for(milliseconds(10));
            continue;
        }
        // Each reply gets a fresh buffer, freed when the pass ends. The return below frees it too,
        // and a reply read during shutdown is then dropped unprinted.
        ReplyBuffer reply;
        MessengerReadNextMsg(reply.address());
        if (!ListenerActive) return;
        if (reply.text()) {
            ResponseText += reply.text();
            printResponses();
        }
    }
}

void startListener()
{
    if (Connected()) {
        std::cout << "Listening....." << std::endl;
        // Set before the thread starts, or listen could find it false and end at once.
        ListenerActive = true;
        Listener = std::thread(listen);
        std::this_thread::sleep_for(std::chrono::seconds(1));
    } else {
        std::cerr << "Connect first. Can't listen without a valid open/active connection." << std::endl;
    }
}

// Builds a JSON object that names two settings with null in place of their values. The last entry
// has no comma, so a setting added after it needs one there.
std::string settingsRequestContent()
{
    std::string content;
    content += "{\r\n";
    content += "\"Speed\" : null,\r\n";
    content += "\"Label.Sensor\":null\r\n";
    content += "}\r\n";
    return content;
}

}  // namespace

int main()
{
    if (!bindLibraries()) {
        unloadLibraries();
        return 1;
    }

    TcpConnect(PrinterHost, ManagementPort);
    Open();
    if (!Connected()) {
        std::cout << "Failed to Connect Printer!" << std::endl;
        unloadLibraries();
        return 1;
    }

    void* comm = nullptr;
    GetComm(&comm);
    // Needs the handle from GetComm and must come before startListener, whose thread soon asks the
    // messenger for its unread count. 20 is the queue capacity and 0 the data-port flag.
    MessengerGet(comm, 1, 20, 0);

    startListener();

    if (comm) {
        const std::string content = settingsRequestContent();
        std::cout << std::endl << "Send to Printer:" << std::endl
                  << "\"Command\": \"Cfg.Item\"" << std::endl
                  << "\"Content\":" << std::endl
                  << content;
        // With a listener, the request is just sent and the thread prints the reply. Without one,
        // the call itself waits, with 5 seconds as its limit, and main prints.
        if (ListenerActive) {
            MessengerSendMsg("Cfg.Item", content.c_str());
        } else {
            ReplyBuffer reply;
            MessengerSendMsgAndWaitForResponse("Cfg.Item", content.c_str(), 5, reply.address());
            if (reply.text()) {
                ResponseText += reply.text();
                printResponses();
            }
        }
    }

    sampleframe::closingPrompt();

    // The flag is cleared before the join, which waits for the thread to leave listen. Only then
    // may the messenger, the link and the libraries go, because a pass still under way calls into
    // them.
    ListenerActive = false;
    if (Listener.joinable()) Listener.join();

    MessengerRelease();
    Close();
    unloadLibraries();
    return 0;
}
