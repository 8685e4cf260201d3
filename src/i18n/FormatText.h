#pragma once

#include <initializer_list>
#include <string>

namespace kavel {

// Fills the "%s", "%d" and "%.3d" fields of a translated message, left to
// right, with the given texts (numbers already written as they should appear).
// Fields beyond the texts stay; text inserted is not searched again.
std::string FormatText(std::string text, std::initializer_list<std::string> arguments);

}  // namespace kavel
