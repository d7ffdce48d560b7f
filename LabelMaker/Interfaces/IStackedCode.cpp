// Quorvi.LabelMaker.Interfaces.IStackedCode: the printer-neutral PDF417 symbol. The nine
// error-correction levels, and the base APdf417 with its rows, columns and limit_range.

#include "LabelMaker/Interfaces/Interface.h"

namespace {

using namespace interfaces;

// Publishes the PDF417 error correction levels and a base class that holds the settings of one
// symbol. exec imports the point, cell and barcode classes, adds the enumeration, and then defines
// APdf417, whose constructor picks its default level from that enumeration. The constructor stores
// values without judging them; limit_range is offered as a separate method for keeping a number
// within bounds. Nothing here encodes data or produces printer text.
const quorvi::Brief kBriefs[] = {
    {"Pdf417ErrCorrectionEnum",
     {"Error correction levels for PDF417 barcodes.",
      {"Levels range from LEVEL0 to LEVEL8; a higher level gives the printed barcode more redundancy "
       "and more resistance to damage."}},
     {"PDF417 条码的纠错级别。", {"级别从 LEVEL0 到 LEVEL8；级别越高，打印的条码冗余越多，越耐损坏。"}},
     {"PDF417 條碼的糾錯等級。", {"等級從 LEVEL0 到 LEVEL8；等級越高，列印的條碼冗餘越多，越耐損壞。"}}},
    {"APdf417",
     {"Base class for PDF417 barcode.",
      {"Holds the starting point, data, cell size, error correction level and the numbers of rows and "
       "columns."}},
     {"PDF417 条码的基类。", {"包含起始点、数据、模块尺寸、纠错级别以及行数和列数。"}},
     {"PDF417 條碼的基底類別。", {"包含起始點、資料、模組尺寸、糾錯等級以及列數和欄數。"}}},
};

// Names only start and data as parameters, since the constructor sets the remaining values itself.
const Doc kInitDoc({"Initializes a PDF417 barcode with a start point and data.",
                    {"Sets default values for cell size, error correction level, rows and columns."},
                    {{"start", "The starting point or position of the barcode."},
                     {"data", "The barcode data to be encoded."}}},
                   {"以起始点和数据初始化 PDF417 条码。", {"为模块尺寸、纠错级别、行数和列数设置默认值。"},
                    {{"start", "条码的起始点或位置。"}, {"data", "要编码的条码数据。"}}},
                   {"以起始點和資料初始化 PDF417 條碼。", {"為模組尺寸、糾錯等級、列數和欄數設定預設值。"},
                    {{"start", "條碼的起始點或位置。"}, {"data", "要編碼的條碼資料。"}}});

// All four places of a Doc are filled here: summary, details, parameters and return description.
const Doc kLimitDoc({"Limits the range of a value to a specified minimum and maximum.",
                     {"A value below the minimum gives the minimum, a value above the maximum gives the maximum, "
                      "and a value within the range gives the value itself."},
                     {{"value", "The value to limit."}, {"minimum", "The minimum."}, {"maximum", "The maximum."}},
                     "Returns the value limited within the minimum and maximum range."},
                    {"将数值限制在指定的最小值和最大值之间。",
                     {"小于最小值时返回最小值，大于最大值时返回最大值，在范围内时返回数值本身。"},
                     {{"value", "要限制的数值。"}, {"minimum", "最小值。"}, {"maximum", "最大值。"}},
                     "返回限制在最小值与最大值范围内的数值。"},
                    {"將數值限制在指定的最小值和最大值之間。",
                     {"小於最小值時傳回最小值，大於最大值時傳回最大值，在範圍內時傳回數值本身。"},
                     {{"value", "要限制的數值。"}, {"minimum", "最小值。"}, {"maximum", "最大值。"}},
                     "傳回限制在最小值與最大值範圍內的數值。"});

// minimum below it, maximum above it, else the value: the argument objects themselves.
Ref limitRange(const Call& c) {
    // The arguments are fetched by name, so these strings have to match the parameter names in the
    // limit_range signature in exec.
    PyObject* value = c.arg("value");
    PyObject* minimum = c.arg("minimum");
    PyObject* maximum = c.arg("maximum");
    // Both comparisons are strict, so a value equal to a bound is returned as it is. With bounds 1
    // and 30, 0 gives 1, 45 gives 30 and 30 gives 30. The minimum is tested first, which decides
    // the result if the bounds are reversed: 5 with minimum 10 and maximum 3 gives 10, but 12
    // gives 3.
    if (pyrt::compare(value, minimum, Py_LT)) return Ref::borrow(minimum);
    if (pyrt::compare(value, maximum, Py_GT)) return Ref::borrow(maximum);
    // Ref::borrow is used because the argument belongs to the caller; Ref::steal is for new
    // references, such as the results of Python number operations.
    return Ref::borrow(value);
}

void exec(pyrt::Module& m) {
    m.importFrom("enum", {"Enum"}, 0);
    m.importFrom("typing", {"Protocol", "Optional"}, 0);
    m.importFrom("IPlacement", {"IPoint"});
    // ABarcode2D and IRectangleCell are base classes of APdf417 and must be imported before it is
    // defined; ICellRect appears only in a field annotation.
    m.importFrom("IMatrixSymbol", {"ICellRect", "ABarcode2D", "IRectangleCell"});

    // The number in each name equals its value, so LEVEL2 is 2.
    m.enumeration("Pdf417ErrCorrectionEnum",
                  {{"LEVEL0", 0}, {"LEVEL1", 1}, {"LEVEL2", 2}, {"LEVEL3", 3}, {"LEVEL4", 4}, {"LEVEL5", 5},
                   {"LEVEL6", 6}, {"LEVEL7", 7}, {"LEVEL8", 8}},
                  briefDoc(kBriefs, "Pdf417ErrCorrectionEnum").c_str());

    // The chain runs the inherited constructor first and sets the attributes second, so the values
    // given here win over any of the same name set by a base class. The inherited constructor
    // receives no arguments. A new symbol has no cell size, correction level LEVEL2, and 0 for
    // rows and columns, and callers change these through the attributes. limit_range checks that
    // its three arguments and its result are integers, and it uses no state of the symbol.
    m.define(m.cls("APdf417")
                 .bases({"ABarcode2D", "IRectangleCell"})
                 .doc(briefDoc(kBriefs, "APdf417").c_str())
                 .fields({{"start", "IPoint"}, {"data", "str"}, {"cell_size", "ICellRect"},
                          {"error_correction", "Pdf417ErrCorrectionEnum"}, {"rows", "int"}, {"columns", "int"}})
                 .method({"__init__", {{"self"}, {"start", "IPoint"}, {"data", "str", Check::Str}}, nullptr, Check::Any,
                          kInitDoc.c_str()},
                         bodies::chain({bodies::superCall("__init__", {}),
                                        bodies::setAttrs(
                                            {{"start", bodies::arg("start")},
                                             {"data", bodies::arg("data")},
                                             {"cell_size", bodies::constant(pyrt::none())},
                                             {"error_correction", bodies::global("Pdf417ErrCorrectionEnum", "LEVEL2")},
                                             {"rows", bodies::constant(pyrt::integer(0))},
                                             {"columns", bodies::constant(pyrt::integer(0))}})}))
                 .method({"limit_range",
                          {{"self"}, {"value", "int", Check::Int}, {"minimum", "int", Check::Int},
                           {"maximum", "int", Check::Int}},
                          "int", Check::Int, kLimitDoc.c_str()},
                         limitRange));
}

}  // namespace

PYRT_MODULE(IStackedCode, exec)
