#pragma once
// Multi-phase module initialisation and imports.
//
// A module source ends with PYRT_MODULE(Name, exec), where exec(pyrt::Module&) runs the module's
// statements in order. The interpreter creates the module object and puts it into sys.modules
// before exec runs, so modules that import each other (at module level) load as Python modules
// do. Imports are made the way the statements `import x` and `from .x import a, b` make them.

#include <initializer_list>
#include <vector>

#include "pyrt/Class.h"
#include "pyrt/Function.h"
#include "pyrt/Ref.h"

namespace pyrt {

// The module being executed.
class Module {
public:
    explicit Module(PyObject* module);

    PyObject* get() const { return module_; }
    // The module dictionary: the globals of its functions.
    PyObject* globals() const { return globals_; }

    // `import name`: imports and binds the module under its name (a dotted name binds the
    // top-level package, as the statement does). Returns the bound object.
    Ref import(const char* name);
    // `from <level dots><module> import n1, n2, ...`: binds each name in the order given.
    void importFrom(const char* module, std::initializer_list<const char*> names, int level = 1);
    // `name = value`
    void add(const char* name, PyObject* value);
    void add(const char* name, const Ref& value) { add(name, value.get()); }
    // A module-level name (or builtin) as it is bound now; NameError when it is not.
    Ref get(const char* name) const { return lookupGlobal(globals_, name); }
    // `def name(...)` at module level.
    void def(const Signature& signature, Body body, std::initializer_list<PyObject*> defaults = {});

    // A class statement: makes the class and binds it under its name. Returns the class.
    Ref define(ClassBuilder& builder);
    Ref define(ClassBuilder&& builder) { return define(builder); }
    // A class builder of this module (bases and names are looked up in this module).
    ClassBuilder cls(const char* name) const { return ClassBuilder(globals_, name); }
    // `class Name(Enum): MEMBER = value ...` with a docstring; base is a module-level name.
    Ref enumeration(const char* name, std::initializer_list<Member> members, const char* doc = nullptr,
                    const char* base = "Enum");
    // `class Name(Base, ..., Protocol): member: "annotation" ...` with a docstring; bases are
    // module-level names. For a protocol with methods, use cls(name).bases(...) and define().
    Ref protocol(const char* name, std::initializer_list<const char*> bases,
                 std::initializer_list<Field> fields, const char* doc = nullptr);

private:
    PyObject* module_;
    PyObject* globals_;
};

// `from <level dots><module> import name`, made now on behalf of code in the module whose
// dictionary is globals (a call-time import inside a function body). An empty module name
// with level 1 is `from . import name`.
Ref importName(PyObject* globals, const char* module, const char* name, int level = 1);
// `from <level dots><module> import n1, n2, ...` made now, as one statement: the module is
// imported once, then each name is taken in the order given.
std::vector<Ref> importNames(PyObject* globals, const char* module,
                             std::initializer_list<const char*> names, int level = 1);

// Runs exec over the module; the Py_mod_exec slot. Returns -1 with the exception set on failure.
// The modules run in one interpreter per process: exec in any other interpreter than the one
// that loaded the module first raises ImportError.
int runExec(PyObject* module, void (*exec)(Module&));

}  // namespace pyrt

// Defines PyInit_<Name> for a module whose statements are the function exec(pyrt::Module&).
#define PYRT_MODULE(Name, exec)                                                                 \
    static int pyrt_exec_##Name(PyObject* m) { return ::pyrt::runExec(m, exec); }               \
    static PyModuleDef_Slot pyrt_slots_##Name[] = {                                             \
        {Py_mod_exec, reinterpret_cast<void*>(pyrt_exec_##Name)}, {0, nullptr}};                \
    static PyModuleDef pyrt_def_##Name = {PyModuleDef_HEAD_INIT, #Name, nullptr, 0, nullptr,   \
                                          pyrt_slots_##Name, nullptr, nullptr, nullptr};        \
    PyMODINIT_FUNC PyInit_##Name(void) { return PyModuleDef_Init(&pyrt_def_##Name); }
