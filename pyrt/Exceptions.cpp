/*
 * Turns a caught C++ exception into the pending Python error. setError rethrows the stored
 * exception, lets the first matching handler choose a type and message, and sets the error after
 * the handler has ended. For tarnkit exceptions the table filled by translate is searched before
 * the built-in defaults.
 */
#include "pyrt/Exceptions.h"

#include <unistd.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tarnkit/support/Exception.h"

namespace pyrt {
namespace {

// The flags keep what a NULL in the Translation meant, so an empty reason or message given on
// purpose differs from none.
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

// The type and message of a tarnkit::Exception: this module's rules, then the defaults.
std::pair<PyObject*, std::string> fromTarnkit(const tarnkit::Exception& e, bool unrecognised) {
    for (const Rule& r : rules()) {
        // The first match wins, so a rule for one reason must stand before a rule of the same name
        // that takes any reason.
        if (r.name != e.name() || (!r.anyReason && r.reason != e.reason())) continue;
        return {r.type, r.ownMessage ? r.message : e.reason()};
    }
    // For an unrecognised operation the name plays no part once the rules have failed to match.
    return {unrecognised ? PyExc_NotImplementedError : defaultType(e.name()), e.reason()};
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
    // pause() returns after a signal handler has run, so the loop puts the thread back to sleep.
    for (;;) pause();
}

// What the exception stands for is read inside the handler; the Python exception is made after
// it has ended (making it may run Python code: see fail).
void setError(const std::exception_ptr& failure) noexcept {
    // These values stand when the last handler catches something that is not a std::exception.
    std::pair<PyObject*, std::string> error{PyExc_RuntimeError, "unknown C++ exception"};
    bool noMemory = false;
    try {
        std::rethrow_exception(failure);
    } catch (const Error&) {
        // The Python error already set is the real one and must not be overwritten.
        if (PyErr_Occurred()) return;
        error = {PyExc_SystemError, "error return without exception set"};
    } catch (const tarnkit::UnrecognisedOperation& e) {
        // This handler precedes the one for tarnkit::Exception, which would otherwise catch the
        // object first. Likewise out_of_range comes before its base logic_error, and
        // overflow_error before std::exception.
        error = fromTarnkit(e, true);
    } catch (const tarnkit::Exception& e) {
        error = fromTarnkit(e, false);
    } catch (const std::bad_alloc&) {
        noMemory = true;
    } catch (const std::out_of_range& e) {
        error = {PyExc_IndexError, e.what()};
    } catch (const std::logic_error& e) {
        error = {PyExc_ValueError, e.what()};
    } catch (const std::overflow_error& e) {
        error = {PyExc_OverflowError, e.what()};
    } catch (const std::exception& e) {
        error = {PyExc_RuntimeError, e.what()};
    } catch (...) {
    }
    if (noMemory) {
        intoPython([] { PyErr_NoMemory(); });
    } else {
        intoPython([&] { PyErr_SetString(error.first, error.second.c_str()); });
    }
}

}  // namespace detail
}  // namespace pyrt
