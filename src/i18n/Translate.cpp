/*
 * Keeps one process-wide pair of catalog and language code and answers lookups from it.
 * ActivateCatalog publishes a new, immutable pair in a single atomic store, so a reader that loads
 * it once sees a catalog and a code that belong together.
 */
#include "i18n/Translate.h"

#include <atomic>

#include "i18n/MessageCatalog.h"

namespace kavel {

namespace {

struct ActiveLanguage {
    std::shared_ptr<const MessageCatalog> Catalog;
    std::string Code = "C";
};

// Readers take their own reference to the language in use, so a switch
// never pulls a catalog away from a lookup still reading it.
std::atomic<std::shared_ptr<const ActiveLanguage>>& activeLanguage() {
    // Starts with a real object, not null, so readers may dereference what they load without a
    // test; its null Catalog leaves texts as written.
    static std::atomic<std::shared_ptr<const ActiveLanguage>> active{std::make_shared<const ActiveLanguage>()};
    return active;
}

}  // namespace

std::string Translate(std::string_view text) {
    const auto active = activeLanguage().load();
    if (active->Catalog && !text.empty())
        if (const std::string* translation = active->Catalog->Find(text)) return *translation;
    return std::string(text);
}

std::string EnglishText(std::string_view shown) {
    const auto active = activeLanguage().load();
    if (active->Catalog && !shown.empty())
        if (const std::string* english = active->Catalog->English(shown)) return *english;
    return std::string(shown);
}

void ActivateCatalog(std::shared_ptr<const MessageCatalog> catalog, std::string code) {
    activeLanguage().store(std::make_shared<const ActiveLanguage>(ActiveLanguage{std::move(catalog), std::move(code)}));
}

// The loaded reference lives to the end of the statement, long enough to copy Code.
std::string CurrentLanguage() { return activeLanguage().load()->Code; }

std::string CurrentTranslator() {
    const auto active = activeLanguage().load();
    return active->Catalog ? active->Catalog->HeaderField("Last-Translator") : std::string();
}

}  // namespace kavel
