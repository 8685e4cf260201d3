#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavel {

// The one-value form in which a multi-line code block is kept in the
// preferences file: lines separated by commas, a line quoted when it holds a
// blank, a control character, a double quote or a comma.
std::string EncodeCommaText(const std::vector<std::string>& lines);

// Reads the form back. It is lenient with hand-edited values: blanks around
// items are skipped, an unquoted blank separates items like a comma, a missing
// closing quote takes the rest of the text. A trailing comma adds no line.
// A NUL byte ends the text.
std::vector<std::string> DecodeCommaText(std::string_view text);

}  // namespace kavel
