#pragma once
// Owned references to Python objects, and the small set of object operations the modules use.
//
// Every helper that can fail throws pyrt::Error with the Python exception left set; the function
// trampoline (Function.h) and the module initialiser (Module.h) turn it back into a NULL return,
// so no C++ exception ever crosses the interpreter. All of it runs with the GIL held.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cxxabi.h>

#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace pyrt {

// Thrown when a Python exception is set; carries nothing itself.
struct Error {};

// Throws Error when p is NULL (an API call failed), else returns p.
inline PyObject* check(PyObject* p) {
    if (!p) throw Error{};
    return p;
}
// Throws Error for the -1 results of the int-returning API calls.
inline int check(int status) {
    if (status < 0) throw Error{};
    return status;
}

namespace detail {
// The thread sleeps until the process ends.
[[noreturn]] void parkForFinalization() noexcept;
}

// Runs f, a step that may hand control to Python code or take the GIL back: a call, an attribute
// read or write, a decref that may run __del__, PyEval_RestoreThread, and every call of the C API
// that may set an exception (on 3.11 making the exception object may run the collector, and with
// it __del__, which gives the GIL up and takes it back). An interpreter that is
// shutting down ends a thread that takes the GIL back by unwinding its stack (pthread_exit), and
// the code above would then run without the GIL (releasing objects, setting errors) or end objects
// that wait for threads. The unwinding stops here, before any frame of the runtime or of a module
// runs a cleanup, and the thread is parked; the process ends around it. f itself holds nothing
// that needs a cleanup (a lambda over the C API calls).
//
// No Python code runs inside a catch block: while an exception is being handled, the C++ runtime
// cannot catch the interpreter's unwinding (it is a foreign exception) and ends the process. Code
// that handles a C++ exception takes it out with failureOf or raises and acts once the handler has
// ended.
template <class F>
decltype(auto) intoPython(F&& f) {
    try {
        return f();
    } catch (abi::__forced_unwind&) {
        detail::parkForFinalization();
    }
}

