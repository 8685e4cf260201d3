#include "i18n/NameCollation.h"

#include <string.h>

#include "i18n/TextCase.h"

namespace kavel {

namespace {

int sign(int value) { return (value > 0) - (value < 0); }

// Null when the locale is not installed; the order is then the bytes'.
locale_t collationOf(const char* localeName) {
    return newlocale(LC_COLLATE_MASK, localeName, static_cast<locale_t>(nullptr));
}

}  // namespace

NameCollation::NameCollation() : locale_(collationOf("")) {}

NameCollation::NameCollation(const std::string& localeName) : locale_(collationOf(localeName.c_str())) {}

NameCollation::~NameCollation() {
    if (locale_ != static_cast<locale_t>(nullptr)) freelocale(locale_);
}

int NameCollation::Compare(std::string_view a, std::string_view b) const {
    const std::string lowerA = LowerCase(a);
    const std::string lowerB = LowerCase(b);
    if (locale_ != static_cast<locale_t>(nullptr)) {
        // Collation may call different texts equal; the bytes decide then,
        // so the order stays total.
        if (const int collated = strcoll_l(lowerA.c_str(), lowerB.c_str(), locale_)) return sign(collated);
    }
    return sign(lowerA.compare(lowerB));
}

}  // namespace kavel
