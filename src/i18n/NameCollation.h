#pragma once

#include <locale.h>

#include <string>
#include <string_view>

namespace kavel {

// Case-insensitive order of file names as the user's language sorts them:
// "Émile" goes with the "e"s under a German or French locale. Both names are
// lower-cased first and then collated with the locale's rules; under the C
// locale, or when the locale is not available on this machine, the
// lower-cased names go in byte order. Only this object's collation is
// affected, never the process's locale, so number formatting stays as it is.
class NameCollation {
public:
    // The collation the environment names: LC_ALL, LC_COLLATE or LANG, the
    // first of them that is set.
    NameCollation();
    // The collation of the named locale, e.g. "de_DE.UTF-8".
    explicit NameCollation(const std::string& localeName);
    ~NameCollation();
    NameCollation(const NameCollation&) = delete;
    NameCollation& operator=(const NameCollation&) = delete;

    // Negative, zero or positive as a sorts before, with or after b. Zero
    // only when both are the same text after lower-casing.
    int Compare(std::string_view a, std::string_view b) const;

    // What Compare works out of one name on every call, worked out once, so
    // that sorting many names transforms each name only once.
    struct Key {
        std::string Lowered;
        std::string Collated;
    };
    Key KeyOf(std::string_view name) const;
    // The same sign as Compare gives for the two names.
    static int Compare(const Key& a, const Key& b);

private:
    locale_t locale_;
};

}  // namespace kavel
