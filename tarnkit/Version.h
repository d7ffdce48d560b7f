#pragma once
// The library's version, as exported constants.

namespace tarnkit {

extern const double TarnkitVersionNumber;
extern const char* const TarnkitVersionString;

}  // namespace tarnkit
