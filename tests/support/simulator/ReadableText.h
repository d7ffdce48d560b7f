#pragma once
// What a printer received, as text a person can read: one output line per received line (CR LF
// or LF ends a line), each after the indent; printable ASCII and tabs as they are, every other
// byte as \xNN.

#include <string>
#include <string_view>

namespace tarnkit::test {

std::string readableText(std::string_view bytes, std::string_view indent = "    ");

}  // namespace tarnkit::test
