#pragma once
// Documentation texts of the interface modules: the three-language layout in the group
// "Interface". A module keeps its class texts as one table of briefs:
//
//   const quorvi::Brief kBriefs[] = {
//       {"IRuler", {"The units ..."}, {"平面内..."}, {"平面內..."}},
//   };
//   m.protocol("IRuler", {"Protocol"}, {{"scale", "ScaleEnum"}}, quorvi::briefDoc(kBriefs, "IRuler").c_str());

#include <cstddef>
#include <cstring>
#include <string>

#include "pyrt/Doc.h"

namespace quorvi {

inline pyrt::Doc interfaceDoc(const pyrt::Section& en, const pyrt::Section& zh, const pyrt::Section& tw) {
    return pyrt::Doc(en, zh, tw, {.group = "Interface"});
}

// The class text of one protocol, enumeration or class.
struct Brief {
    const char* name;
    pyrt::Section en;
    pyrt::Section zh;
    pyrt::Section tw;
};

// The text of `name` in a module's table; an empty text for a name the table lacks.
template <std::size_t N>
std::string briefDoc(const Brief (&table)[N], const char* name) {
    for (const Brief& b : table) {
        if (std::strcmp(b.name, name) == 0) return interfaceDoc(b.en, b.zh, b.tw).text();
    }
    return {};
}

}  // namespace quorvi
