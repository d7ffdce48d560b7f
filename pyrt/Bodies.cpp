#include "pyrt/Bodies.h"

#include <string>
#include <vector>

namespace pyrt::bodies {
namespace {

std::vector<std::string> copy(std::initializer_list<const char*> names) {
    return std::vector<std::string>(names.begin(), names.end());
}

}  // namespace

Body none() {
    return [](const Call&) { return pyrt::none(); };
}

Body notImplemented(const char* message) {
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
        Ref args = Ref::steal(PyTuple_New(static_cast<Py_ssize_t>(names.size())));
        for (std::size_t i = 0; i < names.size(); ++i) {
            PyTuple_SET_ITEM(args.get(), static_cast<Py_ssize_t>(i), Py_NewRef(c.arg(names[i].c_str())));
        }
        Ref::steal(PyObject_Call(bound.get(), args.get(), nullptr));
        return pyrt::none();
    };
}

Body attribute(const char* name, const char* first) {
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

}  // namespace pyrt::bodies
