#pragma once
// Documentation texts of the interface modules: the three-language layout in the group "Interface".

#include "pyrt/Doc.h"

namespace quorvi {

inline pyrt::Doc interfaceDoc(const pyrt::Section& en, const pyrt::Section& zh, const pyrt::Section& tw) {
    return pyrt::Doc(en, zh, tw, {.group = "Interface"});
}

}  // namespace quorvi
