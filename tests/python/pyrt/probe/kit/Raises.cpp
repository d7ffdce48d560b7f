// C++ exceptions thrown by bodies, as the trampoline translates them.

#include <new>
#include <stdexcept>

#include "pyrt/Exceptions.h"
#include "pyrt/Module.h"
#include "tarnkit/support/Exception.h"

using pyrt::Call;
using pyrt::Ref;

namespace {

// raise_cpp(kind, name, reason): throws the C++ exception that kind names.
Ref raiseCpp(const Call& c) {
    std::string kind = pyrt::utf8(c[0]);
    std::string name = pyrt::utf8(c[1]);
    std::string reason = pyrt::utf8(c[2]);
    if (kind == "tarnkit") throw tarnkit::Exception(name, reason);
    if (kind == "unrecognised") throw tarnkit::UnrecognisedOperation(name, reason);
    if (kind == "invalid_argument") throw std::invalid_argument(reason);
    if (kind == "out_of_range") throw std::out_of_range(reason);
    if (kind == "overflow_error") throw std::overflow_error(reason);
    if (kind == "runtime_error") throw std::runtime_error(reason);
    if (kind == "bad_alloc") throw std::bad_alloc();
    throw 42;
}

void exec(pyrt::Module& m) {
    Ref fault = m.define(m.cls("Fault").bases({"Exception"}));
    m.add("LEVEL", pyrt::integer(3));
    pyrt::translate({{"ApplicationException", PyExc_OverflowError, "data overflow"},
                     {"ApplicationException", PyExc_RuntimeError, nullptr, "Program error."},
                     {"FaultException", fault.get()}});
    m.def({"raise_cpp", {{"kind", "str", pyrt::Check::Str}, {"name", "str", pyrt::Check::Str},
                         {"reason", "str", pyrt::Check::Str}}},
          raiseCpp);
}

}  // namespace

PYRT_MODULE(Raises, exec)
