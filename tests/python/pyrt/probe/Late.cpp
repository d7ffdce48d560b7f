// The other half of an import cycle with Shapes: it needs Color from Shapes when it loads.

#include "pyrt/Class.h"
#include "pyrt/Module.h"

namespace {

void exec(pyrt::Module& m) {
    m.importFrom("Shapes", {"Color"});
    pyrt::ClassBuilder marker(m.globals(), "Marker");
    m.add("Marker", marker.build().get());
}

}  // namespace

PYRT_MODULE(Late, exec)
