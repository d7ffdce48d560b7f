#pragma once
// Exported constants of the Vorn writers. The three modifiable characters are read at every use,
// so changing one changes all text produced afterwards (process-wide, for every thread).

#include <atomic>

namespace tarnkit {

// Ends lines and commands: "\r\n".
extern const char VORNLineTerminator[];
// Separates the parameters of a line: ','.
extern std::atomic<char> VORNDelimeterParams;
// Written after every command word: ' '.
extern std::atomic<char> VORNCmdPostChar;
// Encloses free data: '"'.
extern std::atomic<char> VORNDataFrameChar;
// Published only: '\\'.
extern const char VORNDataFrameRestrictedChar;
extern const float VORNAlphaExpansionMin;
// Largest text expansion; percentage font sizes scale to it.
extern const float VORNAlphaExpansionMax;
extern const float VORNTwoByteExpansionMin;
extern const float VORNTwoByteExpansionMax;

}  // namespace tarnkit
