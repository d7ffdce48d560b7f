// Programs whose last uses of the process-wide USB and Bluetooth backends come while they exit,
// after the statics made later than their own were destroyed. Each ends with status 0 and
// nothing on standard error.
//   backends_at_exit watch   a bus watch held by a static object (needs a USB bus: umockdev-run)
//   backends_at_exit ask     an exit handler asks for both backends (registered before their first
//                            use, it runs after whatever that use made)

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "tarnkit/connections/bluetooth/BtBackend.h"
#include "tarnkit/connections/usb/UsbBackend.h"

namespace {

// Made before the backends, so released after anything made along with them.
std::unique_ptr<tarnkit::UsbWatch> watch;

void askForTheBackends() {
    tarnkit::libusbBackend()->describe(0);
    tarnkit::bluezBackend()->describe(0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string scenario = argc > 1 ? argv[1] : "";
    if (scenario == "watch") {
        int result = 0;
        watch = tarnkit::libusbBackend()->watch([](const tarnkit::UsbDevice&) {}, [](const std::string&) {},
                                                result);
        if (!watch) std::fprintf(stderr, "no USB bus to watch here\n");
    } else if (scenario == "ask") {
        std::atexit(askForTheBackends);
        askForTheBackends();
    } else {
        std::fprintf(stderr, "usage: backends_at_exit watch|ask\n");
        return 2;
    }
    return 0;
}
