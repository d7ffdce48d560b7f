#pragma once
// Free data in Kiv commands stands between two copies of a character that does not occur in it.

#include <string>

namespace tarnkit {

// The framing character as command text: codes up to 127 as themselves, 128..255 as the Unicode
// code points U+0080..U+00FF in UTF-8 (two bytes), like the rest of the text.
std::string kivFrameCharText(unsigned char c);
// The data between two copies of KIV::getPrintableDataFrameChar(data).
std::string kivFramed(const std::string& data);

}  // namespace tarnkit
