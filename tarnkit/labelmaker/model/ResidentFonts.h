#pragma once
// The printer's resident scalable fonts: name to font file name.

#include <map>
#include <string>

namespace tarnkit {

class ResidentFonts {
public:
    ResidentFonts() = delete;
    // One shared table, built on first use.
    static const std::map<std::string, std::string>& names();
};

}  // namespace tarnkit
