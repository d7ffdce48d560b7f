#pragma once
// Checks for caller data placed into Vorn command text.
//
// Vorn frames data with VORNDataFrameChar and has no escape, so a framing character, CR or LF
// inside framed data would end the string early and could inject whole commands; an unquoted
// single-line field (a name, a password, a tag) must not hold CR, LF, the parameter delimiter or
// a framing character.
// Both refusals throw Exception("InvalidArgument", "Invalid [<field>] data: ...") naming the field.
// Ordinary data passes through unchanged.

#include <string>
#include <string_view>

namespace tarnkit {

// The data between two framing characters ("%c%@%c").
std::string vornFramedData(std::string_view field, std::string_view data);
// Refuses framed data that would break its frame; returns the data unchanged.
const std::string& checkVornFramedData(std::string_view field, const std::string& data);
// Refuses CR, LF, VORNDelimeterParams and VORNDataFrameChar in an unquoted field; returns the
// value unchanged.
const std::string& checkVornField(std::string_view field, const std::string& value);

}  // namespace tarnkit
