// Quorvi.LabelMaker.Interfaces.IOrient: the rotation and alignment enumerations and the rotation
// protocol that the label model's modules import (values as the C++ label model's).

#include <string>

#include "LabelMaker/Interfaces/InterfaceDoc.h"
#include "pyrt/Module.h"

namespace {

// Publishes a Python module holding two enumerations and a one-field protocol. PYRT_MODULE hands
// the module to exec, which imports the Python bases first and then adds each class with a text
// that doc looks up in this table. An entry is found by class name and carries English, Simplified
// Chinese and Traditional Chinese wording, so a renamed class needs its key renamed too.
const quorvi::Brief kBriefs[] = {
    {"RotateEnum",
     {"Rotation of an object on the label.",
      {"- NONE: Not rotated.", "- CLOCKWISE: Rotated 90 degrees clockwise.",
       "- COUNTER_CLOCKWISE: Rotated 90 degrees counter-clockwise.", "- INVERTED: Rotated 180 degrees."}},
     {"标签上对象的旋转。",
      {"- NONE: 不旋转。", "- CLOCKWISE: 顺时针旋转 90 度。", "- COUNTER_CLOCKWISE: 逆时针旋转 90 度。",
       "- INVERTED: 旋转 180 度。"}},
     {"標籤上物件的旋轉。",
      {"- NONE: 不旋轉。", "- CLOCKWISE: 順時針旋轉 90 度。", "- COUNTER_CLOCKWISE: 逆時針旋轉 90 度。",
       "- INVERTED: 旋轉 180 度。"}}},
    {"AlignEnum",
     {"Alignment of an object on the label.",
      {"- LEFT: Left alignment.", "- CENTER: Center alignment.", "- RIGHT: Right alignment."}},
     {"标签上对象的对齐方式。", {"- LEFT: 左对齐。", "- CENTER: 居中对齐。", "- RIGHT: 右对齐。"}},
     {"標籤上物件的對齊方式。", {"- LEFT: 靠左對齊。", "- CENTER: 置中對齊。", "- RIGHT: 靠右對齊。"}}},
    {"IRotation", {"The rotation of an object on the label."}, {"标签上对象的旋转。"}, {"標籤上物件的旋轉。"}},
};

std::string doc(const char* name) { return quorvi::briefDoc(kBriefs, name); }

void exec(pyrt::Module& m) {
    // Enum and Protocol have to be in the module before the calls below, which build on them.
    m.importFrom("enum", {"Enum"}, 0);
    m.importFrom("typing", {"Protocol"}, 0);
    // Numbering starts at 0 here but at 1 in AlignEnum, so LEFT is 1 and no alignment has the
    // value 0.
    m.enumeration("RotateEnum", {{"NONE", 0}, {"CLOCKWISE", 1}, {"COUNTER_CLOCKWISE", 2}, {"INVERTED", 3}},
                  doc("RotateEnum").c_str());
    m.enumeration("AlignEnum", {{"LEFT", 1}, {"CENTER", 2}, {"RIGHT", 3}}, doc("AlignEnum").c_str());
    m.protocol("IRotation", {"Protocol"}, {{"rotation", "RotateEnum"}}, doc("IRotation").c_str());
}

}  // namespace

PYRT_MODULE(IOrient, exec)
