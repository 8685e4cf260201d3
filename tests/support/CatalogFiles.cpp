/*
 * Turns pairs of English and translated text into gettext catalogs for tests. The pairs become .po
 * source with escaped strings, which is written to a file beside the target and compiled by msgfmt
 * through the shell. A compile that fails throws, so a test does not go on with a catalog that was
 * not made.
 */
#include "support/CatalogFiles.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/TempDir.h"

namespace kavel::test {

namespace {

// Escapes what would end or break a .po string: say "hi" becomes "say \"hi\"", and a line break
// becomes a backslash and an n.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c == '\r') {
            out += "\\r";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Nothing can be escaped inside single quotes in a shell, so a quote closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

// The entry with the empty msgid is the catalog's header. The translator goes into it unescaped
// and must already be valid .po string text.
std::string PoSource(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& translator) {
    std::string po = "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: Kavel\\n\"\n"
                     "\"PO-Revision-Date: 2026-01-01 00:00+0000\\n\"\n\"Language-Team: none\\n\"\n"
                     "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\"Last-Translator: " + translator +
                     "\\n\"\n\"Language: de\\n\"\n\"MIME-Version: 1.0\\n\"\n"
                     "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Content-Transfer-Encoding: 8bit\\n\"\n\n";
    for (const auto& [english, translation] : entries)
        po += "msgid " + quoted(english) + "\nmsgstr " + quoted(translation) + "\n\n";
    return po;
}

void CompileCatalog(const std::string& poSource, const std::string& moPath, const std::string& extraOption) {
    std::filesystem::create_directories(std::filesystem::path(moPath).parent_path());
    const std::string poPath = moPath + ".po";
    writeFile(poPath, poSource);
    // Only the two paths are quoted; extraOption reaches the shell as given, and an empty one
    // leaves just a space.
    const std::string command = std::string(KAVEL_MSGFMT) + " --check " + extraOption + " -o " + shellQuoted(moPath) +
                                " " + shellQuoted(poPath);
    if (std::system(command.c_str()) != 0) throw std::runtime_error("msgfmt failed: " + command);
    std::filesystem::remove(poPath);
}

void MakeCatalogs(const std::string& directory, const std::vector<std::string>& codes,
                  const std::vector<std::pair<std::string, std::string>>& entries) {
    for (const std::string& code : codes)
        CompileCatalog(PoSource(entries), directory + "/" + code + "/LC_MESSAGES/default.mo");
}

std::string BuiltCatalogDirectory() { return std::string(KAVEL_BUILD_DIR) + "/locale"; }

}  // namespace kavel::test
