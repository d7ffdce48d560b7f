#pragma once
// Generic bodies: the shapes that many functions of the modules share, made from data.
//
//   cls.method({"__str__", {{"self"}}, "str"}, pyrt::bodies::notImplemented())
//   cls.method({"__init__", {{"self"}, {"xdim", "float", Check::Float}, {"ruler", "Optional[IRuler]"}}},
//              pyrt::bodies::store({"ruler", "xdim"}), {zero, Py_None})

#include <initializer_list>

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

}  // namespace pyrt::bodies
