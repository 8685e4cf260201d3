#pragma once

#include <string>

namespace kavel {

// The English name of a language code ("de" → "German", "de_AT" → "German
// (Austria)") from Qt's table of languages; empty for a code the table does
// not know.
std::string LanguageDisplayName(const std::string& code);

}  // namespace kavel
