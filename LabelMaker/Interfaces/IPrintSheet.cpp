// Quorvi.LabelMaker.Interfaces.IPrintSheet: the label protocol. A label holds the objects that are
// printed and raw printer-language text, and gives the text sent to a printer; its three
// operations are abstract.

#include "LabelMaker/Interfaces/Interface.h"

namespace {

using namespace interfaces;

// Publishes a single protocol for a label: a name, two ways to add content, and a text form for
// the printer. PYRT_MODULE runs exec, which imports Protocol and then defines the class in one
// chain from the texts kept here. The methods have no working bodies, so the behavior comes from
// the classes that implement the protocol.
const quorvi::Brief kBriefs[] = {
    {"IPrintSheet", {"Label is the container for other objects that are printed."}, {"标签是其他待打印对象的容器。"},
     {"標籤是其他待列印物件的容器。"}},
};

// The text describes a parameter that bears the same name as its method, add_object.
const Doc kAddObjectDoc({"Add object that can be converted to printer language syntax.", {},
                         {{"add_object", "The object to add."}}},
                        {"添加可转换为打印机语言语法的对象。", {}, {{"add_object", "要添加的对象。"}}},
                        {"新增可轉換為印表機語言語法的物件。", {}, {{"add_object", "要新增的物件。"}}});

// Built from two sections: the first has the summary and the parameter, and the one joined with
// then has a null summary and only the two paragraphs on the caller's duty to supply valid syntax.
const Doc kAddRawContentDoc =
    Doc({"Raw content added to label for cases where custom content needs to be added.", {},
         {{"raw_content", "The raw content to add."}}},
        {"在需要添加自定义内容时，添加到标签的原始内容。", {}, {{"raw_content", "要添加的原始内容。"}}},
        {"在需要新增自訂內容時，新增到標籤的原始內容。", {}, {{"raw_content", "要新增的原始內容。"}}})
        .then({nullptr,
               {"Adding raw content allows adding of printer language commands or other features that may not be "
                "available.",
                "No formatting of content is done. Caller responsible for making sure content follows printer "
                "language syntax."}},
              {nullptr,
               {"添加原始内容可以加入打印机语言命令或其他可能尚未提供的功能。",
                "不对内容做任何格式化。调用者负责确保内容符合打印机语言语法。"}},
              {nullptr,
               {"新增原始內容可以加入印表機語言命令或其他可能尚未提供的功能。",
                "不對內容做任何格式化。呼叫者負責確保內容符合印表機語言語法。"}});

// Empty braces skip the details and parameters so that the last string is the return description.
const Doc kStrDoc({"Returns the string that can be sent to printer.", {}, {}, "The printer language text."},
                  {"返回可发送到打印机的字符串。", {}, {}, "打印机语言文本。"},
                  {"傳回可傳送到印表機的字串。", {}, {}, "印表機語言文字。"});

void exec(pyrt::Module& m) {
    m.importFrom("abc", {"ABC", "abstractmethod"}, 0);
    m.importFrom("typing", {"Protocol"}, 0);

    // The bodies return None, so an implementation that calls super gets nothing back. Because the
    // methods are abstract, Python refuses to create an instance of a subclass until it defines
    // all three. Raw content is checked to be a str, whereas an added object may be of any type.
    m.define(m.cls("IPrintSheet")
                 .bases({"Protocol"})
                 .doc(briefDoc(kBriefs, "IPrintSheet").c_str())
                 .fields({{"name", "str"}})
                 .abstractMethod({"add_object", {{"self"}, {"add_object", "object"}}, "None", Check::Any,
                                  kAddObjectDoc.c_str()},
                                 bodies::none())
                 .abstractMethod({"add_raw_content", {{"self"}, {"raw_content", "str", Check::Str}}, "None", Check::Any,
                                  kAddRawContentDoc.c_str()},
                                 bodies::none())
                 .abstractMethod({"__str__", {{"self"}}, "str", Check::Any, kStrDoc.c_str()}, bodies::none()));
}

}  // namespace

PYRT_MODULE(IPrintSheet, exec)
