#include "pyrt/Exceptions.h"

#include <cxxabi.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "tarnkit/support/Exception.h"

namespace pyrt {
namespace {

struct Rule {
    std::string name;
    PyObject* type;
    bool anyReason;
    std::string reason;
    bool ownMessage;
    std::string message;
};

std::vector<Rule>& rules() {
    static std::vector<Rule> table;
    return table;
}

constexpr const char* kValueErrors[] = {
    "InvalidArgument",           "ArgumentException",          "InvalidArgumentException",
    "NSInvalidArgumentException", "InvalidFontNameException",  "InvalidFormatException",
    "InvalidMemBlockException",  "InvalidPostalCodeException", "UnsupportedFormatException",
    "DataFrameException",
};

PyObject* defaultType(const std::string& name) {
    for (const char* n : kValueErrors) {
        if (name == n) return PyExc_ValueError;
    }
    if (name == "IndexOutOfRangeException") return PyExc_IndexError;
    return PyExc_RuntimeError;
}

void setFromTarnkit(const tarnkit::Exception& e, bool unrecognised) {
    for (const Rule& r : rules()) {
        if (r.name != e.name() || (!r.anyReason && r.reason != e.reason())) continue;
        PyErr_SetString(r.type, (r.ownMessage ? r.message : e.reason()).c_str());
        return;
    }
    PyObject* type = unrecognised ? PyExc_NotImplementedError : defaultType(e.name());
    PyErr_SetString(type, e.reason().c_str());
}

}  // namespace

void translate(std::initializer_list<Translation> list) {
    std::vector<Rule> table;
    for (const Translation& t : list) {
        table.push_back(Rule{t.name, Py_NewRef(t.type), t.reason == nullptr, t.reason ? t.reason : "",
                             t.message != nullptr, t.message ? t.message : ""});
    }
    rules().swap(table);  // the old types stay referenced: a body may still be raising one
}

namespace detail {

void parkForFinalization() noexcept {
    for (;;) pause();
}

void setFromCurrentException() noexcept {
    try {
        throw;
    } catch (abi::__forced_unwind&) {
        parkForFinalization();
    } catch (const Error&) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "error return without exception set");
    } catch (const tarnkit::UnrecognisedOperation& e) {
        setFromTarnkit(e, true);
    } catch (const tarnkit::Exception& e) {
        setFromTarnkit(e, false);
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::out_of_range& e) {
        PyErr_SetString(PyExc_IndexError, e.what());
    } catch (const std::logic_error& e) {
        PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const std::overflow_error& e) {
        PyErr_SetString(PyExc_OverflowError, e.what());
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    } catch (...) {
        PyErr_SetString(PyExc_RuntimeError, "unknown C++ exception");
    }
}

}  // namespace detail
}  // namespace pyrt
