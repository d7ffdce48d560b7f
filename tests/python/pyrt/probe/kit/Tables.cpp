// Constructors written as tables of attributes (setAttrs, chain), documentation sections without a
// brief, and comparisons.

#include "pyrt/Bodies.h"
#include "pyrt/Class.h"
#include "pyrt/Doc.h"
#include "pyrt/Module.h"

using pyrt::Call;
using pyrt::Check;
using pyrt::Ref;
namespace bodies = pyrt::bodies;

namespace {

// Raises ValueError when self.fail is true: a step that stops the chain.
Ref maybeFail(const Call& c) {
    // When this raises, the steps after it in Tag's constructor do not run, so the object has no
    // size yet.
    if (pyrt::truth(pyrt::getAttr(c[0], "fail").get())) pyrt::fail(PyExc_ValueError, "step failed");
    return pyrt::none();
}

// The operands' own comparison decides the order: less(1, 2) is True, and less(2, 2) is False.
Ref less(const Call& c) { return pyrt::boolean(pyrt::compare(c[0], c[1], Py_LT)); }

void exec(pyrt::Module& m) {
    m.importFrom("enum", {"Enum"}, 0);
    m.enumeration("Kind", {{"PLAIN", 0}, {"FANCY", 1}});

    // Both constants are created once, while the module loads, and go to each new Base. They are
    // immutable; a list given this way would be shared by all instances.
    m.define(m.cls("Base").method({"__init__", {{"self"}}},
                                  bodies::setAttrs({{"trail", bodies::constant(pyrt::str("base"))},
                                                    {"fail", bodies::constant(pyrt::boolean(false))}})));
    // The order of the steps matters. Base's constructor sets fail to False, so the argument must
    // be stored after it, and maybeFail must come after that to see it. Tag("a", fail=True) thus
    // gets name, kind and count before the error. The defaults belong to the last two parameters,
    // 1.0 to size and False to fail; label is required.
    m.define(m.cls("Tag").bases({"Base"}).method(
        {"__init__", {{"self"}, {"label", "str", Check::Str}, {"size", "float", Check::Float}, {"fail", "bool"}}},
        bodies::chain({bodies::superCall("__init__", {}),
                       bodies::setAttrs({{"name", bodies::arg("label")},
                                         {"kind", bodies::global("Kind", "PLAIN")},
                                         {"count", bodies::constant(pyrt::integer(0))},
                                         {"fail", bodies::arg("fail")}}),
                       maybeFail, bodies::setAttrs({{"size", bodies::arg("size")}})}),
        {pyrt::real(1.0).get(), Py_False}));

    m.add("DOC_PARAMS_ONLY", pyrt::str(pyrt::Doc({nullptr, {}, {{"a", "The a."}}}, {nullptr, {}, {{"a", "甲。"}}},
                                                 {nullptr, {}, {{"a", "甲。"}}}, {.lead = "Brief."})
                                           .text()));
    m.def({"less", {{"a"}, {"b"}}, "bool"}, less);
}

}  // namespace

PYRT_MODULE(Tables, exec)
