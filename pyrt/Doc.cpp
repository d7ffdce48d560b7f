/*
 * Builds one documentation string line by line, each addition bringing its own leading newline,
 * and remembers the group line separately so that later sections can still go in front of it.
 */
#include "pyrt/Doc.h"

namespace pyrt {

Doc::Doc(const Section& en, const Section& zh, const Section& tw, const Layout& layout) {
    text_ = "!";
    if (layout.lead) text_ += std::string("\n") + layout.lead;
    append(layout.englishMarker ? "@~English" : nullptr, en);
    append("@~Chinese", zh);
    append("@~Chinese-Traditional", tw);
    if (layout.group) tail_ = std::string("\n@ingroup ") + layout.group;
    text_ += tail_;
}

Doc& Doc::then(const Section& en, const Section& zh, const Section& tw) {
    // Cuts the group line off the end, where the constructor and each earlier then() left it;
    // without a group, tail_ is empty and nothing is removed.
    text_.resize(text_.size() - tail_.size());
    append("@~English", en);
    append("@~Chinese", zh);
    append("@~Chinese-Traditional", tw);
    text_ += tail_;
    return *this;
}

void Doc::append(const char* heading, const Section& s) {
    if (heading) text_ += std::string("\n") + heading;
    if (s.brief) text_ += std::string("\n@brief ") + s.brief;
    for (const char* line : s.details) text_ += std::string("\n") + line;
    for (const auto& [name, line] : s.params) text_ += std::string("\n@param ") + name + " " + line;
    if (s.returns) text_ += std::string("\n@return ") + s.returns;
}

}  // namespace pyrt
