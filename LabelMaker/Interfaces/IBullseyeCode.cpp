// Quorvi.LabelMaker.Interfaces.IBullseyeCode: the printer-neutral Aztec symbol. Its types, and the
// base AAztecBarcode, which answers its layer count and error-correction percentage clamped to
// their valid ranges.

#include "LabelMaker/Interfaces/Interface.h"

namespace {

using namespace interfaces;

// Defines the Aztec type enumeration and a barcode base class that holds the settings of one
// symbol. The constructor first lets ABarcode2D set up the shared fields and then writes the Aztec
// ones over them. The two range methods clamp at reading time: they go by the current attributes
// and leave those unchanged, so an out-of-range setting stays stored as it was given. The texts in
// the tables here are looked up by class name when exec builds the types.
const quorvi::Brief kBriefs[] = {
    {"AztecCodeTypeEnum",
     {"Aztec barcode type/formats.",
      {"- DEFAULT: Uses default error correction level of 23% + 3 codewords",
       "- FIXED_ERR_CORRECTION: User specified error correction level from 1 to 99",
       "- COMPACT: Compact format barcode", "- FULL: Full format barcode",
       "- RUNE: Typically used to encode one byte of data"}},
     {"Aztec 条码类型/格式。",
      {"- DEFAULT: 使用默认纠错级别 23% + 3 个码字", "- FIXED_ERR_CORRECTION: 用户指定的纠错级别，1 到 99",
       "- COMPACT: 紧凑格式条码", "- FULL: 完整格式条码", "- RUNE: 通常用于编码一个字节的数据"}},
     {"Aztec 條碼類型/格式。",
      {"- DEFAULT: 使用預設糾錯等級 23% + 3 個碼字", "- FIXED_ERR_CORRECTION: 使用者指定的糾錯等級，1 到 99",
       "- COMPACT: 緊湊格式條碼", "- FULL: 完整格式條碼", "- RUNE: 通常用於編碼一個位元組的資料"}}},
    {"AAztecBarcode",
     {"Base class for Aztec 2D barcode.",
      {"Allows customization of error correction, type, layers and data content."}},
     {"Aztec 二维条码的基类。", {"可自定义纠错、类型、层数和数据内容。"}},
     {"Aztec 二維條碼的基底類別。", {"可自訂糾錯、類型、層數和資料內容。"}}},
};

const Doc kInitDoc({"Initializes an Aztec barcode with optional starting point and data.", {},
                    {{"start", "The starting point of the barcode. Optional."},
                     {"data", "The data encoded in the barcode. Optional."}}},
                   {"以可选的起始点和数据初始化 Aztec 条码。", {},
                    {{"start", "条码的起始点。可选。"}, {"data", "条码中编码的数据。可选。"}}},
                   {"以可選的起始點和資料初始化 Aztec 條碼。", {},
                    {{"start", "條碼的起始點。可選。"}, {"data", "條碼中編碼的資料。可選。"}}});

const Doc kLayersDoc({"Get the number of layers within the valid range.", {}, {},
                      "The number of layers, limited to 1 to 4 for COMPACT and 1 to 32 otherwise."},
                     {"获取有效范围内的层数。", {}, {}, "层数，COMPACT 限制为 1 到 4，其他类型为 1 到 32。"},
                     {"取得有效範圍內的層數。", {}, {}, "層數，COMPACT 限制為 1 到 4，其他類型為 1 到 32。"});

const Doc kHasLayersDoc({"Check whether the barcode type has layers.", {}, {},
                         "True if the type is COMPACT or FULL, False otherwise."},
                        {"检查条码类型是否有层。", {}, {}, "类型为 COMPACT 或 FULL 时为 True，否则为 False。"},
                        {"檢查條碼類型是否有層。", {}, {}, "類型為 COMPACT 或 FULL 時為 True，否則為 False。"});

const Doc kPercentDoc({"Get the fixed error correction percentage.",
                       {"The percentage is limited to the allowable range (1 to 99)."}, {},
                       "The error correction percentage within the allowable range."},
                      {"获取固定纠错百分比。", {"百分比限制在允许范围内（1 到 99）。"}, {}, "允许范围内的纠错百分比。"},
                      {"取得固定糾錯百分比。", {"百分比限制在允許範圍內（1 到 99）。"}, {}, "允許範圍內的糾錯百分比。"});

// self.<name> <op> bound, the attribute read anew.
bool attrCompare(PyObject* self, const char* name, int op, long bound) {
    // The bound becomes a Python int and the comparison follows Python's rules, so an attribute
    // holding None makes it fail with a TypeError instead of counting as zero.
    return pyrt::compare(pyrt::getAttr(self, name).get(), pyrt::integer(bound).get(), op);
}

// type == AztecCodeTypeEnum.<member>, the enumeration looked up now.
bool isType(const Call& c, PyObject* type, const char* member) {
    return pyrt::equal(type, c.global("AztecCodeTypeEnum", member).get());
}

// 1 below one layer, 4 above four for COMPACT, 32 above thirty-two, else the layers as they are.
Ref layersWithinRange(const Call& c) {
    PyObject* self = c[0];
    // The lower limit is the same for every type, so it is tested before the type is read. A layer
    // count of 0 or -3 gives 1.
    if (attrCompare(self, "layers", Py_LT, 1)) return pyrt::integer(1);
    // The COMPACT limit has to be tested before the general one: 40 layers give 4 here, but would
    // give 32 if the order were reversed. COMPACT with 3 layers fails the second half of the test,
    // passes the next check too and comes back as 3.
    if (isType(c, pyrt::getAttr(self, "type").get(), "COMPACT") && attrCompare(self, "layers", Py_GT, 4)) {
        return pyrt::integer(4);
    }
    // Types other than COMPACT share this limit, including those for which has_layers is False.
    // FULL with 40 layers gives 32, and RUNE with 2 gives 2.
    if (attrCompare(self, "layers", Py_GT, 32)) return pyrt::integer(32);
    return pyrt::getAttr(self, "layers");
}

Ref hasLayers(const Call& c) {
    // The type is read once and used for both comparisons, so the answer rests on a single value.
    // DEFAULT, FIXED_ERR_CORRECTION and RUNE give False.
    Ref type = pyrt::getAttr(c[0], "type");
    return pyrt::boolean(isType(c, type.get(), "COMPACT") || isType(c, type.get(), "FULL"));
}

// 1 below one percent, 99 above ninety-nine, else the percentage as it is.
Ref errCorrectionPercent(const Call& c) {
    PyObject* self = c[0];
    // The type plays no part here: the percentage is answered even when it is not
    // FIXED_ERR_CORRECTION. A stored 0 gives 1, 150 gives 99, and the initial 23 comes back
    // unchanged.
    if (attrCompare(self, "fixed_err_correction", Py_LT, 1)) return pyrt::integer(1);
    if (attrCompare(self, "fixed_err_correction", Py_GT, 99)) return pyrt::integer(99);
    return pyrt::getAttr(self, "fixed_err_correction");
}

void exec(pyrt::Module& m) {
    m.importFrom("enum", {"Enum"}, 0);
    m.importFrom("typing", {"Protocol", "Optional"}, 0);
    m.importFrom("IMatrixSymbol", {"ICellSquare", "ISquareCell", "ABarcode2D"});
    m.importFrom("IPlacement", {"IPoint"});

    // The constructor, has_layers and the layer clamp look this enumeration up by name in the
    // module, so neither its name nor the members DEFAULT, COMPACT and FULL can change without
    // changing them too.
    m.enumeration("AztecCodeTypeEnum",
                  {{"DEFAULT", 0}, {"FIXED_ERR_CORRECTION", 1}, {"COMPACT", 2}, {"FULL", 3}, {"RUNE", 4}},
                  briefDoc(kBriefs, "AztecCodeTypeEnum").c_str());

    // The order in the constructor's chain matters. ABarcode2D's constructor is called without
    // arguments and fills start and data with its own defaults, along with ruler and rotation; the
    // second step then stores the caller's start and data. The other way round, the caller's
    // values would be lost. Omitted data ends up as None, and cell_size stays None until the
    // caller sets it, with no default taken from Defaults. The initial layers 1 and percentage 23
    // lie inside the ranges, so a new object gets them back unclamped.
    m.define(m.cls("AAztecBarcode")
                 .bases({"ABarcode2D", "ISquareCell"})
                 .doc(briefDoc(kBriefs, "AAztecBarcode").c_str())
                 .fields({{"cell_size", "ICellSquare"}, {"type", "AztecCodeTypeEnum"}, {"layers", "int"},
                          {"fixed_err_correction", "int"}, {"start", "IPoint"}, {"data", "str"}})
                 .method({"__init__",
                          {{"self"}, {"start", "Optional[IPoint]"}, {"data", "Optional[str]", Check::OptionalStr}},
                          nullptr, Check::Any, kInitDoc.c_str()},
                         bodies::chain({bodies::superCall("__init__", {}),
                                        bodies::setAttrs({{"cell_size", bodies::constant(pyrt::none())},
                                                          {"type", bodies::global("AztecCodeTypeEnum", "DEFAULT")},
                                                          {"layers", bodies::constant(pyrt::integer(1))},
                                                          {"fixed_err_correction", bodies::constant(pyrt::integer(23))},
                                                          {"start", bodies::arg("start")},
                                                          {"data", bodies::arg("data")}})}),
                         {Py_None, Py_None})
                 .method({"get_layers_within_range", {{"self"}}, "int", Check::Int, kLayersDoc.c_str()},
                         layersWithinRange)
                 .method({"has_layers", {{"self"}}, "bool", Check::Any, kHasLayersDoc.c_str()}, hasLayers)
                 .method({"get_err_correction_percent", {{"self"}}, "int", Check::Int, kPercentDoc.c_str()},
                         errCorrectionPercent));
}

}  // namespace

PYRT_MODULE(IBullseyeCode, exec)
