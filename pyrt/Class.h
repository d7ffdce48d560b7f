#pragma once
// Classes made through Python's own machinery.
//
// ClassBuilder records a class body (docstring, annotations, attributes, methods) in declaration
// order and makes the class with types.new_class, so the metaclass comes from the bases as in a
// class statement: a base of enum.Enum gives a real enumeration, typing.Protocol a real protocol,
// abc.ABC an abstract base. Annotations are kept as their source text in __annotations__, in
// declaration order, which is what dataclasses.dataclass reads its fields from. Every function of
// the body knows the class once it is made, so its body can call super() (callSuper).

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "pyrt/Doc.h"
#include "pyrt/Function.h"
#include "pyrt/Ref.h"

namespace pyrt {

// An enumeration member: `NAME = value`.
struct Member {
    const char* name;
    long long value;
};

// A member declared by annotation only: `name: annotation`.
struct Field {
    const char* name;
    const char* annotation;
};

class ClassBuilder {
public:
    // A class of the module whose dictionary is globals. qualname defaults to name.
    ClassBuilder(PyObject* globals, const char* name, const char* qualname = nullptr);

    // `class Name(base, ...)`; no base means object.
    ClassBuilder& base(PyObject* cls);
    // Bases named by module-level names, looked up now (as a class statement does).
    ClassBuilder& bases(std::initializer_list<const char*> names);
    // `class Name(..., keyword=value)`, e.g. metaclass=...
    ClassBuilder& keyword(const char* name, PyObject* value);
    // The class docstring; NULL leaves it out.
    ClassBuilder& doc(const char* text);
    ClassBuilder& doc(const Doc& text) { return doc(text.c_str()); }
    // `name: annotation` (no value).
    ClassBuilder& annotation(const char* name, const char* text);
    // `name: annotation` for each field, in order (protocol members).
    ClassBuilder& fields(std::initializer_list<Field> fields);
    // `NAME = value` for each member, in order (enumeration members).
    ClassBuilder& members(std::initializer_list<Member> members);
    // `name = value`
    ClassBuilder& attr(const char* name, PyObject* value);
    // `name: annotation = value`
    ClassBuilder& attr(const char* name, const char* annotation, PyObject* value);
    // `def name(self, ...)`, with the defaults read now.
    ClassBuilder& method(const Signature& signature, Body body,
                         std::initializer_list<PyObject*> defaults = {});
    // `@staticmethod`, `@classmethod` and `@abstractmethod` (of abc) over a method.
    ClassBuilder& staticMethod(const Signature& signature, Body body,
                               std::initializer_list<PyObject*> defaults = {});
    ClassBuilder& classMethod(const Signature& signature, Body body,
                              std::initializer_list<PyObject*> defaults = {});
    ClassBuilder& abstractMethod(const Signature& signature, Body body,
                                 std::initializer_list<PyObject*> defaults = {});
    // `@property def name(self) -> ...`: read-only; assigning raises AttributeError.
    ClassBuilder& property(const Signature& getter, Body getBody);
    // `@property` with `@name.setter`; the setter's signature is (self, value).
    ClassBuilder& property(const Signature& getter, Body getBody, const Signature& setter, Body setBody);

    const char* name() const { return name_.c_str(); }
    // Makes the class, and records it as the defining class of its functions.
    Ref build();

private:
    Ref makeMethod(const Signature& signature, Body body, std::initializer_list<PyObject*> defaults);
    static PyObject* execBody(PyObject* builder, PyObject* ns);

    PyObject* globals_;
    std::vector<Ref> functions_;  // every function of the body, for the defining class
    std::string name_;
    std::string qualname_;
    std::vector<Ref> bases_;
    std::vector<std::pair<std::string, Ref>> keywords_;
    Ref doc_;
    std::vector<std::pair<std::string, Ref>> annotations_;
    std::vector<std::pair<std::string, Ref>> body_;
};

// Applies dataclasses.dataclass to a class, with keyword arguments such as frozen.
Ref dataclass(PyObject* cls, std::initializer_list<std::pair<const char*, PyObject*>> options = {});

// Whether obj is a member of the enumeration cls (`0 in Enum` raises TypeError on 3.11, so the
// modules test membership this way).
bool isMember(PyObject* obj, PyObject* enumeration);

// The standard-library object module.name, e.g. attribute("enum", "Enum").
Ref attribute(const char* module, const char* name);

}  // namespace pyrt
