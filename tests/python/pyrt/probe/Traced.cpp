// pyrtprobe.Traced: functions whose exceptions carry a traceback entry with a source path.

#include <stdexcept>

#include "pyrt/Module.h"
#include "pyrt/Traceback.h"

namespace {

constexpr char kPath[] = "probe/Traced";

pyrt::Ref fails(const pyrt::Call& c) { pyrt::raise(PyExc_ValueError, pyrt::utf8(c[0])); }

[[noreturn]] pyrt::Ref throwsCpp(const pyrt::Call&) { throw std::runtime_error("from C++"); }

// Calls back into Python, so an exception raised there passes through this function.
pyrt::Ref callsBack(const pyrt::Call& c) { return pyrt::call(c[0]); }

void exec(pyrt::Module& m) {
    m.def({"fails", {{"message"}}}, pyrt::traced<kPath, fails>);
    m.def({"throws_cpp", {}}, pyrt::traced<kPath, throwsCpp>);
    m.def({"calls_back", {{"callback"}}}, pyrt::traced<kPath, callsBack>);
    m.def({"untraced", {{"message"}}}, fails);
}

}  // namespace

PYRT_MODULE(Traced, exec)
