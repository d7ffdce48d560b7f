#pragma once
// Native functions that pass for Python functions.
//
// A function is declared by a Signature (its parameters with their annotation texts and the tests
// made when a call binds them) and a C++ body. The function object:
//   - takes every parameter by position or by keyword, fills defaults, and raises TypeError for a
//     wrong count, an unknown or repeated keyword, or a failed test, with the package's texts (those
//     fixed for the Json modules, which follow the interpreter's for compiled functions):
//       "f() takes exactly 2 positional arguments (1 given)"   ("exactly", "at least", "at most")
//       "f() got an unexpected keyword argument 'x'"
//       "f() got multiple values for keyword argument 'x'"
//       "Argument 'x' has incorrect type (expected str, got int)"
//       "Argument 'x' has incorrect type (expected exactly str, got Sub)"   (a str subclass)
//     (a method's count includes self, as it does for a function defined in a class body);
//   - binds as a method through the descriptor protocol, so it works as an instance method, and
//     inside staticmethod() and classmethod();
//   - carries __name__, __qualname__, __module__, __doc__, __defaults__, __kwdefaults__, string
//     __annotations__, a __dict__ (abc.abstractmethod marks it there) and __signature__, which
//     inspect.signature (and so dataclasses and typing) reads;
//   - looks module-level names up when the body asks for them (Call::global), so a name that a
//     caller rebinds in the module is seen by the next call;
//   - knows the class whose body defined it (set by ClassBuilder), so a body can call
//     super(DefiningClass, self).name(...) through callSuper, as a method's super() does.
//
// A body is any callable Ref(const Call&): a plain function, or a lambda with bound data (the
// generic bodies of Bodies.h are such lambdas).

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "pyrt/Ref.h"

namespace pyrt {

// The test made on an argument when a call binds it, by its annotation.
enum class Check {
    Any,            // not tested (protocols, classes, enumerations, no annotation)
    Str,            // exactly a str (no subclass)
    Text,           // a str or a subclass of it (an enum.StrEnum member, numpy.str_)
    Int,            // exactly an int (no bool, no subclass)
    List,           // exactly a list
    OptionalStr,    // None or exactly a str
    OptionalText,   // None or a str or a subclass of it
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
    // The attribute of a module-level name, both looked up now: global("ScaleEnum", "INCH").
    Ref global(const char* name, const char* attribute) const;
    // The bound argument of the parameter of that name; SystemError when there is none.
    PyObject* arg(const char* name) const;
    // `from <level dots><module> import name` made now, as an import inside the body.
    Ref importFrom(const char* module, const char* name, int level = 1) const;
    // `from <level dots><module> import n1, n2, ...` made now: one import statement, the names
    // in the order given (ImportError for the first missing one).
    std::vector<Ref> importFrom(const char* module, std::initializer_list<const char*> names,
                                int level = 1) const;

private:
    PyObject* function_;
    PyObject* const* args_;
    std::size_t count_;
};

// A function body: returns the result (a new reference) or throws (Error, or a C++ exception that
// the trampoline translates, see Exceptions.h).
using Body = std::function<Ref(const Call&)>;
// A body that is a plain function (usable as a template argument).
using BodyFunction = Ref (*)(const Call&);

// Makes a function of the module whose dictionary is globals. defaults are the values of the
// last parameters, read now (an enumeration member given here is the one kept in __defaults__).
Ref function(PyObject* globals, const Signature& signature, Body body,
             std::initializer_list<PyObject*> defaults = {}, const char* qualname = nullptr);

// Whether obj is a function made by function().
bool isFunction(PyObject* obj);

// Looks a name up the way a function body does: module dictionary, then builtins.
Ref lookupGlobal(PyObject* globals, const char* name);

// The class in whose body a function was defined (set when ClassBuilder makes the class), or
// NULL for a module-level function. Borrowed.
PyObject* definingClass(PyObject* function);
void setDefiningClass(PyObject* function, PyObject* cls);

// super(DefiningClass, c[0]).name, DefiningClass being the class that defined the running function.
Ref superAttribute(const Call& c, const char* name);
// super(DefiningClass, c[0]).name(*args, **kwargs), DefiningClass being the class that defined
// the running function: what `super().name(...)` does in a method (c[0] is self, or cls in a
// class method). RuntimeError outside a class body, as super() gives without __class__.
Ref callSuper(const Call& c, const char* name, std::initializer_list<PyObject*> args = {},
              std::initializer_list<std::pair<const char*, PyObject*>> kwargs = {});

}  // namespace pyrt
