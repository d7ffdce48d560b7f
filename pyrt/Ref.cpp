/*
 * Wraps C API calls so that a result comes back as an owning Ref or a plain C++ value, and a
 * failure as a thrown Error with the Python exception left set. Calls that may run Python code go
 * through intoPython. Ref::steal is used where null means failure, Ref::maybe where the code goes
 * on to handle null itself. Caught takes a pending exception out of the interpreter so that Python
 * code can run meanwhile, and reraise puts it back; exitWith builds the exit half of a with
 * statement on that.
 */
#include "pyrt/Ref.h"

#include <vector>

namespace pyrt {

// Text that is no UTF-8 fails: the exception made there (UnicodeDecodeError, a container) may
// run the collector on 3.11, and with it __del__. Likewise for every failure below.
Ref str(std::string_view text) {
    // The length is passed along, so the view needs no terminating null and embedded nulls are
    // kept.
    return Ref::steal(intoPython([&] {
        return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
    }));
}

Ref integer(long long value) { return Ref::steal(intoPython([value] { return PyLong_FromLongLong(value); })); }

Ref real(double value) { return Ref::steal(intoPython([value] { return PyFloat_FromDouble(value); })); }

Ref tuple(std::initializer_list<PyObject*> items) {
    // A tracked container's allocation may run the collector, and with it __del__.
    Ref t = Ref::steal(intoPython([&] { return PyTuple_New(static_cast<Py_ssize_t>(items.size())); }));
    Py_ssize_t i = 0;
    // The items are borrowed while the tuple takes over a reference to each, hence Py_NewRef.
    // check stops a null item before it is touched.
    for (PyObject* item : items) PyTuple_SET_ITEM(t.get(), i++, Py_NewRef(check(item)));
    return t;
}

std::string utf8(PyObject* text) {
    Py_ssize_t size = 0;
    const char* data = intoPython([&] { return PyUnicode_AsUTF8AndSize(text, &size); });
    if (!data) throw Error{};
    // The buffer belongs to the str object, so it is copied and the result can outlive text. Using
    // size keeps embedded nulls.
    return std::string(data, static_cast<std::size_t>(size));
}

Ref concat(PyObject* a, PyObject* b) { return Ref::steal(intoPython([&] { return PyUnicode_Concat(a, b); })); }

// The list takes its own reference; the caller keeps its one.
void append(PyObject* list, PyObject* item) { check(intoPython([&] { return PyList_Append(list, item); })); }

// The capsule stores the name pointer without copying it, so the name must live as long as the
// capsule. If creation fails the destructor does not run, and the pointer is still the caller's to
// free.
Ref capsule(void* pointer, const char* name, PyCapsule_Destructor destructor) {
    return Ref::steal(intoPython([&] { return PyCapsule_New(pointer, name, destructor); }));
}

// The name must equal the one the capsule was made with. A capsule cannot hold null, so null here
// means an error is set.
void* capsulePointer(PyObject* capsule, const char* name) {
    void* pointer = intoPython([&] { return PyCapsule_GetPointer(capsule, name); });
    if (!pointer) throw Error{};
    return pointer;
}

Ref getAttr(PyObject* obj, const char* name) {
    return Ref::steal(intoPython([&] { return PyObject_GetAttrString(obj, name); }));
}

void setAttr(PyObject* obj, const char* name, PyObject* value) {
    check(intoPython([&] { return PyObject_SetAttrString(obj, name, value); }));
}

Ref getItem(PyObject* obj, PyObject* key) {
    return Ref::steal(intoPython([&] { return PyObject_GetItem(obj, key); }));
}

void setItem(PyObject* obj, PyObject* key, PyObject* value) {
    check(intoPython([&] { return PyObject_SetItem(obj, key, value); }));
}

// Lays the arguments out for vectorcall: positional values first, then keyword values, whose names
// go in a separate tuple in the same order. For args {a, b} and kwargs {{"k", v}} the stack is
// [null, a, b, v], the pointer passed is that of a, the count is 2 and kwnames is ("k",). The
// values are borrowed, so the caller must keep them alive during the call.
Ref call(PyObject* callable, std::initializer_list<PyObject*> args,
         std::initializer_list<std::pair<const char*, PyObject*>> kwargs) {
    std::vector<PyObject*> stack;
    stack.reserve(1 + args.size() + kwargs.size());
    stack.push_back(nullptr);  // room for PY_VECTORCALL_ARGUMENTS_OFFSET
    for (PyObject* a : args) stack.push_back(a);
    Ref kwnames;
    // Without keywords kwnames stays null, which vectorcall takes as none.
    if (kwargs.size() != 0) {
        kwnames = Ref::steal(intoPython([&] { return PyTuple_New(static_cast<Py_ssize_t>(kwargs.size())); }));
        Py_ssize_t i = 0;
        for (const auto& [name, value] : kwargs) {
            PyTuple_SET_ITEM(kwnames.get(), i++, str(name).release());
            stack.push_back(value);
        }
    }
    // The offset flag lets the callee overwrite the slot before the first argument for a while, as
    // a bound method does to put self there without copying the array.
    return Ref::steal(intoPython([&] {
        return PyObject_Vectorcall(callable, stack.data() + 1, args.size() | PY_VECTORCALL_ARGUMENTS_OFFSET,
                                   kwnames.get());
    }));
}

Ref callMethod(PyObject* obj, const char* name, std::initializer_list<PyObject*> args) {
    // An ordinary lookup, so an attribute on the instance can win over the class's method;
    // lookupSpecial skips the instance.
    Ref method = getAttr(obj, name);
    return call(method.get(), args);
}

bool truth(PyObject* obj) { return check(intoPython([&] { return PyObject_IsTrue(obj); })) != 0; }

bool equal(PyObject* obj, PyObject* other) { return compare(obj, other, Py_EQ); }

bool compare(PyObject* obj, PyObject* other, int op) {
    // An object counts as equal to itself without its __eq__ being called, so a NaN compared with
    // the same NaN object gives true for Py_EQ, unlike == in Python.
    return check(intoPython([&] { return PyObject_RichCompareBool(obj, other, op); })) != 0;
}

Ref toStr(PyObject* obj) { return Ref::steal(intoPython([&] { return PyObject_Str(obj); })); }

Ref format(PyObject* obj, std::string_view spec) {
    Ref text = str(spec);
    return Ref::steal(intoPython([&] { return PyObject_Format(obj, text.get()); }));
}

Py_ssize_t length(PyObject* obj) {
    Py_ssize_t n = intoPython([&] { return PyObject_Length(obj); });
    if (n < 0) throw Error{};
    return n;
}

void raise(PyObject* cls, std::string_view message) {
    Ref text = str(message);
    Ref exc = call(cls, {text.get()});
    // As `raise`: an instance of an exception class is raised as it is.
    if (!PyExceptionInstance_Check(exc.get())) fail(PyExc_TypeError, "exceptions must derive from BaseException");
    // The type is taken from the instance, not from cls, since calling cls may return an object of
    // another class.
    intoPython([&] { PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exc.get())), exc.get()); });
    throw Error{};
}

