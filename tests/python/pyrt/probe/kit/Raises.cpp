// C++ exceptions thrown by bodies, as the trampoline translates them, also from code that runs
// with the GIL released.

#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "pyrt/Exceptions.h"
#include "pyrt/Module.h"
#include "tarnkit/support/Exception.h"

using pyrt::Call;
using pyrt::Ref;

namespace {

// Throws the C++ exception that kind names.
[[noreturn]] void throwCpp(const std::string& kind, const std::string& name, const std::string& reason) {
    if (kind == "tarnkit") throw tarnkit::Exception(name, reason);
    if (kind == "unrecognised") throw tarnkit::UnrecognisedOperation(name, reason);
    if (kind == "invalid_argument") throw std::invalid_argument(reason);
    if (kind == "out_of_range") throw std::out_of_range(reason);
    if (kind == "overflow_error") throw std::overflow_error(reason);
    if (kind == "runtime_error") throw std::runtime_error(reason);
    if (kind == "bad_alloc") throw std::bad_alloc();
    throw 42;
}

// raise_cpp(kind, name, reason)
Ref raiseCpp(const Call& c) { throwCpp(pyrt::utf8(c[0]), pyrt::utf8(c[1]), pyrt::utf8(c[2])); }

// raise_cpp_without_gil(kind, name, reason): thrown while the GIL is released.
Ref raiseCppWithoutGil(const Call& c) {
    std::string kind = pyrt::utf8(c[0]), name = pyrt::utf8(c[1]), reason = pyrt::utf8(c[2]);
    pyrt::withoutGil([&] { throwCpp(kind, name, reason); });
    return pyrt::none();
}

// twice_without_gil(n): 2 * n, worked out while the GIL is released.
Ref twiceWithoutGil(const Call& c) {
    const long long n = pyrt::intoPython([&] { return PyLong_AsLongLong(c[0]); });
    if (n == -1 && PyErr_Occurred()) throw pyrt::Error{};
    return pyrt::integer(pyrt::withoutGil([n] { return 2 * n; }));
}

void exec(pyrt::Module& m) {
    Ref fault = m.define(m.cls("Fault").bases({"Exception"}));
    m.add("LEVEL", pyrt::integer(3));
    pyrt::translate({{"ApplicationException", PyExc_OverflowError, "data overflow"},
                     {"ApplicationException", PyExc_RuntimeError, nullptr, "Program error."},
                     {"FaultException", fault.get()}});
    for (auto [name, body] : {std::pair<const char*, pyrt::BodyFunction>{"raise_cpp", raiseCpp},
                              {"raise_cpp_without_gil", raiseCppWithoutGil}}) {
        m.def({name, {{"kind", "str", pyrt::Check::Str}, {"name", "str", pyrt::Check::Str},
                      {"reason", "str", pyrt::Check::Str}}},
              body);
    }
    m.def({"twice_without_gil", {{"n", "int", pyrt::Check::Int}}}, twiceWithoutGil);
}

}  // namespace

PYRT_MODULE(Raises, exec)
