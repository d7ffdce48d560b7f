// statuswatch: prints the printer's identity, then reports its alerts, engine status and display
// lines through Talkpak's monitor callbacks, and sends a print file through Linkpak on a key.
#include "LinkpakApi.h"
#include "SampleFrame.h"
#include "SamplePort.h"
#include "TalkpakApi.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Binds the functions of two DLLs at run time, prints one printer's identity, then watches it
// until the 0 key is pressed. The order in main is fixed: bindLibraries fills the global function
// pointers, ShowPrinterInfo and WatchPrinterStatus call through them, and unloadLibraries comes
// last because no pointer may be called once its DLL is gone. During the watch the main thread
// reads keys and sends the print file, while the status callbacks arrive on other threads and
// write to the same std::cout.
constexpr int TcpLink = 2;
// Carries no directory, so where the file is looked for is left to SendPrintFile.
const char* const PrintFileName = "Hello_1.kiv";
const std::string UsageText =
    "\nUsage: \r\n '1' print test file \r\n '0' quit\r\n Enter the number and then press <Enter>. Or, press 0 to exit. ";

const std::string PrinterHost = "127.0.0.112";
// Filled in place by GetPrinterInfo; it holds no printer data until ShowPrinterInfo has made that
// call.
talkpak::PrinterInfoRecord PrinterInfo;

// A null handle means "not loaded", which is what bindLibraries tests after loading and
// unloadLibraries tests before unloading.
sampleport::Library LinkpakLibrary = nullptr;
sampleport::Library TalkpakLibrary = nullptr;

// Null until bindLibraries sets them, and callable only from its success until unloadLibraries,
// which resets the handles but not these pointers.
linkpak::BytesAvailableFn BytesAvailable = nullptr;
linkpak::ConnectedFn Connected = nullptr;
linkpak::ReadFn Read = nullptr;
linkpak::WriteFn Write = nullptr;
linkpak::CloseFn Close = nullptr;
linkpak::OpenFn Open = nullptr;
linkpak::TcpConnectFn TcpConnect = nullptr;
linkpak::GetCommFn GetComm = nullptr;
linkpak::SendPrintFileFn SendPrintFile = nullptr;

// The same lifetime rule ties these to TalkpakLibrary. Alert, engine and display status each have
// a listening switch and a callback setter, and WatchPrinterStatus uses both for each kind.
talkpak::MessengerGetFn MessengerGet = nullptr;
talkpak::MessengerReleaseFn MessengerRelease = nullptr;
talkpak::MessengerSendMsgFn MessengerSendMsg = nullptr;
talkpak::MessengerReadNextMsgFn MessengerReadNextMsg = nullptr;
talkpak::MessengerSendMsgAndWaitForResponseFn MessengerSendMsgAndWaitForResponse = nullptr;
talkpak::MessengerUnreadMsgCountFn MessengerUnreadMsgCount = nullptr;
talkpak::PrinterMonitorConnectionFn PrinterMonitorConnection = nullptr;
talkpak::GetPrinterInfoFn GetPrinterInfo = nullptr;
talkpak::PrinterMonitorDisposeFn PrinterMonitorDispose = nullptr;
talkpak::GetEngineStatusListeningFn GetEngineStatusListening = nullptr;
talkpak::SetEngineStatusListeningFn SetEngineStatusListening = nullptr;
talkpak::GetDisplayStatusListeningFn GetDisplayStatusListening = nullptr;
talkpak::SetDisplayStatusListeningFn SetDisplayStatusListening = nullptr;
talkpak::SetAlertStatusListeningFn SetAlertStatusListening = nullptr;
talkpak::GetAlertStatusListeningFn GetAlertStatusListening = nullptr;
talkpak::SetEngineStatusCallbackFn SetEngineStatusCallback = nullptr;
talkpak::SetDisplayStatusCallbackFn SetDisplayStatusCallback = nullptr;
talkpak::SetAlertStatusCallbackFn SetAlertStatusCallback = nullptr;

