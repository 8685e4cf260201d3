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

NameCollation::Key NameCollation::KeyOf(std::string_view name) const {
    Key key{LowerCase(name), std::string()};
    if (locale_ != static_cast<locale_t>(nullptr)) {
        // The transformed text compares by its bytes as the text collates.
        const std::size_t length = strxfrm_l(nullptr, key.Lowered.c_str(), 0, locale_);
        key.Collated.resize(length + 1);
        strxfrm_l(key.Collated.data(), key.Lowered.c_str(), length + 1, locale_);
        key.Collated.resize(length);
    }
    return key;
}

int NameCollation::Compare(const Key& a, const Key& b) {
    if (const int collated = a.Collated.compare(b.Collated)) return sign(collated);
    return sign(a.Lowered.compare(b.Lowered));
}

}  // namespace kavel
