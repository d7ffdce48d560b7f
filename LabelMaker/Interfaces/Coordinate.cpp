// Quorvi.LabelMaker.Interfaces.Coordinate: the unit value classes of the label model (Ruler,
// APair, PrintResolution, Points) over the protocols of IPlacement.
//
// IPlacement imports APair from here part-way through its own import; this module needs five
// names of IPlacement that exist by then, so only importing IPlacement first loads both.

#include "LabelMaker/Interfaces/Resolution.h"
#include "pyrt/Bodies.h"
#include "pyrt/Class.h"
#include "pyrt/Doc.h"
#include "pyrt/Module.h"

using pyrt::Call;
using pyrt::Check;
using pyrt::Ref;
namespace bodies = pyrt::bodies;

namespace {

// Builds four small value classes when the module loads and leaves their names there for the label
// model. Ruler and APair store their constructor arguments, Points hands its pair on to APair, and
// PrintResolution gets its methods from addResolutionMethods, with classFactor supplying the
// inch-to-millimetre factor. The two doc functions build their texts on first use and keep them
// for the life of the process.
const pyrt::Doc& resolutionDoc() {
    static const pyrt::Doc doc(
        {"Define the printer resolution in dots per inch or dots per mm.", {},
         {{"dots_per_unit", "The resolution in dots per unit."}, {"unit", "The unit: ScaleEnum.INCH or ScaleEnum.MM."}}},
        {"以每英寸点数或每毫米点数定义打印机分辨率。", {},
         {{"dots_per_unit", "每单位的点数分辨率。"}, {"unit", "单位：ScaleEnum.INCH 或 ScaleEnum.MM。"}}},
        {"以每英吋點數或每公釐點數定義印表機解析度。", {},
         {{"dots_per_unit", "每單位的點數解析度。"}, {"unit", "單位：ScaleEnum.INCH 或 ScaleEnum.MM。"}}});
    return doc;
}

const pyrt::Doc& pointsDoc() {
    static const pyrt::Doc doc(
        {"Initializes a new instance with the given x and y.", {},
         {{"x", "The first value, for example the horizontal position of a point."},
          {"y", "The second value, for example the vertical position of a point."}},
         "The initialized point."},
        {"使用给定的 x 和 y 初始化新实例。", {},
         {{"x", "第一个值，例如点的水平位置。"}, {"y", "第二个值，例如点的垂直位置。"}}, "初始化后的点。"},
        {"使用指定的 x 和 y 初始化新執行個體。", {},
         {{"x", "第一個值，例如點的水平位置。"}, {"y", "第二個值，例如點的垂直位置。"}}, "初始化後的點。"});
    return doc;
}

// The factor is read through the first argument, so a subclass that sets its own MM_PER_INCH is
// followed instead of the 25.4 set in exec.
Ref classFactor(const Call& c) { return pyrt::getAttr(c[0], "MM_PER_INCH"); }

void exec(pyrt::Module& m) {
    m.importFrom("typing", {"Protocol"}, 0);
    // During the import cycle these names are taken from a half-loaded IPlacement. Adding one that
    // it binds only after asking for APair would make the import fail.
    m.importFrom("IPlacement", {"ScaleEnum", "IPair", "IPoint", "IRuler", "IPrintResolution"});

    m.define(m.cls("Ruler").bases({"IRuler"}).method({"__init__", {{"self"}, {"scale", "ScaleEnum"}}},
                                                     bodies::store({"scale"})));
    m.define(m.cls("APair").bases({"IPair"}).method(
        {"__init__", {{"self"}, {"x", "float", Check::Float}, {"y", "float", Check::Float}}}, bodies::store({"x", "y"})));

    pyrt::ClassBuilder resolution = m.cls("PrintResolution");
    resolution.bases({"IPrintResolution"}).attr("MM_PER_INCH", pyrt::real(25.4).get());
    quorvi::addResolutionMethods(resolution, classFactor, resolutionDoc().c_str());
    m.define(resolution);

    // APair stands first among the bases, so the super call reaches its constructor, which stores
    // x and y. It is defined above because a base must exist before the class is built.
    m.define(m.cls("Points").bases({"APair", "IPoint"}).method(
        {"__init__", {{"self"}, {"x", "float", Check::Float}, {"y", "float", Check::Float}}, nullptr, Check::Any,
         pointsDoc().c_str()},
        bodies::superCall("__init__", {"x", "y"})));
}

}  // namespace

PYRT_MODULE(Coordinate, exec)