// Stops at the first failed check with a message and false, leaving loaded whatever was loaded by
// then; the caller must run unloadLibraries after a failure as well as after a success.
bool bindLibraries()
{
    // Both loads are tried before either is checked, so Talkpak.dll may be loaded even when
    // Linkpak.dll is the one reported as failed.
    LinkpakLibrary = sampleport::loadWide(L"Linkpak.dll");
    TalkpakLibrary = sampleport::loadWide(L"Talkpak.dll");
    if (!LinkpakLibrary) {
        std::cout << "Load Linkpak.dll failed!" << std::endl;
        return false;
    }
    if (!TalkpakLibrary) {
        std::cout << "Load Talkpak.dll failed!" << std::endl;
        return false;
    }

    // The type and the string in each lookup must belong to the same function. The compiler can
    // check the type against the variable, but a wrong string still compiles.
    auto l = LinkpakLibrary;
    BytesAvailable = sampleport::lookup<linkpak::BytesAvailableFn>(l, "BytesAvailable");
    Connected = sampleport::lookup<linkpak::ConnectedFn>(l, "Connected");
    Read = sampleport::lookup<linkpak::ReadFn>(l, "Read");
    Write = sampleport::lookup<linkpak::WriteFn>(l, "Write");
    Close = sampleport::lookup<linkpak::CloseFn>(l, "Close");
    Open = sampleport::lookup<linkpak::OpenFn>(l, "Open");
    TcpConnect = sampleport::lookup<linkpak::TcpConnectFn>(l, "TcpConnect");
    GetComm = sampleport::lookup<linkpak::GetCommFn>(l, "GetComm");
    SendPrintFile = sampleport::lookup<linkpak::SendPrintFileFn>(l, "SendPrintFile");
    // All or nothing: one missing name fails the start, which is why the later code calls these
    // pointers without testing them.
    if (!BytesAvailable || !Connected || !Read || !Write || !Close || !Open || !TcpConnect || !GetComm ||
        !SendPrintFile) {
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
    PrinterMonitorConnection = sampleport::lookup<talkpak::PrinterMonitorConnectionFn>(t, "PrinterMonitorConnection");
    GetPrinterInfo = sampleport::lookup<talkpak::GetPrinterInfoFn>(t, "GetPrinterInfo");
    PrinterMonitorDispose = sampleport::lookup<talkpak::PrinterMonitorDisposeFn>(t, "PrinterMonitorDispose");
    GetEngineStatusListening = sampleport::lookup<talkpak::GetEngineStatusListeningFn>(t, "GetEngineStatusListening");
    SetEngineStatusListening = sampleport::lookup<talkpak::SetEngineStatusListeningFn>(t, "SetEngineStatusListening");
    GetDisplayStatusListening =
        sampleport::lookup<talkpak::GetDisplayStatusListeningFn>(t, "GetDisplayStatusListening");
    SetDisplayStatusListening =
        sampleport::lookup<talkpak::SetDisplayStatusListeningFn>(t, "SetDisplayStatusListening");
    SetAlertStatusListening = sampleport::lookup<talkpak::SetAlertStatusListeningFn>(t, "SetAlertStatusListening");
    GetAlertStatusListening = sampleport::lookup<talkpak::GetAlertStatusListeningFn>(t, "GetAlertStatusListening");
    SetEngineStatusCallback = sampleport::lookup<talkpak::SetEngineStatusCallbackFn>(t, "SetEngineStatusCallback");
    SetDisplayStatusCallback = sampleport::lookup<talkpak::SetDisplayStatusCallbackFn>(t, "SetDisplayStatusCallback");
    SetAlertStatusCallback = sampleport::lookup<talkpak::SetAlertStatusCallbackFn>(t, "SetAlertStatusCallback");
    // A function added to the lookups above must be added to this test too, or a DLL without it
    // would pass and leave a null pointer to be called.
    if (!MessengerGet || !MessengerRelease || !MessengerSendMsg || !MessengerReadNextMsg ||
        !MessengerSendMsgAndWaitForResponse || !MessengerUnreadMsgCount || !PrinterMonitorConnection ||
        !GetPrinterInfo || !PrinterMonitorDispose || !GetEngineStatusListening || !SetEngineStatusListening ||
        !GetDisplayStatusListening || !SetDisplayStatusListening || !SetAlertStatusListening ||
        !GetAlertStatusListening || !SetEngineStatusCallback || !SetDisplayStatusCallback ||
        !SetAlertStatusCallback) {
        std::cout << "Load the Talkpak.dll APIs failed!" << std::endl;
        return false;
    }
    return true;
}

// Works after a partial bind, since each handle is tested by itself, and a second call does
// nothing because the handles are null by then.
void unloadLibraries()
{
    if (LinkpakLibrary) sampleport::unload(LinkpakLibrary);
    if (TalkpakLibrary) sampleport::unload(TalkpakLibrary);
    LinkpakLibrary = nullptr;
    TalkpakLibrary = nullptr;
}

// The callbacks run on Talkpak's threads; they print with plain line feeds and do not flush.
void OnAlertStatus(const std::vector<talkpak::AlertEntry>& alerts)
{
    if (alerts.empty()) return;  // nothing to report
    // Only the first entry is printed, so a list of three alerts gives one line. The return above
    // also keeps front() from running on an empty vector, where it is undefined.
    std::cout << "Printer Alert #: \n  " << alerts.front().number << " - " << alerts.front().text << "\n\n";
}

void OnEngineStatus(const std::string& status)
{
    std::cout << "Engine Status: \n  " << status << "\n\n";
}

// An empty list prints the heading alone, and no blank line follows the last display line.
void OnDisplayStatus(const std::vector<std::string>& lines)
{
    std::cout << "Printer Display: \n";
    for (const std::string& line : lines) std::cout << "  " << line << "\n";
}

void ShowPrinterInfo(const std::string& host)
{
    // The connection comes first because GetPrinterInfo is given only the link kind, not the host.
    PrinterMonitorConnection(host.c_str(), TcpLink);
    GetPrinterInfo(&PrinterInfo, TcpLink);
    std::cout << std::endl;
    std::cout << "Printer Model: " << PrinterInfo.model << std::endl;
    std::cout << "Printer SN: " << PrinterInfo.serialNumber << std::endl;
    std::cout << "Printer FW PN: " << PrinterInfo.firmwarePartNumber << std::endl;
    std::cout << "Printer FW Ver: " << PrinterInfo.firmwareVersion << std::endl;
    std::cout << "Printhead Resolution (Dots/Inch): " << PrinterInfo.printheadResolution << std::endl;
    std::cout << std::endl;
    // The parentheses are required: << binds tighter than ?:, so without them the flag itself
    // would be printed.
    std::cout << "Has RFID: " << (PrinterInfo.hasRfid ? "yes" : "no") << std::endl;
    std::cout << "Has SNY: " << (PrinterInfo.hasSny ? "yes" : "no") << std::endl;
}

// Blocks its caller until 0 is pressed or a std::exception ends the loop. It makes its own monitor
// connection before turning on any status.
void WatchPrinterStatus(const std::string& host)
{
    try {
        PrinterMonitorConnection(host.c_str(), TcpLink);
        // The three callbacks are free functions without state of their own, so no object has to
        // be kept alive while Talkpak can call them. Status text may appear before the usage text,
        // as they are registered first.
        SetAlertStatusListening(true);
        SetAlertStatusCallback(OnAlertStatus);
        SetEngineStatusListening(true);
        SetEngineStatusCallback(OnEngineStatus);
        SetDisplayStatusListening(true);
        SetDisplayStatusCallback(OnDisplayStatus);

        // Flushed, or a line-buffered console would hold back its last line until a key comes.
        std::cout << UsageText << std::flush;
        for (;;) {
            while (!sampleport::keyWaiting()) {
            }
            const char key = sampleframe::readKey();
            // One character decides: 0 leaves the loop, 1 sends the file, and any other key shows
            // the usage text again.
            if (key == '0') break;
            if (key == '1') {
                // Runs on this thread, so no further key is handled until it returns.
                SendPrintFile(host.c_str(), PrintFileName);
            } else {
                std::cout << UsageText << std::flush;
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "Exception Msg: " << e.what() << std::endl;
    }
    // Placed after the try block so that both the 0 key and a reported exception reach it, and
    // given the same link kind the connection was made with.
    PrinterMonitorDispose(TcpLink);
}

}  // namespace

// Returns 1 only when binding fails; a watch ended by a reported exception still returns 0.
int main()
{
    if (!bindLibraries()) {
        unloadLibraries();
        return 1;
    }
    ShowPrinterInfo(PrinterHost);
    WatchPrinterStatus(PrinterHost);
    // Close is itself a pointer into Linkpak.dll, so it has to be called before the unload.
    Close();
    unloadLibraries();
    return 0;
}
