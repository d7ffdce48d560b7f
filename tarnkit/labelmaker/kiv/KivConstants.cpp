/*
 * Defines each constant once; including the header gives these const objects external linkage,
 * which namespace-scope constants would otherwise lack in C++.
 */
#include "tarnkit/labelmaker/kiv/KivConstants.h"

namespace tarnkit {

const char KIVDelimeterSFCC[] = "~";
const char KIVDelimeterParams[] = ";";
const char KIVLineTerminator[] = "\r\n";
const char KIVDataFrameChar = '*';
const char KIVDataFrameRestrictedChar = '/';
const float KIVAlphaExpansionMin = 0.0f;
const float KIVAlphaExpansionMax = 139.0f;
const float KIVTwoByteExpansionMin = 0.0f;
const float KIVTwoByteExpansionMax = 63.0f;

}  // namespace tarnkit
