// Character-set names of the form ISO-8859-n and the strict conversion into them through iconv.

#include <iconv.h>

#include <cerrno>
#include <string_view>

#include "tarnkit/labelmaker/stackwright/StackwrightCore.h"

namespace tarnkit::stackwright {
namespace {

constexpr std::string_view kPrefix = "ISO-8859-";

struct ParsedName {
    int part = 0;
    bool endsAtNumber = false;
};

// The decimal number right after the prefix (leading zeros allowed), and whether it ends the name.
std::optional<ParsedName> parseName(std::string_view name) {
    if (!name.starts_with(kPrefix)) return std::nullopt;
    std::size_t i = kPrefix.size();
    long value = 0;
    const std::size_t first = i;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9') {
        if (value < 1000) value = value * 10 + (name[i] - '0');  // anything this large is refused
        ++i;
    }
    if (i == first) return std::nullopt;
    return ParsedName{static_cast<int>(value), i == name.size()};
}

bool isAcceptedPart(int n) { return (n >= 1 && n <= 9) || n == 13 || n == 15; }

bool isAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

class Converter {
public:
    explicit Converter(const char* to) : cd_(iconv_open(to, "UTF-8")) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

}  // namespace

std::optional<int> charsetPart(const std::string& name, const Rules& rules) {
    const auto parsed = parseName(name);
    if (!parsed || !isAcceptedPart(parsed->part)) return std::nullopt;
    if (rules.charsetNameEndsAtNumber && !parsed->endsAtNumber) return std::nullopt;
    return parsed->part;
}

int charsetEci(const std::string& name) {
    const auto parsed = parseName(name);
    return parsed ? parsed->part + 2 : 0;
}

std::optional<Bytes> convertToCharset(const std::string& utf8, const std::optional<std::string>& name) {
    int part = 1;
    if (name && name->find_first_not_of(" \t") != std::string::npos) {
        // The converter knows exactly the names ISO-8859-n; its own name is built here, so no
        // caller text (with iconv's //TRANSLIT or //IGNORE suffixes) ever reaches iconv.
        const auto parsed = parseName(*name);
        if (!parsed || !parsed->endsAtNumber || !isAcceptedPart(parsed->part)) return std::nullopt;
        part = parsed->part;
    }
    // Every ISO-8859 part holds ASCII as it is.
    if (isAscii(utf8)) return Bytes(utf8.begin(), utf8.end());

    const std::string target = std::string(kPrefix) + std::to_string(part);
    Converter converter(target.c_str());
    if (!converter.ok()) return std::nullopt;
    Bytes out(utf8.size());  // one byte per character at most
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* outPtr = reinterpret_cast<char*>(out.data());
    std::size_t outLeft = out.size();
    if (iconv(converter.get(), &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;  // EILSEQ: no place in the set; EINVAL: broken UTF-8 at the end
    if (iconv(converter.get(), nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace tarnkit::stackwright
