/*
 * Swaps three locale variables for an object's lifetime and tests whether a named locale can be
 * loaded. The constructor saves each old value before assigning the new one; the destructor passes
 * the saved values through the same helper, so a variable that was unset becomes unset again.
 */
#include "support/LocaleEnvironment.h"

#include <cstdlib>

#include <locale.h>

namespace kavel::test {

namespace {

// One index serves this list, the constructor's values and saved_, so their order must agree.
constexpr const char* kVariables[] = {"LC_ALL", "LC_COLLATE", "LANG"};

void assign(const char* variable, const std::optional<std::string>& value) {
    if (value) setenv(variable, value->c_str(), 1);
    else unsetenv(variable);
}

}  // namespace

LocaleEnvironment::LocaleEnvironment(std::optional<std::string> all, std::optional<std::string> collate,
                                     std::optional<std::string> lang) {
    const std::optional<std::string> values[] = {std::move(all), std::move(collate), std::move(lang)};
    for (int i = 0; i < 3; ++i) {
        if (const char* old = std::getenv(kVariables[i])) saved_[i] = old;
        assign(kVariables[i], values[i]);
    }
}

LocaleEnvironment::~LocaleEnvironment() {
    for (int i = 0; i < 3; ++i) assign(kVariables[i], saved_[i]);
}

// Loads only the collation category, and leaves the process's current locale alone.
bool LocaleAvailable(const std::string& name) {
    const locale_t locale = newlocale(LC_COLLATE_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return false;
    freelocale(locale);
    return true;
}

}  // namespace kavel::test
