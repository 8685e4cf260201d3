#pragma once

#include <string>
#include <string_view>

namespace kavel {

// Case rules for the UTF-8 texts of file names, suffixes and templates.
// Letters outside ASCII (accented letters, Greek, Cyrillic, …) are mapped
// too; bytes that are not valid UTF-8 pass through unchanged.
std::string LowerCase(std::string_view text);

// Negative, zero or positive as `a` sorts before, with or after `b` when
// letter case is ignored.
int CompareTextIgnoringCase(std::string_view a, std::string_view b);

bool SameTextIgnoringCase(std::string_view a, std::string_view b);

// Replaces every occurrence of `pattern` (ASCII letters matched without
// regard to case) by `replacement`, scanning left to right without
// rescanning replaced text.
std::string ReplaceAllIgnoringCase(std::string_view text, std::string_view pattern, std::string_view replacement);

}  // namespace kavel
