#pragma once
// Native functions that pass for Python functions.
//
// A function is declared by a Signature (its parameters with their annotation texts and the tests
// made when a call binds them) and a C++ body. The function object:
//   - takes every parameter by position or by keyword, fills defaults, and raises TypeError with
//     the interpreter's texts for a wrong count, an unknown or repeated keyword, or a failed test:
//       "f() takes exactly 2 positional arguments (1 given)"   ("exactly", "at least", "at most")
//       "f() got an unexpected keyword argument 'x'"
//       "f() got multiple values for keyword argument 'x'"
//       "Argument 'x' has incorrect type (expected str, got int)"
//     (a method's count includes self, as it does for a function defined in a class body);
//   - binds as a method through the descriptor protocol, so it works as an instance method, and
//     inside staticmethod() and classmethod();
//   - carries __name__, __qualname__, __module__, __doc__, __defaults__, __kwdefaults__, string
//     __annotations__, a __dict__ (abc.abstractmethod marks it there) and __signature__, which
//     inspect.signature (and so dataclasses and typing) reads;
//   - looks module-level names up when the body asks for them (Call::global), so a name that a
//     caller rebinds in the module is seen by the next call.

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "pyrt/Ref.h"

namespace pyrt {

// The test made on an argument when a call binds it, by its annotation.
enum class Check {
    Any,            // not tested (protocols, classes, enumerations, no annotation)
    Str,            // exactly a str (no subclass)
    Int,            // exactly an int (no bool, no subclass)
    List,           // exactly a list
    OptionalStr,    // None or exactly a str
    OptionalInt,    // None or exactly an int
    OptionalList,   // None or exactly a list
    OptionalFloat,  // None or exactly a float
    Float,          // converted as a real number (__float__ or __index__) and passed as a float
};

struct Param {
    const char* name;
    const char* annotation = nullptr;  // source text of the annotation, kept as a string
    Check check = Check::Any;
};

struct Signature {
    const char* name;
    std::vector<Param> params;  // a method's self included
    const char* returns = nullptr;  // source text of the return annotation
    Check returnCheck = Check::Any;  // Check::Int: the result must be exactly an int
    const char* doc = nullptr;
};

// The bound arguments of one call, in parameter order, with every default filled in.
class Call {
public:
    Call(PyObject* function, PyObject* const* args, std::size_t count)
        : function_(function), args_(args), count_(count) {}

    PyObject* operator[](std::size_t i) const { return args_[i]; }
    std::size_t size() const { return count_; }
    PyObject* function() const { return function_; }
    // The function's module dictionary.
    PyObject* globals() const;
    // A module-level name (or a builtin), looked up now: what a name in a function body does.
    // NameError when it is neither.
    Ref global(const char* name) const;

private:
    PyObject* function_;
    PyObject* const* args_;
    std::size_t count_;
};

// A function body: returns the result (a new reference) or throws Error.
using Body = Ref (*)(const Call&);

// Makes a function of the module whose dictionary is globals. defaults are the values of the
// last parameters, read now (an enumeration member given here is the one kept in __defaults__).
Ref function(PyObject* globals, const Signature& signature, Body body,
             std::initializer_list<PyObject*> defaults = {}, const char* qualname = nullptr);

// Whether obj is a function made by function().
bool isFunction(PyObject* obj);

// Looks a name up the way a function body does: module dictionary, then builtins.
Ref lookupGlobal(PyObject* globals, const char* name);

}  // namespace pyrt
