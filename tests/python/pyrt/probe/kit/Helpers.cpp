// The vocabulary of pyrt: super() from native bodies, generic bodies, declarative enumerations,
// protocols and properties, call-time imports of several names, and documentation texts.

#include "pyrt/Bodies.h"
#include "pyrt/Class.h"
#include "pyrt/Doc.h"
#include "pyrt/Module.h"

using pyrt::Call;
using pyrt::Check;
using pyrt::Ref;
namespace bodies = pyrt::bodies;

namespace {

// super().__init__(), then self.trail.append(<name>): a cooperative constructor.
template <const char* Name>
Ref visit(const Call& c) {
    // The super call comes first because Root's constructor creates the trail that the next lines
    // append to. Names are therefore added on the way back: Bottom() runs through Left, Right and
    // Root, and its trail ends as Right, Left, Bottom.
    pyrt::callSuper(c, "__init__");
    Ref trail = pyrt::getAttr(c[0], "trail");
    pyrt::append(trail.get(), pyrt::str(Name).get());
    return pyrt::none();
}

// Ends the chain of constructors, as it makes no super call. Each instance gets a new list, so
// trails are not shared between objects.
Ref rootInit(const Call& c) {
    pyrt::setAttr(c[0], "trail", Ref::steal(pyrt::intoPython([] { return PyList_New(0); })).get());
    return pyrt::none();
}

// cls.made_by, then what the base's class method gives.
Ref madeBy(const Call& c) {
    // The class stays the one the call began with, all the way up the chain. Bottom.made_by()
    // passes Left, which has no such method, and reaches Right, whose body also sees Bottom as
    // c[0]; Root then gives "Root", so the result is "Bottom<Bottom<Root". Right.made_by() gives
    // "Right<Root".
    Ref base = pyrt::callSuper(c, "made_by");
    Ref name = pyrt::getAttr(c[0], "__name__");
    return pyrt::strFormat("%U<%U", name.get(), base.get());
}

Ref rootMadeBy(const Call&) { return pyrt::str("Root"); }

// The two names of one call-time import statement.
Ref twoNames(const Call& c) {
    // The import runs inside the call, so loading this module does not need Raises. The results
    // are used in the order of the names asked for.
    std::vector<Ref> names = c.importFrom("Raises", {"Fault", "LEVEL"});
    return pyrt::tuple({names[0].get(), names[1].get()});
}

// Registered with m.def as a module function, so there is no enclosing class from which super()
// could start.
Ref superOutsideClass(const Call& c) { return pyrt::callSuper(c, "__init__"); }

// Fills _value only while it is None, so a text stored through set_value stays and repeated calls
// change nothing. c[0] is the class, so the value is kept there and not on an instance.
Ref initialize(const Call& c) {
    if (pyrt::getAttr(c[0], "_value").get() == Py_None) pyrt::setAttr(c[0], "_value", pyrt::str("made").get());
    return pyrt::none();
}

Ref double_(const Call& c) {
    Ref value = pyrt::getAttr(c[0], "_value");
    Ref two = pyrt::integer(2);
    return Ref::steal(pyrt::intoPython([&] { return PyNumber_Multiply(value.get(), two.get()); }));
}

// Named arrays are needed because a string literal cannot be a template argument, and visit takes
// its name as one.
constexpr char kLeft[] = "Left";
constexpr char kRight[] = "Right";
constexpr char kBottom[] = "Bottom";

void exec(pyrt::Module& m) {
    // The final 0 asks for an absolute import, as these are standard library modules and not
    // siblings in the package. Protocol must be bound before the definitions below name it as a
    // base.
    m.importFrom("enum", {"Enum"}, 0);
    m.importFrom("typing", {"Protocol"}, 0);

    // The Doc is a temporary that lives until the end of this statement, which covers the call
    // that is given its c_str().
    m.enumeration("Mode", {{"OFF", 0}, {"ON", 1}, {"AUTO", 7}},
                  pyrt::Doc({"Modes.", {"- OFF: Off.", "- ON: On."}}, {"模式。"}, {"模式。"}, {.group = "Interface"})
                      .c_str());
    m.protocol("IPair", {"Protocol"}, {{"x", "float"}, {"y", "float"}}, "A pair.");
    // The return type is quoted because IPoint does not exist yet while its own method is being
    // described.
    m.define(m.cls("IPoint").bases({"IPair", "Protocol"})
                 .method({"moved", {{"self"}, {"dx", "float", Check::Float}}, "'IPoint'"}, bodies::none()));

    // A diamond: Bottom(Left, Right), Left(Root), Right(Root).
    Ref root = m.define(m.cls("Root").method({"__init__", {{"self"}}}, rootInit)
                            .classMethod({"made_by", {{"cls"}}, "str"}, rootMadeBy));
    m.define(m.cls("Left").bases({"Root"}).method({"__init__", {{"self"}}}, visit<kLeft>));
    m.define(m.cls("Right").bases({"Root"}).method({"__init__", {{"self"}}}, visit<kRight>)
                 .classMethod({"made_by", {{"cls"}}, "str"}, madeBy));
    // The order of the bases decides the order of the super calls: Left comes before Right, and
    // Root is reached once, after both.
    m.define(m.cls("Bottom").bases({"Left", "Right"}).method({"__init__", {{"self"}}}, visit<kBottom>)
                 .classMethod({"made_by", {{"cls"}}, "str"}, madeBy));

    // One float object serves as the default of both x and y; floats are immutable, so sharing it
    // has no effect on callers.
    Ref zero = pyrt::real(0.0);
    m.define(m.cls("Pair")
                 .method({"__init__", {{"self"}, {"x", "float", Check::Float}, {"y", "float", Check::Float}}},
                         bodies::store({"y", "x"}), {zero.get(), zero.get()})
                 .method({"__str__", {{"self"}}, "str"}, bodies::notImplemented()));
    // Unlike Pair, this constructor has no defaults, so x and y must both be given. The property
    // doubled has a getter only, while label also gets a setter, and both halves of label use the
    // attribute _label.
    m.define(m.cls("Point").bases({"Pair"})
                 .method({"__init__", {{"self"}, {"x", "float", Check::Float}, {"y", "float", Check::Float}}},
                         bodies::superCall("__init__", {"x", "y"}))
                 .property({"doubled", {{"self"}}, "float"}, double_)
                 .property({"label", {{"self"}}, "str"}, bodies::attribute("_label"),
                           {"label", {{"self"}, {"value", "str", Check::Str}}}, bodies::assign("_label")));

    m.define(m.cls("Settings")
                 .attr("_value", "Optional[str]", Py_None)
                 .classMethod({"initialize", {{"cls"}}}, initialize)
                 .classMethod({"value", {{"cls"}}, "str"}, bodies::attribute("_value", "initialize"))
                 .classMethod({"set_value", {{"cls"}, {"value", "str"}}}, bodies::assign("_value")));

    m.def({"two_names", {}}, twoNames);
    m.def({"super_outside_class", {{"self"}}}, superOutsideClass);
    m.add("DOC_PLAIN", pyrt::str(pyrt::Doc({"Brief.", {"Detail."}, {{"a", "The a."}}, "The result."},
                                           {"简介。"}, {"簡介。"}).text()));
    m.add("DOC_VARIANT",
          pyrt::str(pyrt::Doc({"Brief."}, {"简介。"}, {"簡介。"},
                              {.lead = "Brief.", .group = "Interface", .englishMarker = false})
                        .then({"More."}, {"更多。"}, {"更多。"})
                        .text()));
}

}  // namespace

PYRT_MODULE(Helpers, exec)
