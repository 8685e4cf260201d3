#pragma once

#include <string>
#include <string_view>

namespace kavel {

// Looks up the program's own English text in the active message catalog and
// returns the translation, or the text itself when there is none.
std::string Translate(std::string_view text);

}  // namespace kavel
