#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kavel::test {

// A .po source for the given English → translated pairs with a header that
// names the translator.
std::string PoSource(const std::vector<std::pair<std::string, std::string>>& entries,
                     const std::string& translator = "The Kavel project");

// Compiles a .po source with the real msgfmt into `moPath` (folders made as
// needed); `extraOption` is passed on, e.g. "--endianness=big".
void CompileCatalog(const std::string& poSource, const std::string& moPath, const std::string& extraOption = {});

// Lays out `directory`/code/LC_MESSAGES/default.mo for each code.
void MakeCatalogs(const std::string& directory, const std::vector<std::string>& codes,
                  const std::vector<std::pair<std::string, std::string>>& entries);

// The German catalog the build compiled from po/de.po.
std::string BuiltCatalogDirectory();

}  // namespace kavel::test
