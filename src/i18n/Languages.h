#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavel {

class TPreferences;

// The folder the catalogs lie in: the program directory's "locale".
std::string CatalogDirectory();
// Where the catalog of the domain "default" for a language code lies.
std::string CatalogPath(const std::string& directory, const std::string& code);

// The codes that have a catalog in `directory`, in name order.
std::vector<std::string> CatalogLanguages(const std::string& directory);
// The codes the languages menu offers: the catalogs' codes and the source
// language "en" last.
std::vector<std::string> MenuLanguages(const std::string& directory);
// "[de]  German"; the code alone when the display name is the code itself.
std::string LanguageMenuCaption(const std::string& code, const std::string& displayName);

// The code as file names use it: leading characters that are neither ASCII
// letters nor "_" dropped, then cut before the first non-letter, so "de_AT"
// and "[de]  German" give "de".
std::string ShortLanguageCode(std::string_view text);
std::string CurrentShortCode();

// Switches every later Translate to the language `code`: its own catalog,
// else the catalog of its language without the region; without either, the
// texts are shown as written. Returns whether a catalog is in use.
bool UseLanguage(const std::string& code, const std::string& directory);
// The language the environment names, the way gettext picks it: LANGUAGE's
// list, then LC_ALL, LC_MESSAGES or LANG; nothing under the C locale.
void UseEnvironmentLanguage(const std::string& directory);

// The handler of a languages menu item: stores the caption's short code as
// the preferred language and switches to the item's language when another
// is in use. Returns whether it switched.
bool ChooseLanguage(const std::string& caption, TPreferences& preferences, const std::string& directory);

// "-de" for German, empty for English or no translation: the part of the
// help page's and the information file's names that names the language.
std::string LanguageFileSuffix();
// The help page for the language in use, under the program directory.
std::string HelpPagePath(const std::string& programDirectory);

}  // namespace kavel
