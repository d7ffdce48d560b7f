/*
 * Gives the shared characters and limits their single definitions, so a store to one of the
 * atomics reaches the code in other source files too.
 */
#include "tarnkit/labelmaker/vorn/VornConstants.h"

namespace tarnkit {

const char VORNLineTerminator[] = "\r\n";
std::atomic<char> VORNDelimeterParams{','};
std::atomic<char> VORNCmdPostChar{' '};
std::atomic<char> VORNDataFrameChar{'"'};
const char VORNDataFrameRestrictedChar = '\\';
const float VORNAlphaExpansionMin = 1.0f;
const float VORNAlphaExpansionMax = 10.0f;
const float VORNTwoByteExpansionMin = 1.0f;
const float VORNTwoByteExpansionMax = 10.0f;

}  // namespace tarnkit
