#pragma once
// Caller texts placed into Kiv command text.
//
// Free data (text, barcode data, RFID data, verify header and trailer) stands between two copies
// of a character that does not occur in it, so it cannot end its frame early. Unframed single-line
// fields (a form name, a font name, a magnification, passwords, masks, keys, a field tag) have no
// frame: a CR, LF or ";" inside them would end the line or add parameters, so they are refused
// with Exception("InvalidArgument", "Invalid [<field>] data: ...") naming the field, never the
// value. Ordinary texts pass through unchanged.

#include <string>
#include <string_view>

namespace tarnkit {

// The framing character as command text: codes up to 127 as themselves, 128..255 as the Unicode
// code points U+0080..U+00FF in UTF-8 (two bytes), like the rest of the text.
std::string kivFrameCharText(unsigned char c);
// The data between two copies of KIV::getPrintableDataFrameChar(data).
std::string kivFramed(const std::string& data);
// Refuses CR, LF and KIVDelimeterParams in an unframed field; returns the value unchanged.
const std::string& checkKivField(std::string_view field, const std::string& value);

}  // namespace tarnkit
