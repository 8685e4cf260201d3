/*
 * Checks how file names are sorted under a named locale and under the one the environment names.
 * Both ways sort the same four names and compare them with one of two fixed orders: the plain byte
 * order, which also serves unknown locales, or the German one. A further test holds the
 * precomputed sort keys to the direct comparison. Cases that need the German locale are skipped
 * where it is not installed.
 */
#include "i18n/NameCollation.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/LocaleEnvironment.h"

namespace kavel {
namespace {

using test::LocaleAvailable;

const char* const kGerman = "de_DE.UTF-8";
const std::vector<std::string> kNames = {"zoe.jpg", "Émile.jpg", "eva.jpg", "Zeta.jpg"};
// Case is ignored for ASCII letters, so "Zeta" precedes "zoe" by its second letter. "É" starts
// with the byte C3 in UTF-8, above all ASCII, and so comes last.
const std::vector<std::string> kByteOrder = {"eva.jpg", "Zeta.jpg", "zoe.jpg", "Émile.jpg"};
// Here "É" counts as a kind of "e", and "m" before "v" puts "Émile" ahead of "eva".
const std::vector<std::string> kGermanOrder = {"Émile.jpg", "eva.jpg", "Zeta.jpg", "zoe.jpg"};

// Sorts a copy, so kNames keeps its unsorted start for each case.
std::vector<std::string> sorted(const NameCollation& collation) {
    std::vector<std::string> names = kNames;
    std::sort(names.begin(), names.end(),
              [&collation](const std::string& a, const std::string& b) { return collation.Compare(a, b) < 0; });
    return names;
}

// GTEST_SKIP returns from this helper only, so a caller must check IsSkipped afterwards and return
// itself.
void skipWithoutGerman() {
    if (!LocaleAvailable(kGerman)) GTEST_SKIP() << kGerman << " is not generated here (scripts/setup makes it)";
}

struct NamedLocaleCase {
    const char* locale;
    // Points to one of the order lists above, which live as long as the program.
    const std::vector<std::string>* order;
};

void PrintTo(const NamedLocaleCase& c, std::ostream* out) { *out << c.locale; }

class NamedLocale : public testing::TestWithParam<NamedLocaleCase> {};

TEST_P(NamedLocale, SortsCaseInsensitivelyByItsRules) {
    const NamedLocaleCase& c = GetParam();
    // The std::string makes this a comparison of the text; two char pointers would be compared by
    // address.
    if (c.locale == std::string(kGerman)) skipWithoutGerman();
    if (IsSkipped()) return;
    const NameCollation collation(c.locale);
    EXPECT_EQ(sorted(collation), *c.order);
    // Names that differ only in case are equal, not merely neighbours, in every locale tested.
    EXPECT_EQ(collation.Compare("Beach.JPG", "beach.jpg"), 0);
    EXPECT_LT(collation.Compare("a.jpg", "B.jpg"), 0);
}

INSTANTIATE_TEST_SUITE_P(Locales, NamedLocale,
                         testing::Values(NamedLocaleCase{"C", &kByteOrder}, NamedLocaleCase{"POSIX", &kByteOrder},
                                         NamedLocaleCase{"C.UTF-8", &kByteOrder},
                                         NamedLocaleCase{"no_SUCH.locale", &kByteOrder},
                                         NamedLocaleCase{kGerman, &kGermanOrder}),
                         [](const auto& info) {
                             std::string name = info.param.locale;
                             // Test names may hold only letters, digits and underscores, so
                             // "C.UTF-8" becomes "C_UTF_8".
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

// Names whose order turns on case, digits, accents, punctuation, characters
// the rules count alike, and bytes that are not UTF-8.
const std::vector<std::string> kTrickyNames = {
    "",          "a",          "A",          "a.jpg",      "A.JPG",      "a10.jpg",     "a2.jpg",    "a02.jpg",
    "a-b.jpg",   "a_b.jpg",    "a b.jpg",    "ab.jpg",     ".hidden",    "Émile.jpg",   "emile.jpg", "Emile.jpg",
    "e\xcc\x81mile.jpg",     "straße.jpg", "strasse.jpg", "STRASSE.jpg", "Ærø.jpg",    "zoe.jpg",   "Zoë.jpg",
    "\xff.jpg", "\xc3.jpg",   "a\xe9.jpg", "a\xc3\xa9.jpg", "\x80\x80.jpg", "ΣΊΣΥΦΟΣ.jpg", "σίσυφος.jpg",
};

// Every name meets every other in both directions, and itself as well. The two results must be
// equal and not just agree in sign. Comparing keys needs no collation object, but both keys here
// come from the same one.
TEST_P(NamedLocale, KeysOrderNamesAsTheComparisonDoes) {
    const NamedLocaleCase& c = GetParam();
    if (c.locale == std::string(kGerman)) skipWithoutGerman();
    if (IsSkipped()) return;
    const NameCollation collation(c.locale);
    for (const std::string& a : kTrickyNames)
        for (const std::string& b : kTrickyNames)
            EXPECT_EQ(NameCollation::Compare(collation.KeyOf(a), collation.KeyOf(b)), collation.Compare(a, b))
                << testing::PrintToString(a) << " against " << testing::PrintToString(b);
}

// Which variable names the collation: LC_ALL over LC_COLLATE over LANG.
struct EnvironmentCase {
    const char* name;
    std::optional<std::string> all;
    std::optional<std::string> collate;
    std::optional<std::string> lang;
    const std::vector<std::string>* order;
};

void PrintTo(const EnvironmentCase& c, std::ostream* out) { *out << c.name; }

class UserEnvironment : public testing::TestWithParam<EnvironmentCase> {};

// The variables must be in place before NameCollation() is built, since without an argument it
// takes its locale from them.
TEST_P(UserEnvironment, NamesTheCollation) {
    skipWithoutGerman();
    if (IsSkipped()) return;
    const EnvironmentCase& c = GetParam();
    const test::LocaleEnvironment environment(c.all, c.collate, c.lang);
    EXPECT_EQ(sorted(NameCollation()), *c.order);
}

// Each row sets a variable against a weaker one with another value: in "AllCOverLang" the C of
// LC_ALL beats German in both others. A locale that does not exist gives the byte order and no
// error.
INSTANTIATE_TEST_SUITE_P(
    Variables, UserEnvironment,
    testing::Values(EnvironmentCase{"Nothing", std::nullopt, std::nullopt, std::nullopt, &kByteOrder},
                    EnvironmentCase{"Lang", std::nullopt, std::nullopt, kGerman, &kGermanOrder},
                    EnvironmentCase{"Collate", std::nullopt, kGerman, "C", &kGermanOrder},
                    EnvironmentCase{"AllOverLang", kGerman, std::nullopt, "C", &kGermanOrder},
                    EnvironmentCase{"AllCOverLang", "C", kGerman, kGerman, &kByteOrder},
                    EnvironmentCase{"MissingLocale", "no_SUCH.locale", std::nullopt, std::nullopt, &kByteOrder}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavel
