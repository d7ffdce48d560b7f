/*
 * Turns a module's statements into operations on its dictionary. runExec checks the interpreter,
 * wraps the module object in a Module and hands it to exec, whose calls then bind imports,
 * functions and classes through add. From-imports take two steps: importModule runs the import
 * machinery, then fromModule takes each name from the result. Failures travel as thrown exceptions
 * until runExec turns them into -1 for the interpreter. The interpreter id is the one piece of
 * state that outlasts a call.
 */
#include "pyrt/Module.h"

#include <cstdint>
#include <string>

namespace pyrt {
namespace {

// What IMPORT_FROM does: the attribute, else the submodule already in sys.modules, else
// ImportError with the interpreter's text.
Ref fromModule(PyObject* module, const char* name) {
    // This can run a module-level __getattr__. An AttributeError leads to the fallback below;
    // another exception is passed on as it is.
    PyObject* value = intoPython([&] { return PyObject_GetAttrString(module, name); });
    if (value) return Ref::steal(value);
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw Error{};
    clearError();

    Ref moduleName = Ref::maybe(intoPython([&] { return PyObject_GetAttrString(module, "__name__"); }));
    if (!moduleName) clearError();
    if (moduleName && PyUnicode_Check(moduleName.get())) {
        // In a circular import a submodule is in sys.modules before its parent package has it as
        // an attribute. For module "pkg" and name "x" the key is "pkg.x".
        Ref full = strFormat("%U.%s", moduleName.get(), name);
        // A module being imported is waited for (its spec is read, the import lock taken).
        PyObject* loaded = intoPython([&] { return PyImport_GetModule(full.get()); });
        if (loaded) return Ref::steal(loaded);
        // PyImport_GetModule returns null without an exception when the key is simply absent, so a
        // null alone is no failure.
        if (PyErr_Occurred()) throw Error{};
    }
    Ref shown = moduleName ? moduleName : str("<unknown module name>");
    // A module without __file__ makes this call fail. That error is dropped, as the location just
    // serves the message.
    Ref file = Ref::maybe(
        PyModule_Check(module) ? intoPython([&] { return PyModule_GetFilenameObject(module); }) : nullptr);
    if (!file) {
        clearError();
        file = str("unknown location");
    }
    // The import system sets _initializing on the spec while the module's code is still running,
    // which points to an import cycle.
    Ref spec = Ref::maybe(intoPython([&] { return PyObject_GetAttrString(module, "__spec__"); }));
    bool initializing = false;
    if (spec && spec.get() != Py_None) {
        Ref flag = Ref::maybe(intoPython([&] { return PyObject_GetAttrString(spec.get(), "_initializing"); }));
        initializing = flag && intoPython([&] { return PyObject_IsTrue(flag.get()); }) > 0;
    }
    // Any of the three lookups above may have left an error. It must go before the message is
    // formatted, since that calls Python code.
    clearError();
    // %R and %S call the objects' __repr__ and __str__.
    Ref message = initializing ? strFormat("cannot import name '%s' from partially initialized module %R "
                                           "(most likely due to a circular import) (%S)",
                                           name, shown.get(), file.get())
                               : strFormat("cannot import name '%s' from %R (%S)", name, shown.get(), file.get());
    intoPython([&] { PyErr_SetImportError(message.get(), moduleName ? moduleName.get() : nullptr, file.get()); });
    throw Error{};
}

Ref importModule(PyObject* globals, const char* module, std::initializer_list<const char*> names,
                 int level) {
    Ref fromlist = Ref::steal(intoPython([&] { return PyTuple_New(static_cast<Py_ssize_t>(names.size())); }));
    Py_ssize_t i = 0;
    // PyTuple_SET_ITEM takes over the reference, hence release(). If str throws midway, the
    // unfilled slots are null, which the tuple's deallocation accepts.
    for (const char* n : names) PyTuple_SET_ITEM(fromlist.get(), i++, str(n).release());
    Ref moduleName = str(module);
    // A non-empty fromlist makes the import return the last module of a dotted path: "a.b" gives
    // a.b, not a. For a package it also imports listed submodules that are not attributes yet.
    // Relative levels are resolved from the package recorded in globals.
    return Ref::steal(intoPython([&] {
        return PyImport_ImportModuleLevelObject(moduleName.get(), globals, nullptr, fromlist.get(), level);
    }));
}

}  // namespace

// Both pointers are borrowed, so the module object must outlive this wrapper.
Module::Module(PyObject* module)
    : module_(module), globals_(check(intoPython([module] { return PyModule_GetDict(module); }))) {}

Ref Module::import(const char* name) {
    // Without a fromlist the import returns the top-level package, so importing "a.b.c" loads all
    // three and binds a. With no dot, find gives npos and substr keeps the whole name.
    Ref top = Ref::steal(intoPython([&] { return PyImport_ImportModuleLevel(name, globals_, nullptr, nullptr, 0); }));
    std::string bound(name);
    bound = bound.substr(0, bound.find('.'));
    add(bound.c_str(), top.get());
    return top;
}

void Module::importFrom(const char* module, std::initializer_list<const char*> names, int level) {
    Ref from = importModule(globals_, module, names, level);
    // Names are bound one at a time, so when the third is missing the first two stay bound.
    for (const char* n : names) add(n, fromModule(from.get(), n).get());
}

// Rebinding a name releases the value it had.
void Module::add(const char* name, PyObject* value) {
    // The dictionary takes its own reference, so callers may pass a temporary's pointer.
    check(intoPython([&] { return PyDict_SetItemString(globals_, name, value); }));
}

void Module::def(const Signature& signature, Body body, std::initializer_list<PyObject*> defaults) {
    add(signature.name, function(globals_, signature, body, defaults).get());
}

// The name is bound after the build has succeeded; a build that throws leaves any earlier binding
// in place.
Ref Module::define(ClassBuilder& builder) {
    Ref cls = builder.build();
    add(builder.name(), cls);
    return cls;
}

Ref Module::enumeration(const char* name, std::initializer_list<Member> members, const char* doc,
                        const char* base) {
    // The base is given by name, so the module must have bound it, for example by importing Enum,
    // before this runs.
    return define(cls(name).bases({base}).doc(doc).members(members));
}

Ref Module::protocol(const char* name, std::initializer_list<const char*> bases,
                     std::initializer_list<Field> fields, const char* doc) {
    // The bases go on as given; Protocol has to be among them, as nothing here adds it.
    return define(cls(name).bases(bases).doc(doc).fields(fields));
}

// Returns the value without binding it in globals, unlike Module::importFrom.
Ref importName(PyObject* globals, const char* module, const char* name, int level) {
    Ref from = importModule(globals, module, {name}, level);
    return fromModule(from.get(), name);
}

std::vector<Ref> importNames(PyObject* globals, const char* module,
                             std::initializer_list<const char*> names, int level) {
    Ref from = importModule(globals, module, names, level);
    std::vector<Ref> values;
    values.reserve(names.size());
    for (const char* n : names) values.push_back(fromModule(from.get(), n));
    return values;
}

namespace {

// The interpreter that loaded this module first. pyrt is linked into each module on its own, so
// this is per module; the function type and the translation table are per module too, and
// cannot be shared with a second interpreter.
std::int64_t owningInterpreter = -1;

// The first load records its interpreter's id, before exec runs, so the record stays even if exec
// fails. If interpreter 0 loads first, a later load in 0 passes and one in 1 raises ImportError.
void requireOwningInterpreter(PyObject* module) {
    std::int64_t id = intoPython([] { return PyInterpreterState_GetID(PyInterpreterState_Get()); });
    if (id < 0) throw Error{};
    if (owningInterpreter < 0) owningInterpreter = id;
    if (owningInterpreter == id) return;
    Ref name = Ref::steal(intoPython([&] { return PyModule_GetNameObject(module); }));
    Ref message = strFormat("%U cannot be loaded in a second interpreter: the Quorvi modules run in one "
                            "interpreter per process, and it is loaded in interpreter %lld",
                            name.get(), static_cast<long long>(owningInterpreter));
    intoPython([&] { PyErr_SetImportError(message.get(), name.get(), nullptr); });
    throw Error{};
}

}  // namespace

// The interpreter check comes first, so a refused load runs none of the module's statements. C++
// exceptions must not unwind into the interpreter's C code, so completes ends them here.
int runExec(PyObject* module, void (*exec)(Module&)) {
    const bool returned = detail::completes([&] {
        requireOwningInterpreter(module);
        Module m(module);
        exec(m);
    });
    return returned ? 0 : -1;
}

}  // namespace pyrt
