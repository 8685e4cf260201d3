/*
 * Decides which message catalog is active and derives the language's menu captions and help file
 * names. A language code is the name of a directory holding a catalog, and every switch ends in
 * ActivateCatalog, either with a loaded catalog or with none, which shows the texts as written.
 * UseLanguage and ChooseLanguage take a given code, while UseEnvironmentLanguage tries those of
 * the environment in turn. The short code of the current language then selects the help page.
 */
#include "i18n/Languages.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "base/ProgramDirectory.h"
#include "i18n/MessageCatalog.h"
#include "i18n/Translate.h"
#include "prefs/Preferences.h"

namespace kavel {

namespace {

constexpr const char* kSourceLanguage = "en";

bool asciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool catalogExists(const std::string& directory, const std::string& code) {
    // The overload with an error code does not throw, so a missing or unreadable directory simply
    // means no catalog.
    std::error_code error;
    return std::filesystem::is_regular_file(CatalogPath(directory, code), error);
}

// The catalog for a code, falling back from "de_AT" to "de"; empty when
// neither exists.
std::string catalogCode(const std::string& directory, const std::string& code) {
    // The code becomes one part of a path, so anything that would lead to another directory is
    // refused.
    if (code.empty() || code.find('/') != std::string::npos || code == "." || code == "..") return {};
    if (catalogExists(directory, code)) return code;
    const std::size_t region = code.find('_');
    // Needs at least one character before the "_"; "_AT" would otherwise look for a catalog with
    // an empty code.
    if (region != std::string::npos && region > 0 && catalogExists(directory, code.substr(0, region)))
        return code.substr(0, region);
    return {};
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // getenv() gives null for an unset variable, from which no std::string may be built; unset and
    // empty are the same to the callers.
    return value ? value : "";
}

// "de_DE.UTF-8@euro" → "de_DE".
std::string withoutCodeset(const std::string& locale) { return locale.substr(0, locale.find_first_of(".@")); }

bool isCLocale(const std::string& locale) {
    const std::string name = withoutCodeset(locale);
    // The codeset is cut off first, so "C.UTF-8" counts as the C locale, as does a locale that is
    // not set at all.
    return name.empty() || name == "C" || name == "POSIX";
}

std::string messagesLocale() {
    // The order is the precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG. An empty
    // variable is passed over.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string value = environment(name);
        if (!value.empty()) return value;
    }
    return {};
}

std::vector<std::string> environmentCandidates() {
    const std::string locale = messagesLocale();
    // Under the C locale LANGUAGE is not consulted: LANG=C with LANGUAGE=de yields no candidates.
    if (isCLocale(locale)) return {};
    std::vector<std::string> candidates;
    const std::string list = environment("LANGUAGE");
    std::size_t start = 0;
    // For "de_AT::en" the pieces end at 5, 6 and 9: "de_AT" is taken, the empty piece skipped,
    // "en" taken, and start = 10 ends the loop. The test for an empty list is needed because 0 <=
    // 0 would let it in.
    while (start <= list.size() && !list.empty()) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (end > start) candidates.push_back(withoutCodeset(list.substr(start, end - start)));
        start = end + 1;
    }
    // The locale itself comes last, as the fallback behind the user's list.
    candidates.push_back(withoutCodeset(locale));
    return candidates;
}

bool activateNone(const std::string& code) {
    ActivateCatalog(nullptr, code);
    return false;
}

bool activate(const std::string& directory, const std::string& catalog, const std::string& code) {
    try {
        // The file is loaded before ActivateCatalog is called, so a failed load reaches the
        // handlers with the former catalog still active. `catalog` names the directory and `code`
        // the language to report; they differ when "de" serves "de_AT".
        ActivateCatalog(std::make_shared<const MessageCatalog>(MessageCatalog::FromFile(CatalogPath(directory, catalog))),
                        code);
        return true;
    } catch (const EMessageCatalog&) {
        // A damaged catalog shows the texts as written rather than stopping the program.
        return activateNone(code);
    } catch (const std::bad_alloc&) {
        // So does one that takes more memory than the process may have.
        return activateNone(code);
    }
}

// The code inside the brackets of a menu caption, or the caption itself.
std::string captionCode(const std::string& caption) {
    if (caption.size() > 1 && caption.front() == '[') {
        const std::size_t close = caption.find(']');
        // In "[de]  Deutsch" the bracket closes at 3, so two characters from 1 are taken. Without
        // a closing bracket the whole caption is the code.
        if (close != std::string::npos) return caption.substr(1, close - 1);
    }
    return caption;
}

}  // namespace

