/*
 * Factories that turn a few names or values into closures run later, once for each call of a
 * Python function. Each closure owns copies of what it was made from, so nothing depends on the
 * caller's pointers still being there. Bodies act on the Call they receive, with c[0] as the
 * target object; setAttrs draws its values from Source closures, and chain runs other bodies on
 * the same Call.
 */
#include "pyrt/Bodies.h"

#include <string>
#include <vector>

namespace pyrt::bodies {
namespace {

// The array behind an initializer_list dies with the caller's full expression, so a closure must
// hold these strings instead.
std::vector<std::string> copy(std::initializer_list<const char*> names) {
    return std::vector<std::string>(names.begin(), names.end());
}

}  // namespace

Body none() {
    return [](const Call&) { return pyrt::none(); };
}

Body notImplemented(const char* message) {
    // The return type is spelled out because, with no return statement, the lambda would deduce
    // void.
    return [text = std::string(message)](const Call&) -> Ref { fail(PyExc_NotImplementedError, text.c_str()); };
}

Body store(std::initializer_list<const char*> names) {
    return [names = copy(names)](const Call& c) {
        for (const std::string& n : names) setAttr(c[0], n.c_str(), c.arg(n.c_str()));
        return pyrt::none();
    };
}

Body superCall(const char* method, std::initializer_list<const char*> names) {
    return [method = std::string(method), names = copy(names)](const Call& c) {
        Ref bound = superAttribute(c, method.c_str());
        Ref args = Ref::steal(intoPython([&] { return PyTuple_New(static_cast<Py_ssize_t>(names.size())); }));
        for (std::size_t i = 0; i < names.size(); ++i) {
            // PyTuple_SET_ITEM steals a reference, so the tuple gets a new one of its own.
            PyTuple_SET_ITEM(args.get(), static_cast<Py_ssize_t>(i), Py_NewRef(c.arg(names[i].c_str())));
        }
        // The temporary Ref drops the method's result at once.
        Ref::steal(intoPython([&] { return PyObject_Call(bound.get(), args.get(), nullptr); }));
        return pyrt::none();
    };
}

Body attribute(const char* name, const char* first) {
    // A null first is stored as an empty string, which means no call beforehand.
    return [name = std::string(name), first = std::string(first ? first : "")](const Call& c) {
        if (!first.empty()) callMethod(c[0], first.c_str());
        return getAttr(c[0], name.c_str());
    };
}

Body assign(const char* name) {
    return [name = std::string(name)](const Call& c) {
        setAttr(c[0], name.c_str(), c[1]);
        return pyrt::none();
    };
}

Source arg(const char* name) {
    return [name = std::string(name)](const Call& c) { return Ref::borrow(c.arg(name.c_str())); };
}

Source constant(Ref value) {
    return [value = std::move(value)](const Call&) { return value; };
}

Source global(const char* name, const char* attribute) {
    return [name = std::string(name), attribute = std::string(attribute)](const Call& c) {
        return c.global(name.c_str(), attribute.c_str());
    };
}

Body setAttrs(std::initializer_list<std::pair<const char*, Source>> steps) {
    std::vector<std::pair<std::string, Source>> table(steps.begin(), steps.end());
    return [table = std::move(table)](const Call& c) {
        // The temporary Ref keeps the value alive until setAttr returns.
        for (const auto& [name, source] : table) setAttr(c[0], name.c_str(), source(c).get());
        return pyrt::none();
    };
}

Body chain(std::initializer_list<Body> steps) {
    return [steps = std::vector<Body>(steps)](const Call& c) {
        for (const Body& step : steps) step(c);
        return pyrt::none();
    };
}

}  // namespace pyrt::bodies
