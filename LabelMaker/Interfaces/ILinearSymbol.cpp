// Quorvi.LabelMaker.Interfaces.ILinearSymbol: the neutral model of a 1D barcode. The symbologies,
// the protocols of an item, of bar widths and of a 1D barcode, and the bases with the item class
// BarcodeItem. Values only: no units, no printer text beyond ABarcode1D's one-line summary.

#include "LabelMaker/Interfaces/Interface.h"

namespace {

using namespace interfaces;

// Models a 1D barcode as a symbology plus a list of items, each with a start point, data and a
// height. An item is made directly or from coordinates, ABarcode1D puts it into its list, and the
// summary reads the type's name and the length of that list. The protocols state which attributes
// are expected, while the base classes give them starting values. Ruler and bar widths start as
// None and are left for later assignment. The text tables are looked up by class name while exec
// builds the types.
const quorvi::Brief kBriefs[] = {
    {"IBarcodeType1D",
     {"A protocol defining the interface for BarcodeType1D classes."},
     {"定义 BarcodeType1D 类接口的协议。"},
     {"定義 BarcodeType1D 類別介面的協定。"}},
    {"IBarcodeItem",
     {"Specify barcode content and position on plane where barcode starts."},
     {"指定条码内容以及条码在平面上的起始位置。"},
     {"指定條碼內容以及條碼在平面上的起始位置。"}},
    {"ABarcodeItem", {"Base class for ABarcodeItem barcode."}, {"ABarcodeItem 条码的基类。"}, {"ABarcodeItem 條碼的基底類別。"}},
    {"IBarWidths", {"Sets the Narrow/Wide bar widths."}, {"设置窄条/宽条的宽度。"}, {"設定窄條/寬條的寬度。"}},
    {"ABarWidths", {"Base class for ABarWidths."}, {"ABarWidths 的基类。"}, {"ABarWidths 的基底類別。"}},
    {"ILinearSymbolProperties",
     {"A protocol defining the interface for Barcode1D classes."},
     {"定义 Barcode1D 类接口的协议。"},
     {"定義 Barcode1D 類別介面的協定。"}},
    {"ILinearSymbol",
     {"A protocol defining the interface for Barcode1D classes."},
     {"定义 Barcode1D 类接口的协议。"},
     {"定義 Barcode1D 類別介面的協定。"}},
    {"ABarcode1D", {"Base class for ABarcode1D barcode."}, {"ABarcode1D 条码的基类。"}, {"ABarcode1D 條碼的基底類別。"}},
};

constexpr const char* kTypeBrief = "Barcodes types for 1D barcodes.";
const Doc kTypeDoc({kTypeBrief,
                    {"- NOT_DEFINED: Not defined", "- CODE93: Code93", "- CODE39: Code39", "- CODE128: Code128",
                     "- EAN13: EAN13", "- EAN8: EAN8", "- UPCA: UPCA", "- I2OF5: I2of5", "- CODABAR: CODABAR"}},
                   {"一维条码的条码类型。",
                    {"- NOT_DEFINED: 未定义", "- CODE93: Code93", "- CODE39: Code39", "- CODE128: Code128",
                     "- EAN13: EAN13", "- EAN8: EAN8", "- UPCA: UPCA", "- I2OF5: I2of5", "- CODABAR: CODABAR"}},
                   {"一維條碼的條碼類型。",
                    {"- NOT_DEFINED: 未定義", "- CODE93: Code93", "- CODE39: Code39", "- CODE128: Code128",
                     "- EAN13: EAN13", "- EAN8: EAN8", "- UPCA: UPCA", "- I2OF5: I2of5", "- CODABAR: CODABAR"}},
                   {.lead = kTypeBrief});

constexpr const char* kItemInitBrief = "Initializes a BarcodeItem with optional starting point, data, and height.";
const Doc kItemInitDoc({nullptr, {},
                        {{"start", "The starting point of the barcode. Optional."},
                         {"data", "The data encoded in the barcode. Optional."},
                         {"height", "The height of the barcode. Optional."}}},
                       {nullptr, {},
                        {{"start", "条码的起始点。可选。"}, {"data", "条码中编码的数据。可选。"},
                         {"height", "条码的高度。可选。"}}},
                       {nullptr, {},
                        {{"start", "條碼的起始點。可選。"}, {"data", "條碼中編碼的資料。可選。"},
                         {"height", "條碼的高度。可選。"}}},
                       {.lead = kItemInitBrief});

// An item without a start or without data stays empty: no attribute at all.
Ref barcodeItemInit(const Call& c) {
    PyObject* start = c.arg("start");
    PyObject* data = c.arg("data");
    // Either argument being None ends the constructor before the base class runs, so a height
    // passed along with it is dropped as well: BarcodeItem(start, None, 2.0) has no height set.
    // The test is for None, so data of zero length still counts as given.
    if (start == Py_None || data == Py_None) return pyrt::none();
    // The base constructor also sets height to 0.0. It has to run before the height is stored
    // below, or it would overwrite the caller's value.
    pyrt::callSuper(c, "__init__", {start, data});
    PyObject* height = c.arg("height");
    // An omitted height leaves the 0.0 from the base class in place.
    if (height != Py_None) pyrt::setAttr(c[0], "height", height);
    return pyrt::none();
}

// cls(Points(x_start, y_start), data, height), Points being the module's name at call time.
Ref fromCoordinates(const Call& c) {
    // The name is looked up on each call, so the import of Points in exec must stay even though
    // exec makes no use of it.
    Ref points = c.global("Points");
    Ref start = pyrt::call(points.get(), {c.arg("x_start"), c.arg("y_start")});
    // Calling the class in the first argument makes a subclass produce its own instances. The
    // start is a new point and data is checked to be a string, so the constructor's early return
    // for None is not taken. For example, from_coordinates(1.0, 2.0, "A") gives a start of
    // Points(1.0, 2.0), data "A" and, with no height passed, 0.0.
    return pyrt::call(c[0], {start.get(), c.arg("data"), c.arg("height")});
}

// A new list holding the item when it is true, else a new empty one.
Ref setBarcodes(const Call& c) {
    PyObject* item = c.arg("barcode_item");
    // Each barcode gets a list of its own, so appending to one does not show up in another.
    // PyList_New returns a new reference, which steal takes over without adding a second one.
    Ref barcodes = Ref::steal(pyrt::intoPython([] { return PyList_New(0); }));
    // The test is Python truth, not a comparison with None: None gives an empty list, and so would
    // an item whose class defines itself as false.
    if (pyrt::truth(item)) pyrt::append(barcodes.get(), item);
    pyrt::setAttr(c[0], "barcodes", barcodes.get());
    return pyrt::none();
}

// "Barcode Type: <member name>, Count: <number of items>"
Ref summary(const Call& c) {
    // barcode_type must be an enum member, since its name attribute is read; a plain integer there
    // would fail.
    Ref type = pyrt::getAttr(c[0], "barcode_type");
    // The name is turned into a string object because %U in the format below expects one.
    Ref name = pyrt::format(pyrt::getAttr(type.get(), "name").get());
    Ref barcodes = pyrt::getAttr(c[0], "barcodes");
    Py_ssize_t count = pyrt::length(barcodes.get());
    // A new ABarcode1D with one item gives "Barcode Type: NOT_DEFINED, Count: 1", and one made
    // without an item gives a count of 0.
    return pyrt::strFormat("Barcode Type: %U, Count: %zd", name.get(), count);
}

void exec(pyrt::Module& m) {
    m.importFrom("enum", {"Enum"}, 0);
    m.importFrom("typing", {"Protocol", "List", "Optional"}, 0);
    // IPlacement comes before Coordinate because the two import each other and load only when
    // IPlacement is first.
    m.importFrom("IPlacement", {"IPoint", "IRuler"});
    m.importFrom("IOrient", {"IRotation", "RotateEnum"});
    m.importFrom("Coordinate", {"Points"});

    // The member names show up in the text of ABarcode1D's __str__, so renaming one changes that
    // output. NOT_DEFINED is what a new ABarcode1D starts with.
    m.enumeration("BarcodeTypeEnum1D",
                  {{"NOT_DEFINED", 0}, {"CODE93", 1}, {"CODE39", 2}, {"CODE128", 3}, {"EAN13", 4}, {"EAN8", 5},
                   {"UPCA", 6}, {"I2OF5", 7}, {"CODABAR", 8}},
                  kTypeDoc.c_str());
    m.protocol("IBarcodeType1D", {"Protocol"}, {{"barcode_type", "BarcodeTypeEnum1D"}},
               briefDoc(kBriefs, "IBarcodeType1D").c_str());
    m.protocol("IBarcodeItem", {"Protocol"}, {{"start", "IPoint"}, {"height", "float"}, {"data", "str"}},
               briefDoc(kBriefs, "IBarcodeItem").c_str());

    // Unlike BarcodeItem below, this constructor requires start and data and sets all three
    // attributes each time.
    m.define(m.cls("ABarcodeItem")
                 .bases({"IBarcodeItem"})
                 .doc(briefDoc(kBriefs, "ABarcodeItem").c_str())
                 .method({"__init__", {{"self"}, {"start", "IPoint"}, {"data", "str", Check::Str}}},
                         bodies::setAttrs({{"start", bodies::arg("start")},
                                           {"data", bodies::arg("data")},
                                           {"height", bodies::constant(pyrt::real(0.0))}})));

    // The defaults belong to the last parameters: three None values for start, data and height in
    // the constructor, and one for height in from_coordinates. The second method therefore insists
    // on both coordinates and the data.
    m.define(m.cls("BarcodeItem")
                 .bases({"ABarcodeItem"})
                 .method({"__init__",
                          {{"self"},
                           {"start", "Optional[IPoint]"},
                           {"data", "Optional[str]", Check::OptionalStr},
                           {"height", "Optional[float]", Check::OptionalFloat}},
                          nullptr, Check::Any, kItemInitDoc.c_str()},
                         barcodeItemInit, {Py_None, Py_None, Py_None})
                 .classMethod({"from_coordinates",
                               {{"cls"},
                                {"x_start", "float", Check::Float},
                                {"y_start", "float", Check::Float},
                                {"data", "str", Check::Str},
                                {"height", "Optional[float]", Check::OptionalFloat}}},
                              fromCoordinates, {Py_None}));

    m.protocol("IBarWidths", {"Protocol"}, {{"ruler", "IRuler"}, {"narrow_bar", "float"}, {"wide_bar", "float"}},
               briefDoc(kBriefs, "IBarWidths").c_str());
    // The constructor takes the two widths but no ruler. The attribute exists as None from the
    // start, and whoever needs a unit for the widths has to assign it.
    m.define(m.cls("ABarWidths")
                 .bases({"IBarWidths"})
                 .doc(briefDoc(kBriefs, "ABarWidths").c_str())
                 .method({"__init__",
                          {{"self"}, {"narrow_bar", "float", Check::Float}, {"wide_bar", "float", Check::Float}}},
                         bodies::setAttrs({{"ruler", bodies::constant(pyrt::none())},
                                           {"narrow_bar", bodies::arg("narrow_bar")},
                                           {"wide_bar", bodies::arg("wide_bar")}})));

    // Protocol is named again among the bases because Python treats a subclass of a protocol as an
    // ordinary class unless Protocol is listed directly. IBarcodeType1D must already be defined at
    // this point.
    m.protocol("ILinearSymbolProperties", {"IRotation", "IBarcodeType1D", "Protocol"},
               {{"ruler", "IRuler"}, {"bar_widths", "IBarWidths"}, {"print_human_readable", "bool"}},
               briefDoc(kBriefs, "ILinearSymbolProperties").c_str());
    // The item list is kept apart from the properties, so code that needs only type, ruler and
    // widths can ask for the smaller protocol. The __str__ here carries no text of its own;
    // ABarcode1D replaces it with the summary.
    m.define(m.cls("ILinearSymbol")
                 .bases({"ILinearSymbolProperties", "Protocol"})
                 .doc(briefDoc(kBriefs, "ILinearSymbol").c_str())
                 .fields({{"barcodes", "List[IBarcodeItem]"}})
                 .method({"__str__", {{"self"}}, "str"}, bodies::none()));

    // The list is built first and the plain attributes follow; neither step reads what the other
    // wrote. The enum members are looked up when an object is made. Ruler and bar widths start as
    // None, with no value fetched from Defaults, unlike the ruler of the 2D base.
    m.define(m.cls("ABarcode1D")
                 .bases({"ILinearSymbol"})
                 .doc(briefDoc(kBriefs, "ABarcode1D").c_str())
                 .method({"__init__", {{"self"}, {"barcode_item", "Optional[IBarcodeItem]"}}},
                         bodies::chain({setBarcodes,
                                        bodies::setAttrs(
                                            {{"barcode_type", bodies::global("BarcodeTypeEnum1D", "NOT_DEFINED")},
                                             {"ruler", bodies::constant(pyrt::none())},
                                             {"bar_widths", bodies::constant(pyrt::none())},
                                             {"print_human_readable", bodies::constant(pyrt::boolean(false))},
                                             {"rotation", bodies::global("RotateEnum", "NONE")}})}),
                         {Py_None})
                 .method({"__str__", {{"self"}}, "str"}, summary));
}

}  // namespace

PYRT_MODULE(ILinearSymbol, exec)
