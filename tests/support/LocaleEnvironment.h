#pragma once

#include <optional>
#include <string>

namespace kavel::test {

// Sets the variables that name the user's locale for the life of the object
// (an empty optional unsets one) and puts the old values back afterwards.
class LocaleEnvironment {
public:
    LocaleEnvironment(std::optional<std::string> all, std::optional<std::string> collate,
                      std::optional<std::string> lang);
    ~LocaleEnvironment();
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

private:
    std::optional<std::string> saved_[3];
};

// LC_ALL set to the locale, the other two unset.
struct UserLocale : LocaleEnvironment {
    explicit UserLocale(const std::string& name) : LocaleEnvironment(name, std::nullopt, std::nullopt) {}
};

// True when this machine has the locale generated; scripts/setup generates
// de_DE.UTF-8.
bool LocaleAvailable(const std::string& name);

}  // namespace kavel::test
