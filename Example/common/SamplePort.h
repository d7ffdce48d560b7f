// The few platform calls of the samples: loading a library by file name, looking a function up
// by name, unloading, and asking whether a key is waiting. The Windows loader and console on
// Windows; dlopen/dlsym/dlclose and termios on Linux, where "Linkpak.dll" is loaded as
// "libLinkpak.so" from the program's folder or else the usual shared-object search path.
#pragma once

#if defined(_WIN32)
#include <conio.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#endif

namespace sampleport {

#if defined(_WIN32)

using Library = HMODULE;

inline Library loadNarrow(const char* fileName) { return LoadLibraryA(fileName); }
inline Library loadWide(const wchar_t* fileName) { return LoadLibraryW(fileName); }
inline void unload(Library library) { FreeLibrary(library); }

template <typename Function>
Function lookup(Library library, const char* name)
{
    // Through the generic function-pointer type, which converts to any other without a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

inline bool keyWaiting() { return _kbhit() != 0; }

#else

using Library = void*;

// "Name.dll" becomes "libName.so"; a name without the ".dll" ending only gets "lib" and ".so".
inline std::string sharedObjectName(std::string fileName)
{
    const std::string ending = ".dll";
    if (fileName.size() > ending.size()) {
        std::string tail = fileName.substr(fileName.size() - ending.size());
        for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (tail == ending) fileName.resize(fileName.size() - ending.size());
    }
    return "lib" + fileName + ".so";
}

// As the Windows loader does, the program's own folder first, then the usual search path.
inline Library loadNarrow(const char* fileName)
{
    const std::string name = sharedObjectName(fileName);
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        std::string beside(self, static_cast<size_t>(length));
        beside = beside.substr(0, beside.rfind('/') + 1) + name;
        if (access(beside.c_str(), F_OK) == 0) return dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
}

inline Library loadWide(const wchar_t* fileName)
{
    std::string narrow;  // UTF-8
    for (const wchar_t* p = fileName; *p; ++p) {
        auto c = static_cast<unsigned long>(*p);
        if (c < 0x80) {
            narrow += static_cast<char>(c);
        } else if (c < 0x800) {
            narrow += static_cast<char>(0xC0 | (c >> 6));
            narrow += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            narrow += static_cast<char>(0xE0 | (c >> 12));
            narrow += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            narrow += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            narrow += static_cast<char>(0xF0 | (c >> 18));
            narrow += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            narrow += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            narrow += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return loadNarrow(narrow.c_str());
}

inline void unload(Library library) { dlclose(library); }

template <typename Function>
Function lookup(Library library, const char* name)
{
    return reinterpret_cast<Function>(dlsym(library, name));
}

// True when standard input has something to read. Call it before anything else reads standard
// input: the first call makes the input stream unbuffered, so what the program has not read yet
// stays in the descriptor, where the poll sees it. On a terminal the line discipline is left in
// canonical mode except for the instant of a look, so a typed key counts before its Enter. With
// nothing there, it waits a few milliseconds for input (on a terminal, for a whole line) before it
// answers: a loop of polls sleeps instead of spinning, and a key still counts within those.
inline bool keyWaiting()
{
    static const bool unbuffered = std::setvbuf(stdin, nullptr, _IONBF, 0) == 0;
    (void)unbuffered;
    constexpr int WaitMilliseconds = 10;

    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios polling = saved;
        polling.c_lflag &= ~static_cast<tcflag_t>(ICANON);
        polling.c_cc[VMIN] = 0;
        polling.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &polling);
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // End of input counts too: the read then fails. A terminal is only looked at here; it waits below.
    const bool waiting = poll(&input, 1, terminal ? 0 : WaitMilliseconds) > 0;
    if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return waiting || (terminal && poll(&input, 1, WaitMilliseconds) > 0);
}

#endif

}  // namespace sampleport
