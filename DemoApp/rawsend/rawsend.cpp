// rawsend: sends a small Vorn test label program to the printer's raw print port through Linkpak.
#include "LinkpakApi.h"
#include "SampleFrame.h"
#include "SamplePort.h"

#include <iostream>
#include <string>

namespace {

// Resolves the Linkpak functions at run time into shared pointers, connects, writes one fixed
// label program and keeps the link open until the user leaves the closing prompt. The pointers may
// be called only between a successful bindLibrary and the unload in main. Linkpak itself keeps the
// current link, so TcpConnect, Open, Connected, Write and Close depend on being called in that
// order.
const char* const PrinterHost = "127.0.0.113";
constexpr int RawPrintPort = 9100;

sampleport::Library LinkpakLibrary = nullptr;

linkpak::BytesAvailableFn BytesAvailable = nullptr;
linkpak::ConnectedFn Connected = nullptr;
linkpak::ReadFn Read = nullptr;
linkpak::WriteFn Write = nullptr;
linkpak::CloseFn Close = nullptr;
linkpak::OpenFn Open = nullptr;
linkpak::TcpConnectFn TcpConnect = nullptr;
linkpak::WriteAndWaitForResponseFn WriteAndWaitForResponse = nullptr;

bool bindLibrary()
{
    LinkpakLibrary = sampleport::loadNarrow("Linkpak.dll");
    if (!LinkpakLibrary) {
        std::cout << "Load Linkpak.dll failed!" << std::endl;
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
    WriteAndWaitForResponse = sampleport::lookup<linkpak::WriteAndWaitForResponseFn>(l, "WriteAndWaitForResponse");
    // One missing name rejects the whole library, so after a true result the pointers are called
    // without null checks.
    if (!BytesAvailable || !Connected || !Read || !Write || !Close || !Open || !TcpConnect ||
        !WriteAndWaitForResponse) {
        std::cout << "Load the Linkpak.dll APIs failed!" << std::endl;
        return false;
    }
    return true;
}

std::string vornTestProgram()
{
    std::string program;
    program += "SIZE 3,2\r\n";
    program += "GAP 0 mm, 0 mm\r\n";
    program += "DIRECTION 1\r\n";
    program += "CLS\r\n";
    program += "TEXT 10, 30, \"3\", 0, 1, 1, \"123456\"\r\n";
    // The twelve digits are an EAN-13 number without its check digit, which works out as 26 + 3 *
    // 22 = 92, so 8.
    program += "BARCODE 10, 100, \"EAN13\", 80, 1, 0, 2, 4, \"123456789012\"\r\n";
    program += "TEXT 10, 70, \"4\", 0, 1, 1, \"TEST PRINTOUT\"\r\n";
    program += "PRINT 1, 1\r\n";
    return program;
}

}  // namespace

int main()
{
    if (!bindLibrary()) {
        // The handle is set when the library loaded but a function was missing, and null when the
        // load itself failed.
        if (LinkpakLibrary) sampleport::unload(LinkpakLibrary);
        return 1;
    }

    TcpConnect(PrinterHost, RawPrintPort);
    Open();
    // The results of TcpConnect and Open are not looked at; this one test decides for both.
    if (!Connected()) {
        std::cout << "Failed to Connect Printer!" << std::endl;
        sampleport::unload(LinkpakLibrary);
        return 1;
    }

    const std::string program = vornTestProgram();
    std::cout << std::endl << "Send to Printer:" << std::endl << program;
    // size() leaves out the terminating NUL, so just the program's own bytes are passed on.
    Write(reinterpret_cast<const unsigned char*>(program.data()), static_cast<int>(program.size()));

    sampleframe::closingPrompt();

    Close();
    sampleport::unload(LinkpakLibrary);
    return 0;
}
