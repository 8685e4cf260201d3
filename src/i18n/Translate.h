#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kavel {

class MessageCatalog;

// Looks up the program's own English text in the active message catalog and
// returns the translation, or the text itself when there is none. Safe to
// call from several threads while the language is not being switched.
std::string Translate(std::string_view text);

// Marks an English text kept in a table so that the catalog tools find it;
// the table's user passes it through Translate when showing it.
constexpr std::string_view TranslatableText(std::string_view english) { return english; }

// The English text a shown text was translated from under the active
// catalog, or the shown text itself when it is no translation.
std::string EnglishText(std::string_view shown);

// Makes `catalog` the active one for the language `code`; a null catalog
// shows every text as written.
void ActivateCatalog(std::shared_ptr<const MessageCatalog> catalog, std::string code);

// The code of the language in use ("de", "de_AT", "en"), or "C" when no
// translation is active and none was chosen.
std::string CurrentLanguage();

// The translator named in the header of the catalog in use; empty when none
// is active.
std::string CurrentTranslator();

}  // namespace kavel
