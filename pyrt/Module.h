#pragma once
// Multi-phase module initialisation and imports.
//
// A module source ends with PYRT_MODULE(Name, exec), where exec(pyrt::Module&) runs the module's
// statements in order. The interpreter creates the module object and puts it into sys.modules
// before exec runs, so modules that import each other (at module level) load as Python modules
// do. Imports are made the way the statements `import x` and `from .x import a, b` make them.

#include <initializer_list>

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
    // `def name(...)` at module level.
    void def(const Signature& signature, Body body, std::initializer_list<PyObject*> defaults = {});

private:
    PyObject* module_;
    PyObject* globals_;
};

// `from <level dots><module> import name`, made now on behalf of code in the module whose
// dictionary is globals (a call-time import inside a function body). An empty module name
// with level 1 is `from . import name`.
Ref importName(PyObject* globals, const char* module, const char* name, int level = 1);

// Runs exec over the module; the Py_mod_exec slot. Returns -1 with the exception set on failure.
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
