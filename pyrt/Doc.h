#pragma once
// The package's three-language documentation texts.
//
// A text is the line "!", then the sections "@~English", "@~Chinese" and "@~Chinese-Traditional",
// each "@brief <sentence>" followed by its detail lines, "@param <name> <text>" lines and a
// "@return <text>" line where they apply, and, for the interface modules, a closing
// "@ingroup <group>". A module keeps its texts as one table of Doc values.
//
//   !
//   <lead>                       (Layout::lead: the brief once more before the sections)
//   @~English
//   @brief Sets the ruler.
//   <details...>
//   @param ruler The ruler.
//   @return ...
//   @~Chinese
//   ...
//   @~Chinese-Traditional
//   ...
//   @ingroup Interface           (Layout::group)

#include <string>
#include <utility>
#include <vector>

namespace pyrt {

// One language's section.
struct Section {
    const char* brief;  // NULL: no "@brief" line (a section of parameter lines only)
    std::vector<const char*> details = {};
    std::vector<std::pair<const char*, const char*>> params = {};
    const char* returns = nullptr;
};

// The variants of the layout.
struct Layout {
    const char* lead = nullptr;   // a line between "!" and the first section
    const char* group = nullptr;  // "@ingroup <group>" as the last line
    bool englishMarker = true;    // false: the English section has no "@~English" line
};

class Doc {
public:
    Doc(const Section& en, const Section& zh, const Section& tw, const Layout& layout = {});
    // Further sections appended after the three (a second set, as some texts carry).
    Doc& then(const Section& en, const Section& zh, const Section& tw);

    const std::string& text() const { return text_; }
    const char* c_str() const { return text_.c_str(); }

private:
    void append(const char* heading, const Section& section);
    std::string text_;
    std::string tail_;  // the group line, kept last
};

}  // namespace pyrt
