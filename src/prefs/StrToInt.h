#pragma once

#include <optional>
#include <string_view>

namespace kavel {

// Integer texts as the preferences file and the command line write them:
// decimal digits with an optional sign, or "$", "0x" or "0X" followed by
// hexadecimal digits; nothing else may stand before or after them, and the
// value must fit an int.
std::optional<int> TryStrToInt(std::string_view text);

// As TryStrToInt, raising EConvertError "'text' is not a valid integer value".
int StrToInt(std::string_view text);

}  // namespace kavel
