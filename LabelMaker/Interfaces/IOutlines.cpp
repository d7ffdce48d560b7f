// Quorvi.LabelMaker.Interfaces.IOutlines: the line and box protocols and the base ALine, a line
// from a start point to an end point with a thickness and a one-line summary.

#include "LabelMaker/Interfaces/Interface.h"

namespace {

using namespace interfaces;

// Publishes the protocols for lines and boxes and a concrete base class for lines. exec imports
// the point and ruler protocols, adds the two protocols, then defines ALine on top of ILine, so
// that order has to hold. ALine's constructor only stores attributes, and its text form reads them
// back through Python attribute access. The class texts sit in this table under the class names,
// while the method texts are separate constants.
const quorvi::Brief kBriefs[] = {
    {"ILine",
     {"A protocol defining the interface for Line classes.",
      {"This protocol outlines the required properties for any class implementing",
       "a Line, including start and end points, line thickness, and an optional ruler."}},
     {"定义线条类接口的协议。", {"此协议列出实现线条的任何类所需的属性，", "包括起点和终点、线宽以及可选的标尺。"}},
     {"定義線條類別介面的協定。", {"此協定列出實作線條的任何類別所需的屬性，", "包括起點和終點、線寬以及可選的尺規。"}}},
    {"IBox",
     {"A protocol defining the interface for Box classes.",
      {"This protocol outlines the required properties for any class implementing",
       "a Box, including start and end points, line thickness, corner rounding, and an optional ruler."}},
     {"定义方框类接口的协议。",
      {"此协议列出实现方框的任何类所需的属性，", "包括起点和终点、线宽、圆角以及可选的标尺。"}},
     {"定義方框類別介面的協定。",
      {"此協定列出實作方框的任何類別所需的屬性，", "包括起點和終點、線寬、圓角以及可選的尺規。"}}},
    {"ALine",
     {"Base class for ALine.",
      {"This class provides a basic implementation of a Line, with attributes for start and end points,",
       "line thickness, and an optional ruler."}},
     {"ALine 的基类。", {"此类提供线条的基本实现，具有起点和终点、", "线宽以及可选标尺等属性。"}},
     {"ALine 的基底類別。", {"此類別提供線條的基本實作，具有起點和終點、", "線寬以及可選尺規等屬性。"}}},
};

// The Doc objects have static storage, so they still exist after exec returns; the class texts are
// temporaries that last only for the statement that passes them.
const Doc kInitDoc({"Initializes a Line with a start point, end point, and line thickness.",
                    {"This constructor sets the start and end points, line thickness, and initializes the ruler to "
                     "None by default."},
                    {{"start", "The starting point of the line."},
                     {"end", "The ending point of the line."},
                     {"line_thickness", "The thickness of the line."}}},
                   {"以起点、终点和线宽初始化线条。", {"此构造函数设置起点、终点和线宽，并默认将标尺初始化为 None。"},
                    {{"start", "线条的起点。"}, {"end", "线条的终点。"}, {"line_thickness", "线条的粗细。"}}},
                   {"以起點、終點和線寬初始化線條。", {"此建構函式設定起點、終點和線寬，並預設將尺規初始化為 None。"},
                    {{"start", "線條的起點。"}, {"end", "線條的終點。"}, {"line_thickness", "線條的粗細。"}}});

// The two empty braces hold the places of the detail paragraphs and the parameter list, so that
// the last string lands in the place of the return description.
const Doc kStrDoc({"Returns a string representation of the line.", {}, {}, "The line as text."},
                  {"返回线条的字符串表示。", {}, {}, "线条的文本。"}, {"傳回線條的字串表示。", {}, {}, "線條的文字。"});

// "ALine. start: (x,y), end: (x,y), LT: t", each value as an f-string writes it, read in order.
Ref summary(const Call& c) {
    // Slot 0 is self, the only parameter in the __str__ signature.
    PyObject* self = c[0];
    // Each call reads the point from self again and then one axis of it. A start property
    // overridden in a subclass therefore runs twice, once for x and once for y.
    auto coordinate = [self](const char* point, const char* axis) {
        return pyrt::format(pyrt::getAttr(pyrt::getAttr(self, point).get(), axis).get());
    };
    // One statement per value fixes the reading order. C++ leaves the order of function arguments
    // open, so nesting these reads in the strFormat call could run overridden properties in
    // another order.
    Ref startX = coordinate("start", "x");
    Ref startY = coordinate("start", "y");
    Ref endX = coordinate("end", "x");
    Ref endY = coordinate("end", "y");
    Ref thickness = pyrt::format(pyrt::getAttr(self, "line_thickness").get());
    // The named Refs keep the five strings alive while their raw pointers are formatted. A line
    // from (1.0, 2.0) to (3.0, 2.0) with thickness 0.5 gives "ALine. start: (1.0,2.0), end:
    // (3.0,2.0), LT: 0.5".
    return pyrt::strFormat("ALine. start: (%U,%U), end: (%U,%U), LT: %U", startX.get(), startY.get(), endX.get(),
                           endY.get(), thickness.get());
}

void exec(pyrt::Module& m) {
    m.importFrom("abc", {"ABC", "abstractmethod"}, 0);
    m.importFrom("typing", {"Protocol", "Optional"}, 0);
    m.importFrom("IPlacement", {"IPoint", "IRuler"});

    m.protocol("ILine", {"Protocol"},
               {{"ruler", "Optional[IRuler]"}, {"start", "IPoint"}, {"end", "IPoint"}, {"line_thickness", "float"}},
               briefDoc(kBriefs, "ILine").c_str());
    // IBox repeats ILine's four fields instead of deriving from it, so a change to the shared
    // fields has to be made in both.
    m.protocol("IBox", {"Protocol"},
               {{"ruler", "Optional[IRuler]"}, {"start", "IPoint"}, {"end", "IPoint"}, {"line_thickness", "float"},
                {"corner_rounding", "float"}},
               briefDoc(kBriefs, "IBox").c_str());

    // Only line_thickness carries a Float check; start and end are annotated as IPoint but have no
    // check of their own. The ruler is not a parameter: each new line starts with None, and a
    // caller who wants one sets the attribute afterwards.
    m.define(m.cls("ALine")
                 .bases({"ILine"})
                 .doc(briefDoc(kBriefs, "ALine").c_str())
                 .method({"__init__",
                          {{"self"}, {"start", "IPoint"}, {"end", "IPoint"}, {"line_thickness", "float", Check::Float}},
                          nullptr, Check::Any, kInitDoc.c_str()},
                         bodies::setAttrs({{"start", bodies::arg("start")},
                                           {"end", bodies::arg("end")},
                                           {"line_thickness", bodies::arg("line_thickness")},
                                           {"ruler", bodies::constant(pyrt::none())}}))
                 .method({"__str__", {{"self"}}, "str", Check::Any, kStrDoc.c_str()}, summary));
}

}  // namespace

PYRT_MODULE(IOutlines, exec)
