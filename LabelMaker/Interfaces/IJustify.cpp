// Quorvi.LabelMaker.Interfaces.IJustify: the protocol of label objects that carry an alignment.

#include "LabelMaker/Interfaces/Interface.h"

namespace {

using namespace interfaces;

// Declares a protocol whose one member is an alignment of type AlignEnum. Protocols are
// structural, so for a type checker an object with a matching attribute fits without inheriting
// from it.
constexpr const char* kBrief = "A protocol defining the interface for Alignment classes.";
const Doc kJustifyDoc({kBrief}, {"定义对齐类接口的协议。"}, {"定義對齊類別介面的協定。"},
                      {.lead = kBrief, .group = "Interface"});

void exec(pyrt::Module& m) {
    m.importFrom("enum", {"Enum"}, 0);
    m.importFrom("typing", {"Protocol"}, 0);
    m.importFrom("IOrient", {"AlignEnum"});

    m.protocol("IJustify", {"Protocol"}, {{"alignment", "AlignEnum"}}, kJustifyDoc.c_str());
}

}  // namespace

PYRT_MODULE(IJustify, exec)
