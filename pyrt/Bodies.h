#pragma once
// Generic bodies: the shapes that many functions of the modules share, made from data.
//
//   cls.method({"__str__", {{"self"}}, "str"}, pyrt::bodies::notImplemented())
//   cls.method({"__init__", {{"self"}, {"xdim", "float", Check::Float}, {"ruler", "Optional[IRuler]"}}},
//              pyrt::bodies::store({"ruler", "xdim"}), {zero, Py_None})
//   cls.method({"__init__", {{"self"}, {"mem_block", "RfidMemBlockEnum"}}},
//              pyrt::bodies::setAttrs({{"memory", bodies::arg("mem_block")},
//                                      {"password_type", bodies::global("RfidPasswordTypeEnum", "NONE")},
//                                      {"offset_from_start", bodies::constant(pyrt::integer(0))}}))

#include <functional>
#include <initializer_list>
#include <utility>

#include "pyrt/Function.h"

namespace pyrt::bodies {

// Does nothing and returns None (a protocol's method stub).
Body none();
// Raises NotImplementedError(message).
Body notImplemented(const char* message = "Subclasses should implement this method");
// self.<name> = <argument of that name>, for each name in the order given; returns None.
Body store(std::initializer_list<const char*> names);
// super().<method>(<arguments of those names>, positionally); returns None (a constructor that
// hands its arguments to the base's).
Body superCall(const char* method, std::initializer_list<const char*> names);
// Returns c[0].<name> (c[0] being self, or cls in a class method), after calling c[0].<first>()
// when first is given: a getter, or a class-attribute getter that runs cls.initialize() first.
Body attribute(const char* name, const char* first = nullptr);
// c[0].<name> = c[1]; returns None: a setter of an instance or class attribute.
Body assign(const char* name);

// Where one assignment of setAttrs takes its value from, at each call.
using Source = std::function<Ref(const Call&)>;
// The argument of that name.
Source arg(const char* name);
// One object made when the function is made; for immutable values only (None, 0, 0.0, "", False).
Source constant(Ref value);
// <name>.<attribute> of a module-level name, both looked up when the call runs (an enumeration
// member assigned in a constructor body).
Source global(const char* name, const char* attribute);
// self.<name> = <source> for each pair, in the order given; returns None. A constructor's body
// written as its table of attributes.
Body setAttrs(std::initializer_list<std::pair<const char*, Source>> steps);
// Runs the bodies in order and returns None: superCall("__init__", {}) then setAttrs(...).
Body chain(std::initializer_list<Body> steps);

}  // namespace pyrt::bodies
