/*
 * Collects the parts of a Python class through chained calls and turns them into a real class by
 * calling types.new_class. Functions are made as soon as they are declared, while bases, keywords,
 * annotations and body entries wait in vectors. build() passes types.new_class a callback that
 * carries a pointer to the builder, and execBody uses it to copy the recorded entries into the new
 * namespace. Only after that does a class exist, so build() ends by telling each recorded function
 * which class defines it.
 */
#include "pyrt/Class.h"

namespace pyrt {

// globals is kept as a plain pointer with no reference of its own, so the module dictionary must
// outlive the builder.
ClassBuilder::ClassBuilder(PyObject* globals, const char* name, const char* qualname)
    : globals_(globals), name_(name), qualname_(qualname ? qualname : name) {}

ClassBuilder& ClassBuilder::base(PyObject* cls) {
    bases_.push_back(Ref::borrow(cls));
    return *this;
}

ClassBuilder& ClassBuilder::bases(std::initializer_list<const char*> names) {
    // Names are resolved one at a time: an undefined one raises NameError here, not in build(),
    // with the names before it already added.
    for (const char* n : names) bases_.push_back(lookupGlobal(globals_, n));
    return *this;
}

ClassBuilder& ClassBuilder::keyword(const char* name, PyObject* value) {
    keywords_.emplace_back(name, Ref::borrow(value));
    return *this;
}

ClassBuilder& ClassBuilder::doc(const char* text) {
    // A later doc(nullptr) takes back a text set earlier.
    doc_ = text ? str(text) : Ref();
    return *this;
}

ClassBuilder& ClassBuilder::fields(std::initializer_list<Field> fields) {
    for (const Field& f : fields) annotation(f.name, f.annotation);
    return *this;
}

ClassBuilder& ClassBuilder::members(std::initializer_list<Member> members) {
    // The temporary integer lives to the end of this statement, long enough for attr to store its
    // own reference.
    for (const Member& m : members) attr(m.name, integer(m.value).get());
    return *this;
}

ClassBuilder& ClassBuilder::annotation(const char* name, const char* text) {
    annotations_.emplace_back(name, str(text));
    return *this;
}

ClassBuilder& ClassBuilder::attr(const char* name, PyObject* value) {
    // Repeated names are kept as separate entries and assigned in turn: an ordinary namespace ends
    // with the last value, while an enumeration's raises TypeError.
    body_.emplace_back(name, Ref::borrow(value));
    return *this;
}

ClassBuilder& ClassBuilder::attr(const char* name, const char* annotation, PyObject* value) {
    // The parameter hides the method of the same name, hence this->.
    this->annotation(name, annotation);
    return attr(name, value);
}

Ref ClassBuilder::makeMethod(const Signature& signature, Body body,
                             std::initializer_list<PyObject*> defaults) {
    // A method run of a class with qualname Outer.Inner gets "Outer.Inner.run".
    std::string qualname = qualname_ + "." + signature.name;
    Ref f = function(globals_, signature, std::move(body), defaults, qualname.c_str());
    // Kept apart from body_, where the entry may be a staticmethod or property wrapper, which
    // setDefiningClass would refuse.
    functions_.push_back(f);
    return f;
}

ClassBuilder& ClassBuilder::method(const Signature& signature, Body body,
                                   std::initializer_list<PyObject*> defaults) {
    body_.emplace_back(signature.name, makeMethod(signature, std::move(body), defaults));
    return *this;
}

// The wrappers are made by calling their types, as the decorators do, so that they take the
// function's __name__, __doc__, __annotations__ ... and __wrapped__.
ClassBuilder& ClassBuilder::staticMethod(const Signature& signature, Body body,
                                         std::initializer_list<PyObject*> defaults) {
    Ref f = makeMethod(signature, std::move(body), defaults);
    body_.emplace_back(signature.name, call(reinterpret_cast<PyObject*>(&PyStaticMethod_Type), {f.get()}));
    return *this;
}

ClassBuilder& ClassBuilder::classMethod(const Signature& signature, Body body,
                                        std::initializer_list<PyObject*> defaults) {
    Ref f = makeMethod(signature, std::move(body), defaults);
    body_.emplace_back(signature.name, call(reinterpret_cast<PyObject*>(&PyClassMethod_Type), {f.get()}));
    return *this;
}

ClassBuilder& ClassBuilder::abstractMethod(const Signature& signature, Body body,
                                           std::initializer_list<PyObject*> defaults) {
    Ref f = makeMethod(signature, std::move(body), defaults);
    // abstractmethod sets __isabstractmethod__ on the function and returns that same function; the
    // metaclass reads the mark while the class is made.
    Ref mark = attribute("abc", "abstractmethod");
    body_.emplace_back(signature.name, call(mark.get(), {f.get()}));
    return *this;
}

ClassBuilder& ClassBuilder::property(const Signature& getter, Body getBody) {
    Ref fget = makeMethod(getter, std::move(getBody), {});
    Ref prop = call(reinterpret_cast<PyObject*>(&PyProperty_Type), {fget.get()});
    body_.emplace_back(getter.name, prop);
    return *this;
}

ClassBuilder& ClassBuilder::property(const Signature& getter, Body getBody, const Signature& setter,
                                     Body setBody) {
    Ref fget = makeMethod(getter, std::move(getBody), {});
    Ref fset = makeMethod(setter, std::move(setBody), {});
    Ref prop = call(reinterpret_cast<PyObject*>(&PyProperty_Type), {fget.get(), fset.get()});
    // The property goes under the getter's name; the setter's name shows only in its own
    // function's __name__ and __qualname__.
    body_.emplace_back(getter.name, prop);
    return *this;
}

// exec_body of types.new_class: fills the namespace as a class statement's body does.
PyObject* ClassBuilder::execBody(PyObject* builder, PyObject* ns) {
    // Python calls this through a C function pointer, so a C++ exception must not leave it; a
    // failure becomes the NULL return that reports an error.
    const bool returned = detail::completes([&] {
        // The NULL capsule name has to match the one given in build().
        auto* self = static_cast<ClassBuilder*>(capsulePointer(builder, nullptr));
        PyObject* moduleName = intoPython([&] { return PyDict_GetItemString(self->globals_, "__name__"); });
        if (moduleName) setItem(ns, str("__module__").get(), moduleName);
        setItem(ns, str("__qualname__").get(), str(self->qualname_).get());
        if (self->doc_) setItem(ns, str("__doc__").get(), self->doc_.get());
        if (!self->annotations_.empty()) {
            Ref annotations = Ref::steal(intoPython([] { return PyDict_New(); }));
            // A name annotated twice keeps its first position and takes the last text.
            for (const auto& [name, text] : self->annotations_) setItem(annotations.get(), str(name).get(), text.get());
            setItem(ns, str("__annotations__").get(), annotations.get());
        }
        // ns is what the metaclass prepared. An enumeration's namespace notes members as they are
        // assigned, so the recorded order becomes the member order.
        for (const auto& [name, value] : self->body_) {
            setItem(ns, str(name).get(), value.get());
        }
    });
    if (!returned) return nullptr;
    Py_RETURN_NONE;
}

Ref ClassBuilder::build() {
    // Static because the function object keeps a pointer to this definition instead of a copy.
    static PyMethodDef execDef = {"exec_body", reinterpret_cast<PyCFunction>(execBody), METH_O, nullptr};
    Ref builder = capsule(this, nullptr);
    // Containers (the function too): on 3.11 their allocation may run the collector.
    Ref exec = Ref::steal(intoPython([&] { return PyCFunction_New(&execDef, builder.get()); }));
    Ref bases = Ref::steal(intoPython([&] { return PyTuple_New(static_cast<Py_ssize_t>(bases_.size())); }));
    for (std::size_t i = 0; i < bases_.size(); ++i) {
        // PyTuple_SET_ITEM takes over a reference, so it gets that of a copy and bases_ keeps its
        // own.
        PyTuple_SET_ITEM(bases.get(), static_cast<Py_ssize_t>(i), Ref(bases_[i]).release());
    }
    Ref keywords = Ref::steal(intoPython([] { return PyDict_New(); }));
    for (const auto& [name, value] : keywords_) setItem(keywords.get(), str(name).get(), value.get());
    Ref newClass = attribute("types", "new_class");
    Ref cls = call(newClass.get(), {str(name_).get(), bases.get(), keywords.get(), exec.get()});
    // Code that runs during class creation, such as __init_subclass__, finds no defining class
    // yet, so a callSuper from there raises RuntimeError.
    for (const Ref& f : functions_) setDefiningClass(f.get(), cls.get());
    return cls;
}

Ref dataclass(PyObject* cls, std::initializer_list<std::pair<const char*, PyObject*>> options) {
    Ref decorator = attribute("dataclasses", "dataclass");
    if (options.size() == 0) return call(decorator.get(), {cls});
    // With options there are two calls, as in @dataclass(frozen=True): the first returns the
    // decorator, the second applies it.
    Ref configured = call(decorator.get(), {}, options);
    return call(configured.get(), {cls});
}

bool isMember(PyObject* obj, PyObject* enumeration) {
    // PyObject_IsInstance reports an error as -1, which must go through check first, or the
    // comparison with 0 would read it as true.
    return check(intoPython([&] { return PyObject_IsInstance(obj, enumeration); })) != 0;
}

Ref attribute(const char* module, const char* name) {
    Ref m = Ref::steal(intoPython([&] { return PyImport_ImportModule(module); }));
    return getAttr(m.get(), name);
}

}  // namespace pyrt