// Setting an error makes the exception (always on 3.12; on 3.11 while another is handled) and
// drops one already set.
void fail(PyObject* builtinType, const char* message) {
    intoPython([&] { PyErr_SetString(builtinType, message); });
    throw Error{};
}

Caught Caught::fetch() {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    // Clears the error indicator and hands over three owned references. Each may be null, the
    // traceback for instance when no frame has been recorded yet.
    PyErr_Fetch(&type, &value, &traceback);
    // Normalising may make the exception instance (its class's __init__), and setting the
    // traceback releases the one it had.
    intoPython([&] {
        // C code may set an error as a type plus a bare message; this turns value into a real
        // exception instance and may replace all three pointers. The traceback is stored on it
        // separately, as normalising does not do that.
        PyErr_NormalizeException(&type, &value, &traceback);
        if (traceback && value) PyException_SetTraceback(value, traceback);
    });
    return Caught{Ref::maybe(type), Ref::maybe(value), Ref::maybe(traceback)};
}

bool Caught::matches(PyObject* cls) const { return PyErr_GivenExceptionMatches(type.get(), cls) != 0; }

// PyErr_Restore takes over the references, so they are released from this object first. It is
// empty afterwards and can be raised again just once.
void Caught::reraise() {
    PyObject* t = type.release();
    PyObject* v = value.release();
    PyObject* tb = traceback.release();
    intoPython([&] { PyErr_Restore(t, v, tb); });
    throw Error{};
}

// Looks the method up on the type, so an instance attribute of that name is ignored, as Python
// does for special methods.
Ref lookupSpecial(PyObject* obj, const char* name) {
    PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(obj));
    Ref attr = Ref::maybe(intoPython([&] { return PyObject_GetAttrString(type, name); }));
    if (!attr) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw Error{};
        clearError();
        fail(PyExc_AttributeError, name);
    }
    // A function read from the class is not bound yet. Its __get__ binds obj as self; an attribute
    // whose type has no __get__ is returned as it is.
    descrgetfunc get = Py_TYPE(attr.get())->tp_descr_get;
    if (!get) return attr;
    return Ref::steal(intoPython([&] { return get(attr.get(), obj, type); }));
}

namespace detail {

// Calls __exit__ after a with body. With failed true an exception must be pending; a normal return
// then means __exit__ suppressed it.
Ref exitWith(PyObject* exitMethod, bool failed) {
    if (!failed) {
        call(exitMethod, {Py_None, Py_None, Py_None});
        return none();
    }
    Caught body = Caught::fetch();
    // The null at the end of the call below ends the argument list, so a null traceback would end
    // it early and __exit__ would get two arguments instead of three.
    PyObject* traceback = body.traceback ? body.traceback.get() : Py_None;
    Ref outcome = Ref::maybe(intoPython([&] {
        return PyObject_CallFunctionObjArgs(exitMethod, body.type.get(), body.value.get(), traceback, nullptr);
    }));
    if (!outcome) {
        // An exception raised by __exit__ replaces the body's, which becomes its context.
        Caught raised = Caught::fetch();
        // When __exit__ raises the body's own exception again, linking it would make it its own
        // context.
        if (raised.value.get() != body.value.get()) {
            intoPython([&] { PyException_SetContext(raised.value.get(), body.value.release()); });
        }
        raised.reraise();
    }
    // Suppressed, or ended by __exit__'s result failing its truth test; else the body's again.
    if (truth(outcome.get())) return none();
    // reraise throws, so control does not run off the end of the function.
    body.reraise();
}

}  // namespace detail
}  // namespace pyrt
