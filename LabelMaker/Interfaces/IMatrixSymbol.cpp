// Quorvi.LabelMaker.Interfaces.IMatrixSymbol: what every 2D symbol shares (start point and data,
// ruler, rotation, cell-size protocols), the cell-size classes, the 2D-barcode base ABarcode2D and
// the DataMatrix base ADataMatrix with its control-character writers.
//
// Defaults imports this module when it loads, so the two constructors that need the label
// defaults import Defaults each time they run.

#include "LabelMaker/Interfaces/InterfaceDoc.h"
#include "pyrt/Bodies.h"
#include "pyrt/Class.h"
#include "pyrt/Module.h"

using pyrt::Call;
using pyrt::Check;
using pyrt::Ref;
namespace bodies = pyrt::bodies;

namespace {

// --- Documentation texts ---------------------------------------------------------------------

const quorvi::Brief kBriefs[] = {
    {"IBarcodeItem2D", {"Specify barcode content and position on plane where barcode starts."},
     {"指定条码内容以及条码在平面上的起始位置。"}, {"指定條碼內容以及條碼在平面上的起始位置。"}},
    {"ICellSquare", {"Sets the size of the single cell square of a 2D barcode."},
     {"设置二维条码单个正方形单元的大小。"}, {"設定二維條碼單一正方形單元的大小。"}},
    {"ICellRect", {"Sets the size of the single cell rectangle of a 2D barcode."},
     {"设置二维条码单个矩形单元的大小。"}, {"設定二維條碼單一矩形單元的大小。"}},
    {"IStartPoint", {"A protocol defining the interface for StartPoint classes."},
     {"定义 StartPoint 类接口的协议。"}, {"定義 StartPoint 類別介面的協定。"}},
    {"IPositionRuler", {"A protocol defining the interface for PositionRuler classes."},
     {"定义 PositionRuler 类接口的协议。"}, {"定義 PositionRuler 類別介面的協定。"}},
    {"ISquareCell", {"A protocol defining the interface for SquareCell classes."},
     {"定义 SquareCell 类接口的协议。"}, {"定義 SquareCell 類別介面的協定。"}},
    {"IRectangleCell", {"A protocol defining the interface for RectangleCell classes."},
     {"定义 RectangleCell 类接口的协议。"}, {"定義 RectangleCell 類別介面的協定。"}},
    {"IMatrixSymbol", {"A protocol defining the interface for Barcode2D classes."},
     {"定义 Barcode2D 类接口的协议。"}, {"定義 Barcode2D 類別介面的協定。"}},
    {"ACellSquare", {"Base class for ACellSquare."},
     {"ACellSquare 的基类。"}, {"ACellSquare 的基底類別。"}},
    {"CellSquare", {"A class for CellSquare, inheriting from ACellSquare class."},
     {"CellSquare 类，继承自 ACellSquare 类。"}, {"CellSquare 類別，繼承自 ACellSquare 類別。"}},
    {"CellRect", {"A class for CellRect, conforming to the ICellRect protocol."},
     {"CellRect 类，遵循 ICellRect 协议。"}, {"CellRect 類別，遵循 ICellRect 協定。"}},
    {"ABarcode2D", {"Base class for ABarcode2D barcode."},
     {"ABarcode2D 条码的基类。"}, {"ABarcode2D 條碼的基底類別。"}},
    {"ADataMatrix", {"Base class for ADataMatrix."},
     {"ADataMatrix 的基类。"}, {"ADataMatrix 的基底類別。"}},
};

// The string is returned by value. Callers take c_str() within the same full expression, so the
// text lives until the enclosing define or protocol call has finished; a pointer kept beyond that
// statement would dangle.
std::string doc(const char* name) { return quorvi::briefDoc(kBriefs, name); }

// --- Cells -------------------------------------------------------------------------------------

Ref cellRectInit(const Call& c) {
    // The super call reaches ACellSquare, whose constructor takes xdim and ruler only. ydim sits
    // between the two in this class's own parameter list, so it is left out there and stored here.
    pyrt::callSuper(c, "__init__", {c.arg("xdim"), c.arg("ruler")});
    pyrt::setAttr(c[0], "ydim", c.arg("ydim"));
    return pyrt::none();
}

// --- Symbols -----------------------------------------------------------------------------------

// The argument when it is true, else Defaults.<getter>().
Ref orDefault(PyObject* given, const Ref& defaults, const char* getter) {
    // The getter runs only when it is needed. Because the test is truth and not a comparison with
    // None, an argument that Python counts as false is replaced as well.
    return pyrt::truth(given) ? Ref::borrow(given) : pyrt::callMethod(defaults.get(), getter);
}

Ref barcodeInit(const Call& c) {
    // The import runs even when the caller passes a ruler, so making the first 2D barcode loads
    // Defaults. Later runs find the module already loaded.
    Ref defaults = c.importFrom("Defaults", "Defaults");
    PyObject* self = c[0];
    pyrt::setAttr(self, "start", c.arg("start"));
    pyrt::setAttr(self, "data", c.arg("data"));
    // The default is read when the barcode is made. A later set_ruler affects barcodes made after
    // it, not this one.
    pyrt::setAttr(self, "ruler", orDefault(c.arg("ruler"), defaults, "ruler").get());
    // Rotation is stored as given. Its default comes from the parameter list, not from Defaults,
    // so set_rotation has no effect here.
    pyrt::setAttr(self, "rotation", c.arg("rotation"));
    return pyrt::none();
}

Ref dataMatrixInit(const Call& c) {
    Ref defaults = c.importFrom("Defaults", "Defaults");
    PyObject* self = c[0];
    // Only start and data are passed on, so ruler and rotation take the base constructor's
    // defaults. A caller who wants others assigns them afterwards.
    pyrt::callSuper(c, "__init__", {c.arg("start"), c.arg("data")});
    pyrt::setAttr(self, "ctrl_char_delimiter", pyrt::str("~").get());
    pyrt::setAttr(self, "rows_cols", pyrt::tuple({pyrt::integer(0).get(), pyrt::integer(0).get()}).get());
    // Barcodes made without a cell size share the object that Defaults holds at that moment.
    // Changing its xdim in place would change them all, while assigning a new cell_size to one
    // barcode touches that barcode alone.
    pyrt::setAttr(self, "cell_size", orDefault(c.arg("cell_size"), defaults, "cell_size").get());
    pyrt::setAttr(self, "rectangle", Py_False);
    return pyrt::none();
}

// f"{self.ctrl_char_delimiter}": the delimiter formatted with an empty specification.
Ref delimiter(PyObject* self) { return pyrt::format(pyrt::getAttr(self, "ctrl_char_delimiter").get()); }

// The delimiter and chr(value + 64) for values up to 31 (no lower bound), else chr(value).
Ref ctrlChar(const Call& c) {
    PyObject* value = c.arg("decimal_char_value");
    Ref limit = pyrt::integer(31);
    // The limit is inclusive. 13 becomes 13 + 64 = 77, the code of M, so the result is "~M" with
    // the initial delimiter; 0 gives "~@" and 31 gives "~_". 32 is the first value past the limit
    // and comes back as a plain space.
    if (pyrt::compare(value, limit.get(), Py_LE)) {
        // The delimiter is read from the object on each call, so changing ctrl_char_delimiter
        // affects the text written afterwards but not strings already returned.
        Ref text = delimiter(c[0]);
        Ref offset = pyrt::integer(64);
        // The sum is a Python integer, so it cannot overflow. PyNumber_Add returns a new
        // reference, which steal takes over.
        Ref code = Ref::steal(pyrt::intoPython([&] { return PyNumber_Add(value, offset.get()); }));
        return pyrt::concat(text.get(), pyrt::call(c.global("chr").get(), {code.get()}).get());
    }
    // chr raises ValueError for values above 0x10FFFF, and here that error goes to the caller.
    return pyrt::call(c.global("chr").get(), {value});
}

// Gives "~1" with the initial delimiter. ctrl_char turns the values 0 to 31 into the characters
// from @ to _ after the delimiter, so none of them produces the same text.
Ref fnc1(const Call& c) { return pyrt::concat(delimiter(c[0]).get(), pyrt::str("1").get()); }

// --- The module --------------------------------------------------------------------------------

void exec(pyrt::Module& m) {
    m.importFrom("enum", {"Enum"}, 0);
    m.importFrom("typing", {"Protocol", "List", "Tuple", "Optional"}, 0);
    // Defaults is left out of these imports on purpose of order: it takes CellSquare and CellRect
    // from this module while loading, and they do not exist until exec has defined them.
    m.importFrom("IPlacement", {"IPoint", "IRuler"});
    m.importFrom("IOrient", {"RotateEnum", "IRotation"});

    m.protocol("IBarcodeItem2D", {"Protocol"}, {{"start", "IPoint"}, {"data", "str"}}, doc("IBarcodeItem2D").c_str());
    m.protocol("ICellSquare", {"Protocol"}, {{"ruler", "IRuler"}, {"xdim", "float"}}, doc("ICellSquare").c_str());
    // Extending ICellSquare means that a rectangle has ruler and xdim too, and can stand where
    // only a square cell is asked for.
    m.protocol("ICellRect", {"ICellSquare", "Protocol"}, {{"ydim", "float"}}, doc("ICellRect").c_str());
    m.protocol("IStartPoint", {"Protocol"}, {{"start", "IPoint"}}, doc("IStartPoint").c_str());
    m.protocol("IPositionRuler", {"Protocol"}, {{"ruler", "IRuler"}}, doc("IPositionRuler").c_str());
    m.protocol("ISquareCell", {"Protocol"}, {{"cell_size", "ICellSquare"}}, doc("ISquareCell").c_str());
    m.protocol("IRectangleCell", {"Protocol"}, {{"cell_size", "ICellRect"}}, doc("IRectangleCell").c_str());
    // Start and data come from the first base and the ruler from the second. The three protocols
    // must exist before they are named here, and Protocol is listed directly to keep this class a
    // protocol as well.
    m.define(m.cls("IMatrixSymbol")
                 .bases({"IBarcodeItem2D", "IPositionRuler", "IRotation", "Protocol"})
                 .doc(doc("IMatrixSymbol").c_str())
                 .method({"__str__", {{"self"}}, "str"}, bodies::none()));

    // The one float object serves as the default for several parameters, which works because
    // Python floats cannot change.
    Ref zero = pyrt::real(0.0);
    const pyrt::Param xdim{"xdim", "float", Check::Float};
    const pyrt::Param ruler{"ruler", "Optional[IRuler]"};
    // Defaults apply to the last parameters, here 0.0 for xdim and None for ruler. A missing ruler
    // is stored as None and not looked up in Defaults, so a cell can be made while Defaults is
    // still building its own values.
    m.define(m.cls("ACellSquare").bases({"ICellSquare"}).doc(doc("ACellSquare").c_str())
                 .method({"__init__", {{"self"}, xdim, ruler}}, bodies::store({"ruler", "xdim"}), {zero.get(), Py_None}));
    m.define(m.cls("CellSquare").bases({"ACellSquare"}).doc(doc("CellSquare").c_str())
                 .method({"__init__", {{"self"}, xdim, ruler}}, bodies::superCall("__init__", {"xdim", "ruler"}),
                         {zero.get(), Py_None}));
    // ACellSquare is listed ahead of ICellRect so that the super call in cellRectInit finds its
    // constructor first. Positional arguments run xdim, ydim, ruler, so a ruler in second place,
    // as CellSquare takes it, would land in ydim.
    m.define(m.cls("CellRect").bases({"ACellSquare", "ICellRect"}).doc(doc("CellRect").c_str())
                 .method({"__init__", {{"self"}, xdim, {"ydim", "float", Check::Float}, ruler}}, cellRectInit,
                         {zero.get(), zero.get(), Py_None}));

    const pyrt::Param start{"start", "Optional[IPoint]"};
    const pyrt::Param data{"data", "str", Check::Str};
    Ref empty = pyrt::str("");
    // The member is fetched once, while the module loads, and becomes the fixed default for
    // rotation.
    Ref none = pyrt::getAttr(m.get("RotateEnum").get(), "NONE");
    // The four defaults match start, data, ruler and rotation in that order. __str__ is left to
    // the subclasses, since this base knows no printer language.
    m.define(m.cls("ABarcode2D").bases({"IMatrixSymbol"}).doc(doc("ABarcode2D").c_str())
                 .method({"__init__", {{"self"}, start, data, ruler, {"rotation", "RotateEnum"}}}, barcodeInit,
                         {Py_None, empty.get(), Py_None, none.get()})
                 .method({"__str__", {{"self"}}, "str"}, bodies::notImplemented()));
    // ABarcode2D is the first base, so dataMatrixInit's super call runs barcodeInit. fnc1 is a
    // property and is read without parentheses, while ctrl_char is called with an integer.
    m.define(m.cls("ADataMatrix").bases({"ABarcode2D", "ISquareCell"}).doc(doc("ADataMatrix").c_str())
                 .method({"__init__", {{"self"}, start, data, {"cell_size", "Optional[ICellSquare]"}}}, dataMatrixInit,
                         {Py_None, empty.get(), Py_None})
                 .method({"ctrl_char", {{"self"}, {"decimal_char_value", "int", Check::Int}}, "str"}, ctrlChar)
                 .property({"fnc1", {{"self"}}, "str"}, fnc1));
}

}  // namespace

PYRT_MODULE(IMatrixSymbol, exec)
