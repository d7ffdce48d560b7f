// What the link handle of the Linkpak stand-in points to; the Talkpak stand-in takes the link
// out of it. Private to the stand-ins: the samples only pass the handle on.
#pragma once

#include "tarnkit/connections/link/TcpComm.h"

#include <memory>

namespace standins {

struct LinkHandle {
    std::shared_ptr<tarnkit::TcpComm> link;
};

}  // namespace standins
