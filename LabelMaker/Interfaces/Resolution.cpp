/*
 * Gives a resolution class its constructor and two setters. The constructor stores nothing itself:
 * it calls a setter by name on the instance, so a subclass's override takes part. Both setters are
 * one closure, differing in attribute names and operator.
 */
#include "LabelMaker/Interfaces/Resolution.h"

using pyrt::Call;
using pyrt::Check;
using pyrt::Ref;

namespace quorvi {
namespace {

Ref init(const Call& c) {
    PyObject* self = c[0];
    PyObject* dots = c.arg("dots_per_unit");
    PyObject* unit = c.arg("unit");
    if (pyrt::equal(unit, c.global("ScaleEnum", "INCH").get())) {
        pyrt::callMethod(self, "set_dots_per_inch", {dots});
    } else if (pyrt::equal(unit, c.global("ScaleEnum", "MM").get())) {
        pyrt::callMethod(self, "set_dots_per_mm", {dots});
    } else {
        pyrt::fail(PyExc_ValueError, "Invalid unit for resolution");
    }
    return pyrt::none();
}

// self.<given> = value; self.<derived> = value <op> factor
pyrt::Body setter(const char* given, const char* derived, binaryfunc op, Factor factor) {
    // Captures by value, because the closure runs long after setter() has returned.
    return [=](const Call& c) {
        // Stored before the factor is read: if a later step raises, the derived attribute keeps
        // its old value.
        pyrt::setAttr(c[0], given, c[1]);
        Ref f = factor(c);
        // With a factor of 25.4, 254 per inch divides to 10 per mm, and 10 per mm multiplies back
        // to 254.
        Ref value = Ref::steal(pyrt::intoPython([&] { return op(c[1], f.get()); }));
        pyrt::setAttr(c[0], derived, value.get());
        return pyrt::none();
    };
}

}  // namespace

void addResolutionMethods(pyrt::ClassBuilder& cls, Factor factor, const char* initDoc) {
    cls.method({"__init__",
                {{"self"}, {"dots_per_unit", "float", Check::Float}, {"unit", "ScaleEnum"}},
                nullptr, Check::Any, initDoc},
               init)
        .method({"set_dots_per_inch", {{"self"}, {"dots_per_inch", "float", Check::Float}}},
                setter("dots_per_inch", "dots_per_mm", PyNumber_TrueDivide, factor))
        .method({"set_dots_per_mm", {{"self"}, {"dots_per_mm", "float", Check::Float}}},
                setter("dots_per_mm", "dots_per_inch", PyNumber_Multiply, factor));
}

}  // namespace quorvi
