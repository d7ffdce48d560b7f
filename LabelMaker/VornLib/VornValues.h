#pragma once
// Python values to the C++ types of the Vorn writers, shared by the VornLib modules.
//
// A number is an int (or an object with __index__) or an enumeration member, which gives its
// value; a 32-bit field refuses an int outside its range with OverflowError naming the field.
// A real number narrowed to float refuses NaN, infinities and values beyond the float range
// with ValueError naming the field: the cast is undefined there.
// Failures raise the Python exception and throw pyrt::Error.

#include "pyrt/Class.h"
#include "pyrt/Ref.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace quorvi::vorn {

// An enumeration member's value, or the object itself.
inline pyrt::Ref memberValue(PyObject* value) {
    pyrt::Ref enumBase = pyrt::attribute("enum", "Enum");
    if (pyrt::check(pyrt::intoPython([&] { return PyObject_IsInstance(value, enumBase.get()); }))) return pyrt::getAttr(value, "value");
    return pyrt::Ref::borrow(value);
}

inline long number(PyObject* value, const char* field) {
    pyrt::Ref member = memberValue(value);
    pyrt::Ref index = pyrt::Ref::steal(pyrt::intoPython([&] { return PyNumber_Index(member.get()); }));
    int overflow = 0;
    long result = pyrt::intoPython([&] { return PyLong_AsLongAndOverflow(index.get(), &overflow); });
    if (result == -1 && PyErr_Occurred()) throw pyrt::Error{};
    if (overflow != 0) pyrt::failFormat(PyExc_OverflowError, "[%s] does not fit in a 64-bit field", field);
    return result;
}

inline std::int32_t int32(PyObject* value, const char* field) {
    const long result = number(value, field);
    if (result < INT32_MIN || result > INT32_MAX) {
        pyrt::failFormat(PyExc_OverflowError, "[%s] does not fit in a 32-bit field", field);
    }
    return static_cast<std::int32_t>(result);
}

inline std::string text(PyObject* value, const char* field) {
    if (!PyUnicode_Check(value)) {
        pyrt::failFormat(PyExc_TypeError, "[%s] must be str, not %.200s", field, Py_TYPE(value)->tp_name);
    }
    return pyrt::utf8(value);
}

inline std::optional<std::string> optionalText(PyObject* value, const char* field) {
    if (value == Py_None) return std::nullopt;
    return text(value, field);
}

inline float real(PyObject* value, const char* field) {
    const double result = pyrt::intoPython([&] { return PyFloat_AsDouble(value); });
    if (result == -1.0 && PyErr_Occurred()) {
        if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw pyrt::Error{};
        pyrt::clearError();
    } else if (std::isfinite(result) && std::fabs(result) <= std::numeric_limits<float>::max()) {
        return static_cast<float>(result);
    }
    pyrt::failFormat(PyExc_ValueError, "[%s] must be a finite number within the float range", field);
}

}  // namespace quorvi::vorn