std::string CatalogDirectory() { return ProgramDirectory() + "locale"; }

std::string CatalogPath(const std::string& directory, const std::string& code) {
    return directory + "/" + code + "/LC_MESSAGES/default.mo";
}

std::vector<std::string> CatalogLanguages(const std::string& directory) {
    std::vector<std::string> codes;
    std::error_code error;
    // Neither the constructor nor increment() throws here: a missing directory gives an empty
    // list, and an error on the way ends the list with what was found so far.
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string code = it->path().filename().string();
        if (catalogExists(directory, code)) codes.push_back(code);
    }
    // Directories are read in no particular order, so sorting keeps the menu the same from run to
    // run.
    std::sort(codes.begin(), codes.end());
    return codes;
}

std::vector<std::string> MenuLanguages(const std::string& directory) {
    // The catalogs come sorted; a source language without a catalog is added behind them, not at
    // its alphabetical place.
    std::vector<std::string> codes = CatalogLanguages(directory);
    // A catalog of the source language itself is offered once.
    if (std::find(codes.begin(), codes.end(), kSourceLanguage) == codes.end()) codes.push_back(kSourceLanguage);
    return codes;
}

std::string LanguageMenuCaption(const std::string& code, const std::string& displayName) {
    // The bare code can be read back too, since captionCode returns a caption without brackets
    // whole.
    if (displayName == code) return code;
    return "[" + code + "]  " + displayName;
}

std::string ShortLanguageCode(std::string_view text) {
    // Skips leading characters such as "[" and then takes letters only: "[de_AT]  Deutsch" gives
    // "de". Stopping at "_" as well makes "_AT" empty instead of "AT".
    std::size_t start = 0;
    while (start < text.size() && !asciiLetter(text[start]) && text[start] != '_') ++start;
    std::size_t end = start;
    while (end < text.size() && asciiLetter(text[end])) ++end;
    return std::string(text.substr(start, end - start));
}

std::string CurrentShortCode() { return ShortLanguageCode(CurrentLanguage()); }

bool UseLanguage(const std::string& code, const std::string& directory) {
    const std::string catalog = catalogCode(directory, code);
    if (catalog.empty()) {
        // The code becomes current even without a catalog, so false means that the texts are shown
        // as written, not that the former language stayed.
        ActivateCatalog(nullptr, code);
        return false;
    }
    return activate(directory, catalog, code);
}

// The texts as written are the source language's own catalog: a list that
// names English (or C) before another language asks for them.
void UseEnvironmentLanguage(const std::string& directory) {
    // With LANGUAGE "fr:en:de" and a catalog for "de" alone, "fr" finds nothing and "en" ends the
    // search with the source texts, so "de" is not reached.
    for (const std::string& candidate : environmentCandidates()) {
        const std::string catalog = catalogCode(directory, candidate);
        // A damaged catalog makes activate() return false, and the search goes on. The catalog's
        // own code is made current here, so "de_AT" served by "de" becomes "de".
        if (!catalog.empty() && activate(directory, catalog, catalog)) return;
        if (ShortLanguageCode(candidate) == kSourceLanguage) return ActivateCatalog(nullptr, kSourceLanguage);
        if (isCLocale(candidate)) break;
    }
    ActivateCatalog(nullptr, "C");
}

bool ChooseLanguage(const std::string& caption, TPreferences& preferences, const std::string& directory) {
    const std::string code = captionCode(caption);
    // Stored before the comparison, so choosing the current language still records it as the
    // preference.
    preferences.SetLanguage(ShortLanguageCode(caption));
    if (code == CurrentLanguage()) return false;
    UseLanguage(code, directory);
    // True says that the language was switched, not that a catalog was found: the result of
    // UseLanguage is ignored.
    return true;
}

std::string LanguageFileSuffix() {
    const std::string code = CurrentShortCode();
    // The source language and "C" use the files without a suffix; "de_AT" leads to "-de".
    if (code == "en" || code == "C") return {};
    return "-" + code;
}

std::string HelpPagePath(const std::string& programDirectory) {
    // The directory must end with "/". For German this gives "help/kavel-help-de.html" below it;
    // whether the page exists is not checked.
    return programDirectory + "help/kavel-help" + LanguageFileSuffix() + ".html";
}

}  // namespace kavel
