// Quorvi.LabelMaker.Interfaces.IPlacement: the units of the label model (constants, ScaleEnum,
// the ruler, pair, point and resolution protocols, Points, PrintResolution) and the print plane.
//
// This module and Coordinate import each other: APair is imported after the five names that
// Coordinate takes from here, so only importing this module first loads both (the package's
// initialiser does so). Conversions are Python arithmetic on the objects as they are when the
// call runs: attributes and module constants are read then, and overrides on self take part.

#include <string>
#include <vector>

#include "LabelMaker/Interfaces/InterfaceDoc.h"
#include "LabelMaker/Interfaces/Resolution.h"
#include "pyrt/Bodies.h"
#include "pyrt/Class.h"
#include "pyrt/Doc.h"
#include "pyrt/Module.h"

using pyrt::Call;
using pyrt::Check;
using pyrt::Param;
using pyrt::Ref;
namespace bodies = pyrt::bodies;

namespace {

// --- Documentation texts ---------------------------------------------------------------------

const quorvi::Brief kBriefs[] = {
    {"ScaleEnum",
     {"Scale types for object placement within a plane.",
      {"- DOT: Dot scale.", "- MM: Millimeter scale.", "- INCH: Inch scale."}},
     {"平面内对象定位的比例类型。", {"- DOT: 点比例。", "- MM: 毫米比例。", "- INCH: 英寸比例。"}},
     {"平面內物件定位的比例類型。", {"- DOT: 點比例。", "- MM: 公釐比例。", "- INCH: 英吋比例。"}}},
    {"IRuler", {"The units and resolution used for object placement within a plane."},
     {"平面内对象定位所使用的单位和分辨率。"}, {"平面內物件定位所使用的單位和解析度。"}},
    {"IPair", {"Pair that can be for any 2D plane relationship or other use."},
     {"可用于任何二维平面关系或其他用途的数值对。"}, {"可用於任何二維平面關係或其他用途的數值對。"}},
    {"IPoint", {"Coordinate pair within a 2D plane."}, {"二维平面内的坐标对。"}, {"二維平面內的座標對。"}},
    {"IPrintResolution",
     {"The print resolution can be set in either inch or MM scale. Setting/Updating either scale results in "
      "updates to both."},
     {"打印分辨率可以按英寸或毫米比例设置。设置或更新任一比例都会同时更新两者。"},
     {"列印解析度可以按英吋或公釐比例設定。設定或更新任一比例都會同時更新兩者。"}},
    {"IPrintPlane", {"A protocol defining the interface for PrintPlane classes."}, {"定义 PrintPlane 类接口的协议。"},
     {"定義 PrintPlane 類別介面的協定。"}},
    {"Points", {"A class for Points, inheriting from IPoint."}, {"Points 类，继承自 IPoint。"},
     {"Points 類別，繼承自 IPoint。"}},
    {"PrintResolution", {"A class for PrintResolution, inheriting from IPrintResolution."},
     {"PrintResolution 类，继承自 IPrintResolution。"}, {"PrintResolution 類別，繼承自 IPrintResolution。"}},
    {"PrintPlane", {"A class for PrintPlane, inheriting from IPrintPlane."}, {"PrintPlane 类，继承自 IPrintPlane。"},
     {"PrintPlane 類別，繼承自 IPrintPlane。"}},
};

// The name has to match a key in kBriefs, which is the Python class name.
std::string doc(const char* name) { return quorvi::briefDoc(kBriefs, name); }

// --- Arithmetic as Python does it ------------------------------------------------------------

Ref mul(PyObject* a, PyObject* b) { return Ref::steal(pyrt::intoPython([&] { return PyNumber_Multiply(a, b); })); }
// True division gives a float even for two integers, so 7 / 2 is 3.5, and a zero divisor raises
// ZeroDivisionError in Python.
Ref div(PyObject* a, PyObject* b) { return Ref::steal(pyrt::intoPython([&] { return PyNumber_TrueDivide(a, b); })); }

// The ruler in effect (R): the argument when it is true, else the plane's.
Ref rulerIn(const Call& c) {
    // The test is for truth, not for None, so a ruler object that Python counts as false also
    // gives way to the plane's. The plane's attribute is read only in that case.
    PyObject* ruler = c.arg("ruler");
    return pyrt::truth(ruler) ? Ref::borrow(ruler) : pyrt::getAttr(c[0], "ruler");
}

// The resolution in effect (S): the argument when it is true, else the plane's.
Ref resolutionIn(const Call& c) {
    // The same truth rule applies as for the ruler; an explicit resolution leaves the plane's
    // attribute unread.
    PyObject* resolution = c.arg("resolution");
    return pyrt::truth(resolution) ? Ref::borrow(resolution) : pyrt::getAttr(c[0], "printer_resolution");
}

// True when ruler.scale == ScaleEnum.<member>, both read now.
bool scaleIs(const Call& c, PyObject* ruler, const char* member) {
    // The comparison is Python's ==, so a scale class with its own __eq__ takes part in the
    // decision.
    Ref scale = pyrt::getAttr(ruler, "scale");
    Ref wanted = c.global("ScaleEnum", member);
    return pyrt::equal(scale.get(), wanted.get());
}

// self.dots_per_unit_with_ruler(R, S)
Ref selfDotsPerUnit(const Call& c, const Ref& r, const Ref& s) {
    // Going through the Python method instead of calling dotsPerUnit directly lets a subclass
    // override the factor for all the conversions that use this helper.
    return pyrt::callMethod(c[0], "dots_per_unit_with_ruler", {r.get(), s.get()});
}

// --- PrintPlane --------------------------------------------------------------------------------

Ref planeInit(const Call& c) {
    // Defaults is imported when a plane is built, not when the module loads, and this happens even
    // if the caller supplies both arguments.
    Ref defaults = c.importFrom("Defaults", "Defaults");
    PyObject* resolution = c.arg("print_resolution");
    // The default is fetched only when the argument is false. The resolution is stored before the
    // ruler is looked at, so a failure over the default ruler comes after printer_resolution has
    // been set.
    Ref s = pyrt::truth(resolution) ? Ref::borrow(resolution) : pyrt::callMethod(defaults.get(), "printer_resolution");
    pyrt::setAttr(c[0], "printer_resolution", s.get());
    PyObject* ruler = c.arg("ruler");
    Ref r = pyrt::truth(ruler) ? Ref::borrow(ruler) : pyrt::callMethod(defaults.get(), "ruler");
    pyrt::setAttr(c[0], "ruler", r.get());
    return pyrt::none();
}

// Gives the factor that turns one ruler unit into dots. At 300 dots per inch an INCH ruler gives
// 300. DOT is not tested for: a scale equal to neither INCH nor MM gets 1.0, so a new ScaleEnum
// member would count as dots until it has a branch here.
Ref dotsPerUnit(const Call& c) {
    Ref r = rulerIn(c);
    Ref s = resolutionIn(c);
    if (scaleIs(c, r.get(), "INCH")) return pyrt::getAttr(s.get(), "dots_per_inch");
    if (scaleIs(c, r.get(), "MM")) return pyrt::getAttr(s.get(), "dots_per_mm");
    return pyrt::real(1.0);
}

// Multiplies by 72 before dividing by the dots per inch: 150 dots at 300 per inch are 10800 / 300
// = 36 points. Swapping the two steps could change the last digits of the float.
Ref dotsToPoints(const Call& c) {
    Ref s = resolutionIn(c);
    Ref points = mul(c.arg("dots"), c.global("POINTS_PER_INCH").get());
    return div(points.get(), pyrt::getAttr(s.get(), "dots_per_inch").get());
}

// The product is not rounded, so fractions of a dot remain: 0.5 inch at 300 per inch is 150 dots,
// but 0.005 inch is 1.5.
Ref inchToDots(const Call& c) {
    Ref s = resolutionIn(c);
    return mul(c.arg("inch_value"), pyrt::getAttr(s.get(), "dots_per_inch").get());
}

// A point is a fixed fraction of an inch, so the result is the same at every resolution: 0.5 inch
// is 36 points.
Ref inchToPoints(const Call& c) { return mul(c.arg("inch_value"), c.global("POINTS_PER_INCH").get()); }

// Reads dots_per_mm from the resolution itself instead of deriving it from dots_per_inch. With 12
// dots per mm, 10 mm become 120 dots.
Ref mmToDots(const Call& c) {
    Ref s = resolutionIn(c);
    return mul(c.arg("mm_value"), pyrt::getAttr(s.get(), "dots_per_mm").get());
}

// Goes from millimeters to points through the two module constants: 25.4 mm is one inch and gives
// about 72 points.
Ref mmToPoints(const Call& c) {
    Ref points = mul(c.arg("mm_value"), c.global("POINTS_PER_INCH").get());
    return div(points.get(), c.global("MM_PER_INCH").get());
}

// Scales by the factor for the ruler in effect, so 2 means 600 dots with an INCH ruler at 300 per
// inch and 2 dots with a DOT ruler.
Ref toDots(const Call& c) {
    Ref r = rulerIn(c);
    Ref s = resolutionIn(c);
    return mul(c.arg("scaled_number"), selfDotsPerUnit(c, r, s).get());
}

// Chains two of the plane's own Python methods, so overriding either one changes this result. The
// ruler and resolution are settled once and passed on, which keeps both steps on the same
// resolution: 1 inch at 300 per inch is 300 dots, then 300 * 72 / 300 = 72 points.
Ref toPoints(const Call& c) {
    Ref r = rulerIn(c);
    Ref s = resolutionIn(c);
    Ref dots = pyrt::callMethod(c[0], "to_dots_with_scaled_number", {c.arg("scaled_number"), r.get(), s.get()});
    return pyrt::callMethod(c[0], "dots_to_points_with_dots", {dots.get(), s.get()});
}

// Works out the dots itself where toPoints and toMm call to_dots_with_scaled_number. Overriding
// that method therefore has no effect here, while overriding dots_per_unit_with_ruler does. For
// 12.7 mm at 300 dots per inch and the matching dots_per_mm, about 150 dots / 300 gives 0.5 inch.
Ref toInch(const Call& c) {
    Ref r = rulerIn(c);
    Ref s = resolutionIn(c);
    Ref dots = mul(c.arg("scaled_number"), selfDotsPerUnit(c, r, s).get());
    return div(dots.get(), pyrt::getAttr(s.get(), "dots_per_inch").get());
}

// Takes the dots from the overridable Python method and divides by dots_per_mm. With 2 on an INCH
// ruler, 300 dots per inch and 12 dots per mm, this is 600 / 12 = 50 mm.
Ref toMm(const Call& c) {
    Ref r = rulerIn(c);
    Ref s = resolutionIn(c);
    Ref dots = pyrt::callMethod(c[0], "to_dots_with_scaled_number", {c.arg("scaled_number"), r.get(), s.get()});
    return div(dots.get(), pyrt::getAttr(s.get(), "dots_per_mm").get());
}

// Finishes x before it reads y, and asks for the factor once per axis, so an overridden
// dots_per_unit_with_ruler runs twice. The result is a new Points object; the position passed in
// is only read.
Ref toDotsPosition(const Call& c) {
    Ref r = rulerIn(c);
    Ref s = resolutionIn(c);
    PyObject* position = c.arg("scaled_position");
    Ref px = pyrt::getAttr(position, "x");
    Ref x = mul(px.get(), selfDotsPerUnit(c, r, s).get());
    Ref py = pyrt::getAttr(position, "y");
    Ref y = mul(py.get(), selfDotsPerUnit(c, r, s).get());
    return pyrt::call(c.global("Points").get(), {x.get(), y.get()});
}

// Half away from zero: int(n + 0.5) above zero, else int(n - 0.5), in double precision.
Ref round(const Call& c) {
    // The method is static, so slot 0 is the number and not self. PyFloat_AS_DOUBLE does no type
    // check and relies on the Check::Float in the signature. PyLong_FromDouble then cuts toward
    // zero: 2.5 becomes 3.0 and gives 3, -2.5 becomes -3.0 and gives -3, and 0 becomes -0.5 and
    // gives 0.
    double n = PyFloat_AS_DOUBLE(c[0]);
    // An infinity or NaN fails: making the exception may run Python code (pyrt::fail).
    return Ref::steal(pyrt::intoPython([n] { return PyLong_FromDouble(n > 0 ? n + 0.5 : n - 0.5); }));
}

// The conversions, as IPrintPlane declares them (stubs) and PrintPlane defines them.
struct Conversion {
    // Shared by the protocol stub and the real method, so their names, parameters and annotations
    // cannot drift apart.
    pyrt::Signature signature;
    pyrt::BodyFunction body;
    // exec tests only for 2 and treats any other value as 1, so a conversion with another count
    // needs a new branch there.
    int optional;  // how many of the last parameters default to None on PrintPlane
};

// A row added here appears on both IPrintPlane and PrintPlane. Its last number has to agree with
// its parameters: 2 where the signature ends in ruler and resolution, 1 where it ends in
// resolution alone.
std::vector<Conversion> conversions() {
    const Param self{"self"};
    const Param ruler{"ruler", "Optional[IRuler]"};
    const Param resolution{"resolution", "Optional[IPrintResolution]"};
    // Numeric arguments get a Float check as well as the annotation; rulers, resolutions and
    // positions get only the annotation.
    auto number = [](const char* name) { return Param{name, "float", Check::Float}; };
    return {
        {{"dots_per_unit_with_ruler", {self, ruler, resolution}, "float"}, dotsPerUnit, 2},
        {{"dots_to_points_with_dots", {self, number("dots"), resolution}, "float"}, dotsToPoints, 1},
        {{"inch_to_dots_with_inch_value", {self, number("inch_value"), resolution}, "float"}, inchToDots, 1},
        {{"inch_to_points_with_inch_value", {self, number("inch_value"), resolution}, "float"}, inchToPoints, 1},
        {{"mm_to_dots_with_mm_value", {self, number("mm_value"), resolution}, "float"}, mmToDots, 1},
        {{"mm_to_points_with_mm_value", {self, number("mm_value"), resolution}, "float"}, mmToPoints, 1},
        {{"to_points_with_scaled_number", {self, number("scaled_number"), ruler, resolution}, "float"}, toPoints, 2},
        {{"to_dots_with_scaled_number", {self, number("scaled_number"), ruler, resolution}, "float"}, toDots, 2},
        {{"to_inch_with_scaled_number", {self, number("scaled_number"), ruler, resolution}, "float"}, toInch, 2},
        {{"to_mm_with_scaled_number", {self, number("scaled_number"), ruler, resolution}, "float"}, toMm, 2},
        {{"to_dots_with_scaled_position", {self, {"scaled_position", "IPoint"}, ruler, resolution}, "IPoint"},
         toDotsPosition, 2},
    };
}

// --- The module --------------------------------------------------------------------------------

Ref moduleFactor(const Call& c) { return c.global("MM_PER_INCH"); }

void exec(pyrt::Module& m) {
    m.importFrom("enum", {"Enum"}, 0);
    m.importFrom("typing", {"Protocol", "Optional"}, 0);
    // The conversion bodies look up the factors by these exact names at call time, so renaming a
    // constant here breaks them only when they run.
    m.add("DEFAULT_DPI", pyrt::integer(300));
    m.add("MM_PER_INCH", pyrt::real(25.4));
    m.add("POINTS_PER_INCH", pyrt::real(72.0));

    // The order of these calls matters beyond the import of Coordinate: IPoint names IPair as a
    // base, so IPair has to come first.
    m.enumeration("ScaleEnum", {{"DOT", 0}, {"MM", 1}, {"INCH", 2}}, doc("ScaleEnum").c_str());
    m.protocol("IRuler", {"Protocol"}, {{"scale", "ScaleEnum"}}, doc("IRuler").c_str());
    m.protocol("IPair", {"Protocol"}, {{"x", "float"}, {"y", "float"}}, doc("IPair").c_str());
    m.protocol("IPoint", {"IPair", "Protocol"}, {}, doc("IPoint").c_str());
    m.protocol("IPrintResolution", {"Protocol"}, {{"dots_per_inch", "float"}, {"dots_per_mm", "float"}},
               doc("IPrintResolution").c_str());

    // Built once and used by both loops below.
    const std::vector<Conversion> table = conversions();
    pyrt::ClassBuilder protocol = m.cls("IPrintPlane");
    protocol.bases({"Protocol"})
        .doc(doc("IPrintPlane").c_str())
        .fields({{"printer_resolution", "IPrintResolution"}, {"ruler", "IRuler"}});
    // The stubs return None and are given no default arguments; the defaults appear only on
    // PrintPlane.
    for (const Conversion& conversion : table) protocol.method(conversion.signature, bodies::none());
    m.define(protocol);

    // Has to come before Points, which takes APair as a base.
    m.importFrom("Coordinate", {"APair"});

    // APair stands first among the bases, so the super call reaches its __init__ before anything
    // from IPoint.
    m.define(m.cls("Points")
                 .bases({"APair", "IPoint"})
                 .doc(doc("Points").c_str())
                 .method({"__init__", {{"self"}, {"x", "float", Check::Float}, {"y", "float", Check::Float}}},
                         bodies::superCall("__init__", {"x", "y"})));

    // The methods come from a shared helper. It receives moduleFactor as a function, not a number,
    // so the millimeter factor can be looked up when it is needed.
    pyrt::ClassBuilder resolution = m.cls("PrintResolution");
    resolution.bases({"IPrintResolution"})
        .doc(doc("PrintResolution").c_str());
    quorvi::addResolutionMethods(resolution, moduleFactor, nullptr);
    m.define(resolution);

    // Both constructor arguments default to None, which planeInit treats as false and replaces
    // with the values from Defaults.
    pyrt::ClassBuilder plane = m.cls("PrintPlane");
    plane.bases({"IPrintPlane"})
        .doc(doc("PrintPlane").c_str())
        .method({"__init__",
                 {{"self"}, {"ruler", "Optional[IRuler]"}, {"print_resolution", "Optional[IPrintResolution]"}}},
                planeInit, {Py_None, Py_None});
    for (const Conversion& conversion : table) {
        // Defaults fill parameters from the end: two of them make ruler and resolution optional,
        // one makes only resolution optional.
        if (conversion.optional == 2) {
            plane.method(conversion.signature, conversion.body, {Py_None, Py_None});
        } else {
            plane.method(conversion.signature, conversion.body, {Py_None});
        }
    }
    plane.staticMethod({"round", {{"num_to_round", "float", Check::Float}}, "int", Check::Int}, round);
    m.define(plane);
}

}  // namespace

PYRT_MODULE(IPlacement, exec)
