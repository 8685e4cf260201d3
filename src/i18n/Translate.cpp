#include "i18n/Translate.h"

namespace kavel {

// No catalog is loaded yet: every text stands for itself.
std::string Translate(std::string_view text) { return std::string(text); }

}  // namespace kavel
