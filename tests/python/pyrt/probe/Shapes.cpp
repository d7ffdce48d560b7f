// A module that exercises every piece of pyrt: enumeration, protocol, abstract base, a class with
// tested arguments, static and class methods, a dataclass, module-level and call-time relative
// imports, call-time name lookups, and the with-block helper.

#include "pyrt/Class.h"
#include "pyrt/Module.h"

using pyrt::Call;
using pyrt::Check;
using pyrt::Ref;

namespace {

Ref returnsNone(const Call&) { return pyrt::none(); }

// Copies each argument to the attribute of the same position, so names must keep the order of the
// parameters in Box's "__init__" signature. c[0] is self, which is why the table starts with an
// unused empty entry: c[3] goes to names[3], "color". A new parameter needs a new name here too,
// or the index runs past the table.
Ref boxInit(const Call& c) {
    for (std::size_t i = 1; i < c.size(); ++i) {
        static const char* names[] = {"", "width", "name", "color", "tags", "count"};
        pyrt::setAttr(c[0], names[i], c[i]);
    }
    return pyrt::none();
}

// Returns the width as it stands, so "-> int" catches a float.
Ref boxCount(const Call& c) { return pyrt::getAttr(c[0], "width"); }

Ref boxScale(const Call& c) {
    Ref width = pyrt::getAttr(c[0], "width");
    // PyNumber_Multiply returns a new reference, which steal takes over. Width is written only
    // after the product exists, so a factor that cannot be multiplied, such as None, leaves it as
    // it was.
    Ref scaled = Ref::steal(pyrt::intoPython([&] { return PyNumber_Multiply(width.get(), c[1]); }));
    pyrt::setAttr(c[0], "width", scaled.get());
    return scaled;
}

// Registered as a static method, so c[0] is the value itself and not self. True division keeps the
// fraction: 3.0 gives 1.5.
Ref boxHalf(const Call& c) {
    Ref two = pyrt::integer(2);
    return Ref::steal(pyrt::intoPython([&] { return PyNumber_TrueDivide(c[0], two.get()); }));
}

// c[0] is the class the method was called on, so a subclass gets an instance of itself. Only width
// is passed, as 1.0; the other attributes come from the defaults of "__init__".
Ref boxUnit(const Call& c) {
    return pyrt::call(c[0], {pyrt::real(1.0).get()});
}

Ref describeSetup(const Call& c) {
    Ref x = pyrt::getAttr(c[0], "x");
    return pyrt::strFormat("Setup %S", x.get());
}

// Reads Marker from the sibling module now, every call.
Ref lateMarker(const Call& c) { return pyrt::importName(c.globals(), "Late", "Marker"); }

// The module-level Color, looked up when called.
Ref currentColor(const Call& c) { return c.global("Color"); }

// Color is looked up again on each call, so the test follows whatever the module binds to that
// name at the time.
Ref isColor(const Call& c) {
    Ref color = c.global("Color");
    return pyrt::boolean(pyrt::isMember(c[0], color.get()));
}

// with manager: return body()
Ref guarded(const Call& c) {
    // The body is called without arguments, so it does not see what the manager's __enter__
    // returned.
    return pyrt::withBlock(c[0], [&] { return pyrt::call(c[1]); });
}

// "value=" and the value as an f-string writes it.
Ref summary(const Call& c) {
    Ref text = pyrt::format(c[0]);
    return pyrt::strFormat("value=%U", text.get());
}

void exec(pyrt::Module& m) {
    Ref enumModule = m.import("enum");
    m.import("typing");
    m.import("abc");
    m.import("dataclasses");

    Ref enumBase = pyrt::getAttr(enumModule.get(), "Enum");
    pyrt::ClassBuilder color(m.globals(), "Color");
    // Enum turns these plain integers into members while the class is built, so reading RED from
    // the finished class gives the member and not 0.
    color.base(enumBase.get()).doc("Colours.").attr("RED", pyrt::integer(0).get())
        .attr("GREEN", pyrt::integer(1).get());
    Ref colorClass = color.build();
    m.add("Color", colorClass.get());

    // Color has to be in the module before this import: Late asks Shapes for Color while it loads,
    // at a moment when this function is still running. With the two steps swapped, Late would find
    // no Color.
    m.importFrom("Late", {"Marker"});

    Ref protocol = pyrt::attribute("typing", "Protocol");
    pyrt::ClassBuilder shape(m.globals(), "IShape");
    shape.base(protocol.get()).doc("A shape.").annotation("width", "float")
        .method({"area", {{"self"}}, "float"}, returnsNone);
    m.add("IShape", shape.build().get());

    Ref abc = pyrt::attribute("abc", "ABC");
    pyrt::ClassBuilder ashape(m.globals(), "AShape");
    ashape.base(abc.get()).abstractMethod({"describe", {{"self"}}, "str"}, returnsNone);
    m.add("AShape", ashape.build().get());

    // The default for Box's color is the member itself, so the Color class must be built by now.
    Ref red = pyrt::getAttr(colorClass.get(), "RED");
    pyrt::ClassBuilder box(m.globals(), "Box");
    // The four defaults belong to the last four parameters: "box" to name, RED to color, None to
    // tags and to count. Width has none and must be given. Color carries no Check, unlike the
    // other arguments after self.
    box.method({"__init__",
                {{"self"},
                 {"width", "float", Check::Float},
                 {"name", "str", Check::Str},
                 {"color", "Color"},
                 {"tags", "Optional[list]", Check::OptionalList},
                 {"count", "Optional[int]", Check::OptionalInt}},
                nullptr, Check::Any, "Makes a box."},
               boxInit, {pyrt::str("box").get(), red.get(), Py_None, Py_None})
        .method({"count_", {{"self"}}, "int", Check::Int}, boxCount)
        .method({"scale", {{"self"}, {"factor", "Optional[float]", Check::OptionalFloat}}, "float"}, boxScale)
        .staticMethod({"half", {{"value", "float", Check::Float}}, "float"}, boxHalf)
        .classMethod({"unit", {{"cls"}}, "'Box'"}, boxUnit);
    m.add("Box", box.build().get());

    pyrt::ClassBuilder setup(m.globals(), "Setup");
    setup.attr("x", "int", pyrt::integer(0).get()).attr("label", "str", pyrt::str("").get())
        .method({"describe", {{"self"}}, "str"}, describeSetup);
    Ref setupClass = setup.build();
    // The dataclass step needs the finished class, because it derives the fields x and label from
    // the annotations given to attr. What it returns is what the module publishes.
    m.add("Setup", pyrt::dataclass(setupClass.get()).get());

    m.def({"late_marker", {}}, lateMarker);
    m.def({"current_color", {}}, currentColor);
    m.def({"is_color", {{"value"}}, "bool"}, isColor);
    m.def({"guarded", {{"manager"}, {"body"}}}, guarded);
    m.def({"summary", {{"value"}}}, summary);
}

}  // namespace

PYRT_MODULE(Shapes, exec)
