#pragma once
// Exported constants of the Kiv writers: delimiters, framing characters and expansion limits.

namespace tarnkit {

// Starts a command given outside a form: "~".
extern const char KIVDelimeterSFCC[];
// Separates the parameters of a line: ";".
extern const char KIVDelimeterParams[];
// Ends every line: "\r\n" (the same text as VORNLineTerminator).
extern const char KIVLineTerminator[];
// The first preferred framing character: '*'.
extern const char KIVDataFrameChar;
// Never used as a framing character: '/'.
extern const char KIVDataFrameRestrictedChar;
// Smallest and largest text expansion; percentage font sizes scale to the largest.
extern const float KIVAlphaExpansionMin;
extern const float KIVAlphaExpansionMax;
// Published for applications; the writers do not read them.
extern const float KIVTwoByteExpansionMin;
extern const float KIVTwoByteExpansionMax;

}  // namespace tarnkit
