// Quorvi.LabelMaker.Interfaces.Defaults: the process-wide defaults of the label model, held as
// class attributes of Defaults behind class-method getters and setters.
//
// The four object defaults are built on demand: every getter runs cls.initialize(), which fills
// each one that is None; the setters store what they are given.

#include "pyrt/Bodies.h"
#include "pyrt/Class.h"
#include "pyrt/Doc.h"
#include "pyrt/Module.h"

using pyrt::Call;
using pyrt::Ref;
namespace bodies = pyrt::bodies;

namespace {

// --- initialize ----------------------------------------------------------------------------------

// cls.<name> = make() when cls.<name> is None.
template <class Make>
void fill(PyObject* cls, const char* name, Make make) {
    // make runs only when the attribute is None, so a value stored by a setter survives later
    // getters. Storing None through a setter has the opposite effect: the next getter builds the
    // default again. When cls is a subclass, the read can find the value of Defaults while the
    // write lands on the subclass.
    if (pyrt::getAttr(cls, name).get() == Py_None) pyrt::setAttr(cls, name, make().get());
}

// Ruler(scale=ScaleEnum.<unit>)
Ref ruler(const Call& c, const char* unit) {
    // A new Ruler is made on each call. The names are looked up when the call runs, so exec must
    // have imported Ruler and ScaleEnum by then.
    return pyrt::call(c.global("Ruler").get(), {}, {{"scale", c.global("ScaleEnum", unit).get()}});
}

// Each of the four fills stands alone, so setting one default does not stop the others from being
// built. Once none of them is None, a further run only reads the four attributes.
Ref initialize(const Call& c) {
    PyObject* cls = c[0];
    fill(cls, "_printer_resolution", [&] {
        return pyrt::call(c.global("PrintResolution").get(), {},
                          {{"dots_per_unit", c.global("DEFAULT_DPI").get()}, {"unit", c.global("ScaleEnum", "INCH").get()}});
    });
    // The general ruler counts in dots, unlike the INCH rulers that the two cell sizes below
    // carry.
    fill(cls, "_ruler", [&] { return ruler(c, "DOT"); });
    // The cell gets a ruler of its own because CellSquare stores the ruler it is given and looks
    // up no default. With INCH, the xdim of 0.015 means 15 thousandths of an inch, whatever ruler
    // is set as the default.
    fill(cls, "_cell_size", [&] {
        Ref inch = ruler(c, "INCH");
        return pyrt::call(c.global("CellSquare").get(), {}, {{"xdim", pyrt::real(0.015).get()}, {"ruler", inch.get()}});
    });
    // The default rectangle is twice as high as it is wide: ydim 0.03 against xdim 0.015, both in
    // inches.
    fill(cls, "_cell_size_rect", [&] {
        Ref inch = ruler(c, "INCH");
        return pyrt::call(c.global("CellRect").get(), {},
                          {{"xdim", pyrt::real(0.015).get()}, {"ydim", pyrt::real(0.03).get()}, {"ruler", inch.get()}});
    });
    return pyrt::none();
}

// --- The module --------------------------------------------------------------------------------

// One default: its getter, its setter and the setter's docstring.
struct Value {
    // The strings are Python names. param and annotation describe the setter's argument, and
    // annotation also serves as the getter's return type; attribute must match one of the
    // attributes declared on the class in exec, since both methods work on it.
    const char* getter;
    const char* setter;
    const char* param;
    const char* annotation;
    const char* attribute;
    pyrt::Doc doc;
};

// The setter docstring of the two cell sizes.
pyrt::Doc cellDoc(const char* param) {
    // param must be the name of the setter's own parameter, because the text documents it under
    // that name.
    return pyrt::Doc({"The cell/module size for 2D barcodes if no size is specified.", {}, {{param, "The cell size."}}},
                     {"未指定大小时二维条码使用的单元/模块大小。", {}, {{param, "单元大小。"}}},
                     {"未指定大小時二維條碼使用的單元/模組大小。", {}, {{param, "單元大小。"}}});
}

void exec(pyrt::Module& m) {
    m.importFrom("typing", {"Optional"}, 0);
    // IPlacement is imported ahead of Coordinate because the two import each other and load only
    // in that order. DEFAULT_DPI and PrintResolution are not used in exec itself; initialize finds
    // them among the module's names later.
    m.importFrom("IPlacement", {"IPrintResolution", "IRuler", "ScaleEnum", "PrintResolution", "DEFAULT_DPI"});
    m.importFrom("IOrient", {"AlignEnum", "RotateEnum"});
    m.importFrom("IMatrixSymbol", {"ICellSquare", "ICellRect", "CellSquare", "CellRect"});
    m.importFrom("Coordinate", {"Ruler"});

    // Each row becomes one getter and one setter. The array lives until exec returns, so the
    // docstring pointers taken from it stay valid while the class is built.
    const Value values[] = {
        {"printer_resolution", "set_printer_resolution", "printer_resolution", "IPrintResolution",
         "_printer_resolution",
         pyrt::Doc({"The printer resolution used for all objects created unless a different resolution is set.",
                    {"The placement of objects within a plane depends on the printer resolution when units other "
                     "than dots are used."},
                    {{"printer_resolution", "The printer resolution."}}},
                   {"除非设置了其他分辨率，否则所有新建对象都使用此打印机分辨率。",
                    {"使用点以外的单位时，对象在平面内的位置取决于打印机分辨率。"},
                    {{"printer_resolution", "打印机分辨率。"}}},
                   {"除非設定了其他解析度，否則所有新建物件都使用此印表機解析度。",
                    {"使用點以外的單位時，物件在平面內的位置取決於印表機解析度。"},
                    {{"printer_resolution", "印表機解析度。"}}})},
        {"ruler", "set_ruler", "ruler", "IRuler", "_ruler",
         pyrt::Doc({"Sets the default ruler for scaling and positioning.", {}, {{"ruler", "The ruler."}}},
                   {"设置用于缩放和定位的默认标尺。", {}, {{"ruler", "标尺。"}}},
                   {"設定用於縮放和定位的預設尺規。", {}, {{"ruler", "尺規。"}}})},
        {"alignment", "set_alignment", "alignment", "AlignEnum", "_alignment",
         pyrt::Doc({"Sets the default alignment for objects.", {}, {{"alignment", "The alignment."}}},
                   {"设置对象的默认对齐方式。", {}, {{"alignment", "对齐方式。"}}},
                   {"設定物件的預設對齊方式。", {}, {{"alignment", "對齊方式。"}}})},
        {"rotation", "set_rotation", "rotation", "RotateEnum", "_rotation",
         pyrt::Doc({"Sets the default rotation for objects.", {}, {{"rotation", "The rotation."}}},
                   {"设置对象的默认旋转。", {}, {{"rotation", "旋转。"}}},
                   {"設定物件的預設旋轉。", {}, {{"rotation", "旋轉。"}}})},
        {"cell_size", "set_cell_size", "cell_size", "ICellSquare", "_cell_size", cellDoc("cell_size")},
        {"cell_size_rect", "set_cell_size_rect", "cell_size_rect", "ICellRect", "_cell_size_rect",
         cellDoc("cell_size_rect")},
    };

    // The four object defaults start as None, which marks them as not yet built. Alignment and
    // rotation hold enum members from the start and have no fill in initialize, so a None stored
    // in them would stay.
    pyrt::ClassBuilder defaults = m.cls("Defaults");
    defaults.attr("_printer_resolution", "Optional[IPrintResolution]", Py_None)
        .attr("_ruler", "Optional[IRuler]", Py_None)
        .attr("_alignment", "AlignEnum", pyrt::getAttr(m.get("AlignEnum").get(), "LEFT").get())
        .attr("_rotation", "RotateEnum", pyrt::getAttr(m.get("RotateEnum").get(), "NONE").get())
        .attr("_cell_size", "Optional[ICellSquare]", Py_None)
        .attr("_cell_size_rect", "Optional[ICellRect]", Py_None)
        .classMethod({"initialize", {{"cls"}}}, initialize);
    for (const Value& v : values) {
        // The getter runs initialize before it reads the attribute, even for alignment and
        // rotation. Asking for one default therefore builds all the object defaults still missing.
        // The setter does not run it.
        defaults.classMethod({v.getter, {{"cls"}}, v.annotation}, bodies::attribute(v.attribute, "initialize"))
            .classMethod({v.setter, {{"cls"}, {v.param, v.annotation}}, nullptr, pyrt::Check::Any, v.doc.c_str()},
                         bodies::assign(v.attribute));
    }
    m.define(defaults);
}

}  // namespace

PYRT_MODULE(Defaults, exec)