// Runs f and gives back what it threw, or nothing when it returned. The handler ends before this
// returns, so the caller may run Python code while it deals with the exception. A thread that the
// interpreter ends inside f (a step outside intoPython) is parked here.
template <class F>
std::exception_ptr failureOf(F&& f) {
    try {
        f();
    } catch (abi::__forced_unwind&) {
        detail::parkForFinalization();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Runs f; true when it raised a Python exception (threw Error). The exception stays set for the
// caller to take (Caught::fetch) once the handler has ended; other C++ exceptions go on.
template <class F>
bool raises(F&& f) {
    try {
        f();
    } catch (const Error&) {
        return true;
    }
    return false;
}

// One strong reference, released by the destructor.
class Ref {
public:
    Ref() = default;
    Ref(const Ref& other) : p_(Py_XNewRef(other.p_)) {}
    Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    // The last reference may run __del__ (intoPython).
    ~Ref() {
        if (p_) intoPython([p = p_] { Py_DECREF(p); });
    }

    // Takes over a new reference; throws Error for NULL.
    static Ref steal(PyObject* p) { return Ref(check(p)); }
    // Takes a new reference to a borrowed object; throws Error for NULL.
    static Ref borrow(PyObject* p) { return Ref(Py_NewRef(check(p))); }
    // Takes over a new reference that may be NULL without an error (lookups that found nothing).
    static Ref maybe(PyObject* p) { return Ref(p); }

    PyObject* get() const { return p_; }
    // Hands the reference to the caller.
    PyObject* release() { return std::exchange(p_, nullptr); }
    explicit operator bool() const { return p_ != nullptr; }

private:
    explicit Ref(PyObject* p) : p_(p) {}
    PyObject* p_ = nullptr;
};

// Values.
Ref str(std::string_view text);
Ref integer(long long value);
Ref real(double value);
inline Ref none() { return Ref::borrow(Py_None); }
inline Ref boolean(bool value) { return Ref::borrow(value ? Py_True : Py_False); }
Ref tuple(std::initializer_list<PyObject*> items);
// The UTF-8 text of a str; throws Error (TypeError) for anything else.
std::string utf8(PyObject* text);
// A str that PyUnicode_FromFormat makes of format and args (%U, %s, %zd, ...; %S and %R run the
// objects' __str__ and __repr__).
template <class... Args>
Ref strFormat(const char* format, Args... args) {
    return Ref::steal(intoPython([&] { return PyUnicode_FromFormat(format, args...); }));
}
// a + b for two str; throws Error (TypeError) for anything else.
Ref concat(PyObject* a, PyObject* b);
// list.append(item) for a list.
void append(PyObject* list, PyObject* item);

// A capsule holding pointer under name; its release runs destructor (if any).
Ref capsule(void* pointer, const char* name, PyCapsule_Destructor destructor = nullptr);
// The pointer a capsule of that name holds; throws Error (ValueError) for anything else.
void* capsulePointer(PyObject* capsule, const char* name);

// Attribute access, as obj.name and obj.name = value.
Ref getAttr(PyObject* obj, const char* name);
void setAttr(PyObject* obj, const char* name, PyObject* value);
// Items, as obj[key] and obj[key] = value.
Ref getItem(PyObject* obj, PyObject* key);
void setItem(PyObject* obj, PyObject* key, PyObject* value);
// Calls, as callable(*args, **kwargs) with kwargs given as name/value pairs.
Ref call(PyObject* callable, std::initializer_list<PyObject*> args = {},
         std::initializer_list<std::pair<const char*, PyObject*>> kwargs = {});
// obj.name(*args)
Ref callMethod(PyObject* obj, const char* name, std::initializer_list<PyObject*> args = {});
// bool(obj), with the object's own __bool__ or __len__.
bool truth(PyObject* obj);
// obj == other, with the objects' own comparison.
bool equal(PyObject* obj, PyObject* other);
// obj < other (op Py_LT), obj > other (Py_GT), ...: the comparison operators.
bool compare(PyObject* obj, PyObject* other, int op);
// str(obj)
Ref toStr(PyObject* obj);
// format(obj, spec): what an f-string writes for {obj} ("" spec) or {obj:spec}.
Ref format(PyObject* obj, std::string_view spec = "");
// len(obj)
Py_ssize_t length(PyObject* obj);

// Raises an exception the way `raise cls(message)` does, and throws Error.
[[noreturn]] void raise(PyObject* cls, std::string_view message);
// Sets a built-in exception with a message and throws Error.
[[noreturn]] void fail(PyObject* builtinType, const char* message);
// Sets a built-in exception with a message that PyErr_Format makes of format and args (%s, %U,
// %zd, ...) and throws Error.
template <class... Args>
[[noreturn]] void failFormat(PyObject* builtinType, const char* format, Args... args) {
    intoPython([&] { PyErr_Format(builtinType, format, args...); });
    throw Error{};
}

// Clears the error indicator. The exception it held may be the last owner of its traceback, and
// so of the locals of the traceback's frames (their __del__).
inline void clearError() {
    intoPython([] { PyErr_Clear(); });
}

// Py_CLEAR and Py_XSETREF of a reference kept in a raw slot (a field of an object, a module
// state): the old object's release may run __del__.
inline void clearSlot(PyObject*& slot) {
    intoPython([&slot] { Py_CLEAR(slot); });
}
inline void replaceSlot(PyObject*& slot, PyObject* value) {
    intoPython([&slot, value] { Py_XSETREF(slot, value); });
}

// A buffer view of an object (PyObject_GetBuffer with the flags; throws Error), released by the
// destructor. On 3.12 a class's __buffer__ and __release_buffer__ run in these two steps, and the
// release drops the view's reference to the object.
class Buffer {
public:
    Buffer(PyObject* obj, int flags) {
        check(intoPython([&] { return PyObject_GetBuffer(obj, &view_, flags); }));
    }
    ~Buffer() {
        intoPython([this] { PyBuffer_Release(&view_); });
    }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    const Py_buffer& view() const { return view_; }

private:
    Py_buffer view_;
};

// The exception being handled, taken out of the interpreter's error indicator (normalised),
// as an `except` clause holds it.
struct Caught {
    Ref type;
    Ref value;
    Ref traceback;

    // Takes the current exception; the indicator is clear afterwards.
    static Caught fetch();
    // Whether it is an instance of cls (a class or a tuple of classes), as `except cls:` tests.
    bool matches(PyObject* cls) const;
    // Sets it again (re-raise) and throws Error.
    [[noreturn]] void reraise();
};

// Runs f with the GIL released (f must not touch Python objects), and takes the GIL back
// before returning or rethrowing what f threw. Taking it back goes through intoPython, outside
// any handler, so a thread ended by the interpreter meanwhile is parked with f's result and
// exception untouched.
template <class F>
auto withoutGil(F&& f) -> decltype(f()) {
    using Result = decltype(f());
    PyThreadState* state = PyEval_SaveThread();
    std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> result;
    std::exception_ptr failure = failureOf([&] {
        if constexpr (std::is_void_v<Result>) {
            f();
        } else {
            result.emplace(f());
        }
    });
    intoPython([state] { PyEval_RestoreThread(state); });
    if (failure) std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<Result>) return std::move(*result);
}

// Looks a special method up on the type, binds it to obj (how `with` and the operators find
// __enter__, __exit__ and the like); throws Error with AttributeError when it is missing.
Ref lookupSpecial(PyObject* obj, const char* name);

// Runs body inside `with manager:`. __exit__ gets the exception when body raises (and may
// suppress it, as a with statement lets it), or None three times otherwise.
template <class Body>
Ref withBlock(PyObject* manager, Body&& body);

// The exception-state part of withBlock, out of line.
namespace detail {
Ref exitWith(PyObject* exitMethod, bool failed);
// Leaves a Python exception set for a C++ exception that failureOf gave (Error: already set; the
// others as Exceptions.h lists).
void setError(const std::exception_ptr& failure) noexcept;
// Runs f where the interpreter has called into the runtime: true when f returned; otherwise the
// Python exception standing for what it threw is left set.
template <class F>
bool completes(F&& f) {
    std::exception_ptr failure = failureOf(std::forward<F>(f));
    if (failure) setError(failure);
    return !failure;
}
}

template <class Body>
Ref withBlock(PyObject* manager, Body&& body) {
    Ref exit = lookupSpecial(manager, "__exit__");
    Ref enter = lookupSpecial(manager, "__enter__");
    Ref entered = call(enter.get());
    Ref result;
    if (!detail::completes([&] { result = body(); })) {
        // Returns None when __exit__ suppressed the exception; throws otherwise.
        return detail::exitWith(exit.get(), true);
    }
    detail::exitWith(exit.get(), false);
    return result;
}

}  // namespace pyrt
