/*
 * Implements a Python function type whose calls run a C++ body. function() builds an object from a
 * Signature; a call then enters vectorcall, where bind puts the arguments in parameter order,
 * applyChecks tests or converts them, and the body receives them as a Call. Python-visible
 * attributes live in FunctionObject and the binder's data in Spec, so assigning __name__ or
 * __annotations__ does not change binding, whereas __defaults__ is read anew for each call. The
 * defining class is filled in later by setDefiningClass, and superAttribute depends on it.
 */
#include "pyrt/Function.h"

#include "pyrt/Module.h"

#include <structmember.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace pyrt {
namespace {

// What the binder needs that Python does not show.
struct Spec {
    // Used in error messages; it keeps the declared name even after __name__ is assigned.
    std::string name;
    std::vector<std::string> params;
    // Runs parallel to params: checks[i] belongs to params[i].
    std::vector<Check> checks;
    Check returnCheck;
    Body body;
};

// The object fields hold their own references, except weakrefs, the list head that the interpreter
// manages. The interpreter finds vectorcall, dict and weakrefs through the offsets published in
// members.
struct FunctionObject {
    PyObject_HEAD
    vectorcallfunc vectorcall;
    PyObject* name;
    PyObject* qualname;
    PyObject* module;
    PyObject* doc;
    PyObject* annotations;  // dict of parameter name (and "return") to source text
    PyObject* defaults;     // tuple, or NULL for none
    PyObject* globals;
    PyObject* dict;
    PyObject* weakrefs;
    PyObject* owner;        // the defining class, or NULL
    // Owned by the function and freed in dealloc, not in clear.
    Spec* spec;
};

FunctionObject* asFunction(PyObject* obj) { return reinterpret_cast<FunctionObject*>(obj); }

// --- Binding ---------------------------------------------------------------------------------

const char* plural(Py_ssize_t n) { return n == 1 ? "" : "s"; }

// For one to three parameters, no argument gives "at least 1 positional argument (0 given)" and
// five give "at most 3 positional arguments (5 given)".
[[noreturn]] void countError(const Spec& spec, Py_ssize_t minimum, Py_ssize_t maximum,
                             Py_ssize_t given) {
    const char* moreOrLess;
    Py_ssize_t expected;
    if (minimum == maximum) {
        moreOrLess = "exactly";
        expected = minimum;
    } else if (given < minimum) {
        moreOrLess = "at least";
        expected = minimum;
    } else {
        moreOrLess = "at most";
        expected = maximum;
    }
    failFormat(PyExc_TypeError, "%.200s() takes %.8s %zd positional argument%.1s (%zd given)",
               spec.name.c_str(), moreOrLess, expected, plural(expected), given);
}

// Any and Float need no name of their own, since applyChecks never refuses an argument for failing
// them.
const char* expectedName(Check check) {
    switch (check) {
        case Check::Str:
        case Check::Text:
        case Check::OptionalStr:
        case Check::OptionalText: return "str";
        case Check::Int:
        case Check::OptionalInt: return "int";
        case Check::List:
        case Check::OptionalList: return "list";
        case Check::OptionalFloat: return "float";
        default: return "object";
    }
}

// The exact tests refuse subclasses, so True does not pass Int, and OptionalFloat refuses an int
// such as 1. Text and OptionalText accept subclasses of str.
bool passes(Check check, PyObject* arg) {
    switch (check) {
        case Check::Any:
        case Check::Float: return true;
        case Check::Str: return PyUnicode_CheckExact(arg);
        case Check::Text: return PyUnicode_Check(arg);
        case Check::Int: return PyLong_CheckExact(arg);
        case Check::List: return PyList_CheckExact(arg);
        case Check::OptionalStr: return arg == Py_None || PyUnicode_CheckExact(arg);
        case Check::OptionalText: return arg == Py_None || PyUnicode_Check(arg);
        case Check::OptionalInt: return arg == Py_None || PyLong_CheckExact(arg);
        case Check::OptionalList: return arg == Py_None || PyList_CheckExact(arg);
        case Check::OptionalFloat: return arg == Py_None || PyFloat_CheckExact(arg);
    }
    return true;
}

// Applies the tests in parameter order; Float arguments are replaced by their float value.
void applyChecks(const Spec& spec, std::vector<PyObject*>& bound, std::vector<Ref>& owned) {
    for (std::size_t i = 0; i < bound.size(); ++i) {
        Check check = spec.checks[i];
        PyObject* arg = bound[i];
        if (check == Check::Float) {
            if (PyFloat_CheckExact(arg)) continue;
            double value = intoPython([&] { return PyFloat_AsDouble(arg); });
            // -1.0 is both the error value and a valid result: an argument of -1 yields it with no
            // error set and goes on.
            if (value == -1.0 && PyErr_Occurred()) throw Error{};
            owned.push_back(real(value));
            // Stores the object's address, not that of the Ref, so it stays valid when owned grows
            // and moves its elements.
            bound[i] = owned.back().get();
        } else if (!passes(check, arg)) {
            // A str subclass refused by an exact test: "expected str, got Sub" would read as a contradiction.
            const bool strSubclass = (check == Check::Str || check == Check::OptionalStr) && PyUnicode_Check(arg);
            failFormat(PyExc_TypeError, "Argument '%.200s' has incorrect type (expected %s%.200s, got %.200s)",
                       spec.params[i].c_str(), strSubclass ? "exactly " : "", expectedName(check),
                       Py_TYPE(arg)->tp_name);
        }
    }
}

std::ptrdiff_t paramIndex(const Spec& spec, PyObject* keyword) {
    for (std::size_t i = 0; i < spec.params.size(); ++i) {
        // Compares text, not identity, so a keyword string built at run time matches too.
        if (PyUnicode_CompareWithASCIIString(keyword, spec.params[i].c_str()) == 0) {
            return static_cast<std::ptrdiff_t>(i);
        }
    }
    return -1;
}

// Fills bound (borrowed references) from a vectorcall's arguments. The order of the checks is
// the interpreter's for compiled functions: surplus positionals, then a missing required
// argument, then the first unknown or repeated keyword.
void bind(FunctionObject* f, PyObject* defaults, PyObject* const* args, Py_ssize_t nargs,
          PyObject* kwnames, std::vector<PyObject*>& bound) {
    const Spec& spec = *f->spec;
    const auto total = static_cast<Py_ssize_t>(spec.params.size());
    const Py_ssize_t defaultCount = defaults ? PyTuple_GET_SIZE(defaults) : 0;
    // Defaults belong to the last parameters: three parameters with one default leave two
    // required. The result never drops below 0, even if __defaults__ was given a longer tuple.
    const Py_ssize_t required = total > defaultCount ? total - defaultCount : 0;

    // Must come before the copy below, which would otherwise write past the end of bound.
    if (nargs > total) countError(spec, required, total, nargs);
    // NULL marks a parameter that has no value yet; the keyword loop and the default loop both
    // rely on it.
    bound.assign(static_cast<std::size_t>(total), nullptr);
    for (Py_ssize_t i = 0; i < nargs; ++i) bound[static_cast<std::size_t>(i)] = args[i];

    PyObject* repeated = nullptr;
    PyObject* unknown = nullptr;
    const Py_ssize_t kwcount = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
    for (Py_ssize_t k = 0; k < kwcount; ++k) {
        PyObject* keyword = PyTuple_GET_ITEM(kwnames, k);
        if (!PyUnicode_Check(keyword)) failFormat(PyExc_TypeError, "%.200s() keywords must be strings", spec.name.c_str());
        std::ptrdiff_t index = paramIndex(spec, keyword);
        if (index < 0) {
            // Only the first bad keyword is remembered, and its error waits until the loop below
            // has reported a missing argument.
            if (!unknown && !repeated) unknown = keyword;
        } else if (bound[static_cast<std::size_t>(index)]) {
            if (!unknown && !repeated) repeated = keyword;
        } else {
            // Keyword values follow the positional ones in args: for f(1, c=3), nargs is 1 and the
            // value of c is args[1].
            bound[static_cast<std::size_t>(index)] = args[nargs + k];
        }
    }
    for (Py_ssize_t i = nargs; i < total; ++i) {
        if (bound[static_cast<std::size_t>(i)]) continue;
        // i is the position of the first gap and is reported as the number given: f(a, b) called
        // with only b=2 says "exactly 2 positional arguments (0 given)".
        if (i < required) countError(spec, required, total, i);
        // With two required parameters, the parameter at index 2 takes defaults[0]. The reference
        // is borrowed from the tuple that vectorcall holds.
        bound[static_cast<std::size_t>(i)] = PyTuple_GET_ITEM(defaults, i - required);
    }
    if (repeated) {
        failFormat(PyExc_TypeError, "%s() got multiple values for keyword argument '%U'", spec.name.c_str(), repeated);
    }
    if (unknown) failFormat(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", spec.name.c_str(), unknown);
}

// The entry point for calls, with a vectorcall slot's contract: a new reference on success, or
// NULL with a Python error set. bound and owned are locals of the lambda, so the arguments stay
// valid exactly as long as the body runs.
PyObject* vectorcall(PyObject* self, PyObject* const* args, size_t nargsf, PyObject* kwnames) {
    FunctionObject* f = asFunction(self);
    Ref result;
    const bool returned = detail::completes([&] {
        // Held for the call: a body may assign __defaults__.
        Ref defaults = Ref::maybe(Py_XNewRef(f->defaults));
        std::vector<PyObject*> bound;
        std::vector<Ref> owned;
        // nargsf may carry a flag bit beside the count, and PyVectorcall_NARGS removes it.
        bind(f, defaults.get(), args, PyVectorcall_NARGS(nargsf), kwnames, bound);
        applyChecks(*f->spec, bound, owned);
        // The Call points into bound, so a body must not keep it beyond its return.
        result = f->spec->body(Call(self, bound.data(), bound.size()));
        if (!result) fail(PyExc_SystemError, "function body returned no result");
        // Int is the only return check enforced here; it is exact, so a body that returns True
        // fails it.
        if (f->spec->returnCheck == Check::Int && !PyLong_CheckExact(result.get())) {
            failFormat(PyExc_TypeError, "Expected int, got %.200s", Py_TYPE(result.get())->tp_name);
        }
    });
    return returned ? result.release() : nullptr;
}

// --- The type --------------------------------------------------------------------------------

int traverse(PyObject* self, visitproc visit, void* arg) {
    FunctionObject* f = asFunction(self);
    // Instances of a heap type own a reference to their type, which the collector has to be told
    // about.
    Py_VISIT(Py_TYPE(self));
    Py_VISIT(f->name);
    Py_VISIT(f->qualname);
    Py_VISIT(f->module);
    Py_VISIT(f->doc);
    Py_VISIT(f->annotations);
    Py_VISIT(f->defaults);
    Py_VISIT(f->globals);
    Py_VISIT(f->dict);
    Py_VISIT(f->owner);
    return 0;
}

int clear(PyObject* self) {
    FunctionObject* f = asFunction(self);
    // Works on the addresses of the fields, so each is emptied in place. spec is left alone
    // because it is no Python object; dealloc deletes it.
    for (PyObject** slot : {&f->name, &f->qualname, &f->module, &f->doc, &f->annotations, &f->defaults,
                            &f->globals, &f->dict, &f->owner}) {
        clearSlot(*slot);
    }
    return 0;
}

void dealloc(PyObject* self) {
    // Saved now because the object's memory is gone after tp_free, when the type's reference is
    // given up.
    PyTypeObject* type = Py_TYPE(self);
    // Has to come first: the steps below can run Python code, and the collector must not visit an
    // object that is being taken apart.
    PyObject_GC_UnTrack(self);
    FunctionObject* f = asFunction(self);
    // Weak references' callbacks run here.
    if (f->weakrefs) intoPython([self] { PyObject_ClearWeakRefs(self); });
    clear(self);
    // spec is still NULL if function() failed before setting it, and deleting NULL does nothing.
    delete f->spec;
    type->tp_free(self);
    Py_DECREF(type);  // never the last reference: functionType() keeps the type
}

// A bound method is a container: on 3.11 its allocation may run the collector.
PyObject* descrGet(PyObject* self, PyObject* obj, PyObject*) {
    // Access through the class passes no object and gives the function itself. Access through an
    // instance gives a bound method, which puts the instance in front of the arguments as c[0].
    if (obj == nullptr || obj == Py_None) return Py_NewRef(self);
    return intoPython([&] { return PyMethod_New(self, obj); });
}

PyObject* repr(PyObject* self) {
    PyObject* qualname = asFunction(self)->qualname;
    return intoPython([=] { return PyUnicode_FromFormat("<function %U at %p>", qualname, self); });
}

PyObject* getName(PyObject* self, void*) { return Py_NewRef(asFunction(self)->name); }
PyObject* getQualname(PyObject* self, void*) { return Py_NewRef(asFunction(self)->qualname); }

// The setters below are slots that return -1 with the error set; they set it through intoPython
// as fail() does.
int refuse(PyObject* type, const char* message) {
    intoPython([&] { PyErr_SetString(type, message); });
    return -1;
}

int setText(PyObject** slot, PyObject* value, const char* what) {
    // A NULL value means that the attribute is being deleted, which is refused like a value that
    // is not a string.
    if (!value || !PyUnicode_Check(value)) {
        intoPython([&] { PyErr_Format(PyExc_TypeError, "%s must be set to a string object", what); });
        return -1;
    }
    replaceSlot(*slot, Py_NewRef(value));
    return 0;
}
int setName(PyObject* self, PyObject* value, void*) {
    return setText(&asFunction(self)->name, value, "__name__");
}
int setQualname(PyObject* self, PyObject* value, void*) {
    return setText(&asFunction(self)->qualname, value, "__qualname__");
}

PyObject* getDefaults(PyObject* self, void*) {
    PyObject* d = asFunction(self)->defaults;
    return Py_NewRef(d ? d : Py_None);
}
int setDefaults(PyObject* self, PyObject* value, void*) {
    // None and deletion both end as NULL, which getDefaults shows as None. A call already running
    // keeps the tuple it started with.
    if (value == Py_None) value = nullptr;
    if (value && !PyTuple_Check(value)) return refuse(PyExc_TypeError, "__defaults__ must be set to a tuple object");
    replaceSlot(asFunction(self)->defaults, Py_XNewRef(value));
    return 0;
}

// Parameters here are never keyword-only, so there are no such defaults to show.
PyObject* getKwdefaults(PyObject*, void*) { Py_RETURN_NONE; }

PyObject* getAnnotations(PyObject* self, void*) {
    FunctionObject* f = asFunction(self);
    // Made on demand after None was assigned or the attribute deleted, and stored, so that what a
    // caller adds to the dict is kept.
    if (!f->annotations) f->annotations = intoPython([] { return PyDict_New(); });
    return Py_XNewRef(f->annotations);
}
int setAnnotations(PyObject* self, PyObject* value, void*) {
    if (value == Py_None) value = nullptr;
    if (value && !PyDict_Check(value)) return refuse(PyExc_TypeError, "__annotations__ must be set to a dict object");
    replaceSlot(asFunction(self)->annotations, Py_XNewRef(value));
    return 0;
}

// inspect.Signature of the parameters, with the current defaults and annotations.
PyObject* getSignature(PyObject* self, void*) {
    FunctionObject* f = asFunction(self);
    Ref signature;
    const bool returned = detail::completes([&] {
        Ref inspect = Ref::steal(intoPython([] { return PyImport_ImportModule("inspect"); }));
        Ref parameterClass = getAttr(inspect.get(), "Parameter");
        Ref signatureClass = getAttr(inspect.get(), "Signature");
        Ref empty = getAttr(parameterClass.get(), "empty");
        Ref kind = getAttr(parameterClass.get(), "POSITIONAL_OR_KEYWORD");
        Ref annotations = Ref::steal(getAnnotations(self, nullptr));
        const Spec& spec = *f->spec;
        const auto total = static_cast<Py_ssize_t>(spec.params.size());
        const Py_ssize_t defaultCount = f->defaults ? PyTuple_GET_SIZE(f->defaults) : 0;
        Ref params = Ref::steal(intoPython([] { return PyList_New(0); }));
        for (Py_ssize_t i = 0; i < total; ++i) {
            const std::string& name = spec.params[static_cast<std::size_t>(i)];
            Ref pname = str(name);
            // A lookup compares keys, with their own __eq__ (the dict may be any a caller set).
            PyObject* annotation = intoPython([&] { return PyDict_GetItemWithError(annotations.get(), pname.get()); });
            // NULL stands for a missing key as well as for a failed lookup; only the error
            // indicator tells them apart.
            if (!annotation && PyErr_Occurred()) throw Error{};
            // With three parameters and one default, d runs -2, -1, 0, so only the last parameter
            // takes a default, the one at index 0.
            Py_ssize_t d = i - (total - defaultCount);
            // inspect's own empty marker stands for "no default", because None can be a real one.
            PyObject* value = d >= 0 ? PyTuple_GET_ITEM(f->defaults, d) : empty.get();
            Ref param = call(parameterClass.get(), {pname.get(), kind.get()},
                             {{"default", value}, {"annotation", annotation ? annotation : empty.get()}});
            append(params.get(), param.get());
        }
        // No parameter can clash with this key, since return is a reserved word in Python.
        PyObject* returns = intoPython([&] { return PyDict_GetItemString(annotations.get(), "return"); });
        signature = call(signatureClass.get(), {params.get()}, {{"return_annotation", returns ? returns : empty.get()}});
    });
    return returned ? signature.release() : nullptr;
}

// Entries without a setter are read-only. inspect.signature finds __signature__ here and needs no
// Python code object.
PyGetSetDef getset[] = {
    {"__name__", getName, setName, nullptr, nullptr},
    {"__qualname__", getQualname, setQualname, nullptr, nullptr},
    {"__defaults__", getDefaults, setDefaults, nullptr, nullptr},
    {"__kwdefaults__", getKwdefaults, nullptr, nullptr, nullptr},
    {"__annotations__", getAnnotations, setAnnotations, nullptr, nullptr},
    {"__signature__", getSignature, nullptr, nullptr, nullptr},
    {"__dict__", PyObject_GenericGetDict, PyObject_GenericSetDict, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// A NULL T_OBJECT field reads as None. PyType_FromSpec recognises the three offset names and takes
// the type's vectorcall, dict and weak reference offsets from them.
PyMemberDef members[] = {
    {"__module__", T_OBJECT, offsetof(FunctionObject, module), 0, nullptr},
    {"__doc__", T_OBJECT, offsetof(FunctionObject, doc), 0, nullptr},
    {"__globals__", T_OBJECT, offsetof(FunctionObject, globals), READONLY, nullptr},
    {"__vectorcalloffset__", T_PYSSIZET, offsetof(FunctionObject, vectorcall), READONLY, nullptr},
    {"__dictoffset__", T_PYSSIZET, offsetof(FunctionObject, dict), READONLY, nullptr},
    {"__weaklistoffset__", T_PYSSIZET, offsetof(FunctionObject, weakrefs), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

// PyVectorcall_Call unpacks a tuple and dict call and forwards it to the object's vectorcall, so
// both ways of calling share one binder.
PyType_Slot slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(dealloc)},
    {Py_tp_traverse, reinterpret_cast<void*>(traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(clear)},
    {Py_tp_call, reinterpret_cast<void*>(PyVectorcall_Call)},
    {Py_tp_descr_get, reinterpret_cast<void*>(descrGet)},
    {Py_tp_repr, reinterpret_cast<void*>(repr)},
    {Py_tp_getset, getset},
    {Py_tp_members, members},
    {0, nullptr},
};

// The method descriptor flag lets the interpreter call a method with the instance as first
// argument without creating a bound method, which is correct only while descrGet binds in that
// same way. Python code cannot instantiate the type, as such an object would have no spec.
PyType_Spec typeSpec = {
    "function",
    sizeof(FunctionObject),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_HAVE_VECTORCALL |
        Py_TPFLAGS_METHOD_DESCRIPTOR | Py_TPFLAGS_IMMUTABLETYPE | Py_TPFLAGS_DISALLOW_INSTANTIATION,
    slots,
};

// One type for the life of the process (one interpreter per process).
PyTypeObject* functionType() {
    // This reference is never dropped, which dealloc relies on when it gives up its own.
    static PyObject* type = nullptr;
    if (!type) type = check(intoPython([] { return PyType_FromSpec(&typeSpec); }));
    return reinterpret_cast<PyTypeObject*>(type);
}

}  // namespace

PyObject* Call::globals() const { return asFunction(function_)->globals; }

// Looked up each time the body asks, so a name rebound in the module is seen by later calls.
Ref Call::global(const char* name) const { return lookupGlobal(globals(), name); }

Ref Call::global(const char* name, const char* attribute) const {
    Ref value = lookupGlobal(globals(), name);
    return getAttr(value.get(), attribute);
}

// Returns a borrowed reference that is good for the duration of the call. Asking for an undeclared
// name is a mistake in the body, not in the caller's arguments, hence SystemError.
PyObject* Call::arg(const char* name) const {
    const Spec& spec = *asFunction(function_)->spec;
    for (std::size_t i = 0; i < spec.params.size() && i < count_; ++i) {
        if (spec.params[i] == name) return args_[i];
    }
    failFormat(PyExc_SystemError, "%s() has no parameter '%s'", spec.name.c_str(), name);
}

Ref Call::importFrom(const char* module, const char* name, int level) const {
    return importName(globals(), module, name, level);
}

std::vector<Ref> Call::importFrom(const char* module, std::initializer_list<const char*> names,
                                  int level) const {
    return importNames(globals(), module, names, level);
}

// A dictionary lookup compares keys with their own __eq__: a module's dictionary may hold any.
Ref lookupGlobal(PyObject* globals, const char* name) {
    // PyDict_GetItemString suppresses lookup errors, so a failed lookup is treated like a missing
    // name and builtins are tried next.
    PyObject* value = intoPython([&] { return PyDict_GetItemString(globals, name); });
    if (!value) {
        PyObject* builtins = PyEval_GetBuiltins();
        value = builtins ? intoPython([&] { return PyDict_GetItemString(builtins, name); }) : nullptr;
    }
    if (!value) failFormat(PyExc_NameError, "name '%s' is not defined", name);
    // The dictionary only lends its value; a reference of our own keeps it alive if the name is
    // rebound meanwhile.
    return Ref::borrow(value);
}

Ref function(PyObject* globals, const Signature& signature, Body body,
             std::initializer_list<PyObject*> defaults, const char* qualname) {
    PyTypeObject* type = functionType();
    // The allocation returns zeroed memory already tracked by the collector, which may visit the
    // object during the allocations below. Each field must therefore be NULL or valid at every
    // moment. If a step throws, obj releases the half-filled function through dealloc.
    Ref obj = Ref::steal(intoPython([&] { return PyType_GenericAlloc(type, 0); }));
    FunctionObject* f = asFunction(obj.get());
    f->vectorcall = vectorcall;
    f->spec = new Spec{signature.name, {}, {}, signature.returnCheck, std::move(body)};
    Ref annotations = Ref::steal(intoPython([] { return PyDict_New(); }));
    for (const Param& p : signature.params) {
        f->spec->params.emplace_back(p.name);
        f->spec->checks.push_back(p.check);
        // A parameter without annotation gets no entry in the dict, but still has its place in
        // params and checks.
        if (p.annotation) setItem(annotations.get(), str(p.name).get(), str(p.annotation).get());
    }
    if (signature.returns) setItem(annotations.get(), str("return").get(), str(signature.returns).get());
    f->annotations = annotations.release();
    f->name = str(signature.name).release();
    f->qualname = str(qualname ? qualname : signature.name).release();
    f->globals = Py_NewRef(globals);
    PyObject* moduleName = intoPython([&] { return PyDict_GetItemString(globals, "__name__"); });
    // A globals dictionary without __name__ gives a __module__ of None.
    f->module = Py_NewRef(moduleName ? moduleName : Py_None);
    f->doc = signature.doc ? str(signature.doc).release() : Py_NewRef(Py_None);
    // No defaults leaves the field NULL, which bind counts as zero.
    if (defaults.size() != 0) f->defaults = tuple(defaults).release();
    // Two defaults for one parameter end here; the function built so far is released with obj.
    if (defaults.size() > signature.params.size()) fail(PyExc_SystemError, "more defaults than parameters");
    return obj;
}

// Comparing the exact type is enough, because the type lacks the base type flag and so cannot be
// subclassed.
bool isFunction(PyObject* obj) { return Py_TYPE(obj) == functionType(); }

// The result is borrowed from the function, and NULL for other objects or before the class is
// known.
PyObject* definingClass(PyObject* function) {
    return isFunction(function) ? asFunction(function)->owner : nullptr;
}

void setDefiningClass(PyObject* function, PyObject* cls) {
    if (!isFunction(function)) fail(PyExc_SystemError, "not a native function");
    // The owner reference closes a cycle from function to class, to the class's dict and back;
    // traverse reports it so that the collector can free both.
    replaceSlot(asFunction(function)->owner, Py_NewRef(cls));
}

Ref superAttribute(const Call& c, const char* name) {
    PyObject* owner = definingClass(c.function());
    if (!owner) fail(PyExc_RuntimeError, "super(): __class__ cell not found");
    if (c.size() == 0) fail(PyExc_RuntimeError, "super(): no arguments");
    // Starts from the defining class, not the type of c[0]: in an instance of a subclass, starting
    // from its own type would find this same method again and recurse without end.
    Ref proxy = call(reinterpret_cast<PyObject*>(&PySuper_Type), {owner, c[0]});
    // The attribute comes back already bound to c[0], so callSuper's args leave out self.
    return getAttr(proxy.get(), name);
}

Ref callSuper(const Call& c, const char* name, std::initializer_list<PyObject*> args,
              std::initializer_list<std::pair<const char*, PyObject*>> kwargs) {
    Ref method = superAttribute(c, name);
    return call(method.get(), args, kwargs);
}

}  // namespace pyrt
