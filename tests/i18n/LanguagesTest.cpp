/*
 * Exercises the choice of the program's language, from the catalogs on disk through the menu, the
 * environment and the stored preference to the translated texts, help page path and log tags. The
 * tests build small catalogs in a temporary folder, switch with UseLanguage or one of its
 * relatives, then read the result back through functions that take no language. That works because
 * the active catalog and code are shared by the whole process, which is also why they are reset
 * around the tests. The last tests use the catalogs of the build instead.
 */
#include "i18n/Languages.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/LogMessage.h"
#include "i18n/Translate.h"
#include "prefs/Preferences.h"
#include "support/CatalogFiles.h"
#include "support/TempDir.h"
#include "support/TestLog.h"

namespace kavel {
namespace {

using test::MakeCatalogs;
using test::TempDir;

// Every catalog made from this list holds the same two texts, whatever its code, so tests tell
// languages apart by CurrentLanguage and not by a translation.
const std::vector<std::pair<std::string, std::string>> kGerman = {{"&File", "&Datei"}, {"[Error  ] ", "[Fehler ] "}};

// Each test starts and ends without a translation.
class LanguagesTest : public testing::Test {
protected:
    LanguagesTest() { ActivateCatalog(nullptr, "C"); }
    ~LanguagesTest() override { ActivateCatalog(nullptr, "C"); }

    TempDir dir;
    // Must stay below dir, since members are initialised in the order of their declaration and
    // this one uses it. The folder itself does not exist until MakeCatalogs fills it.
    const std::string locale = dir.file("locale");
};

// The code is taken from the brackets if there are any, freed of blanks and cut at the first "_"
// or "-": "[de_AT]  " gives "de_AT" and then "de". Nothing before the separator, as in "_x", gives
// an empty code.
TEST(ShortLanguageCode, Rule) {
    const std::pair<const char*, const char*> cases[] = {
        {"de", "de"},       {"de_AT", "de"}, {"[de]  German", "de"}, {"en", "en"}, {"C", "C"},
        {"[de_AT]  ", "de"}, {"  fr-CA", "fr"}, {"", ""},              {"_x", ""}, {"[pt_BR]  Portuguese", "pt"},
    };
    for (const auto& [text, code] : cases) EXPECT_EQ(ShortLanguageCode(text), code) << text;
}

// An empty name still leaves the two blanks after the brackets, but a name equal to the code gives
// the bare code without brackets.
TEST(LanguageMenuCaption, CodeThenTwoBlanksThenName) {
    EXPECT_EQ(LanguageMenuCaption("de", "German"), "[de]  German");
    EXPECT_EQ(LanguageMenuCaption("de_AT", ""), "[de_AT]  ");
    EXPECT_EQ(LanguageMenuCaption("xx", "xx"), "xx");
}

TEST_F(LanguagesTest, MenuOffersTheCatalogsInNameOrderAndEnglishLast) {
    // English needs no catalog, so it is offered even when the locale folder does not exist.
    EXPECT_EQ(MenuLanguages(locale), std::vector<std::string>{"en"});
    MakeCatalogs(locale, {"fr", "de_AT", "de"}, kGerman);
    // A folder without a catalog is no language.
    std::filesystem::create_directories(locale + "/nl/LC_MESSAGES");
    EXPECT_EQ(CatalogLanguages(locale), (std::vector<std::string>{"de", "de_AT", "fr"}));
    EXPECT_EQ(MenuLanguages(locale), (std::vector<std::string>{"de", "de_AT", "fr", "en"}));
}

// The result of UseLanguage tells whether a catalog is now in use, not whether the switch took
// place: "en" returns false and still becomes the current language.
TEST_F(LanguagesTest, SwitchingChangesTranslationsCodeAndTranslator) {
    MakeCatalogs(locale, {"de"}, kGerman);
    EXPECT_EQ(Translate("&File"), "&File");
    EXPECT_EQ(CurrentLanguage(), "C");
    EXPECT_EQ(CurrentTranslator(), "");

    EXPECT_TRUE(UseLanguage("de", locale));
    EXPECT_EQ(Translate("&File"), "&Datei");
    // A text the catalog lacks comes back in English.
    EXPECT_EQ(Translate("&Edit"), "&Edit");
    EXPECT_EQ(EnglishText("&Datei"), "&File");
    // The way back is just as lenient: a text that is no known translation is returned unchanged.
    EXPECT_EQ(EnglishText("Kavel"), "Kavel");
    EXPECT_EQ(CurrentLanguage(), "de");
    EXPECT_EQ(CurrentTranslator(), "The Kavel project");

    EXPECT_FALSE(UseLanguage("en", locale));
    EXPECT_EQ(Translate("&File"), "&File");
    EXPECT_EQ(CurrentLanguage(), "en");
    EXPECT_EQ(CurrentTranslator(), "");
}

// Without a catalog for de_CH the one for "de" is used, but the full code is kept as the current
// language.
TEST_F(LanguagesTest, RegionFallsBackToItsLanguageAndKeepsItsCode) {
    MakeCatalogs(locale, {"de"}, kGerman);
    EXPECT_TRUE(UseLanguage("de_CH", locale));
    EXPECT_EQ(Translate("&File"), "&Datei");
    EXPECT_EQ(CurrentLanguage(), "de_CH");
    EXPECT_EQ(CurrentShortCode(), "de");
    // The path would lead back to the existing "de" folder, yet a code of this shape is refused.
    // The German texts are gone afterwards, so a refused code does not leave the previous catalog
    // active.
    EXPECT_FALSE(UseLanguage("../locale/de", locale));
    EXPECT_EQ(Translate("&File"), "&File");
}

// An unreadable catalog raises nothing here: the texts stay English while the requested code still
// becomes the current one.
TEST_F(LanguagesTest, DamagedOrOversizedCatalogShowsEnglish) {
    MakeCatalogs(locale, {"de", "fr"}, kGerman);
    test::writeFile(CatalogPath(locale, "de"), "not a catalog");
    // Sparse: a valid catalog, then holes up to 3 GB.
    ASSERT_EQ(truncate(CatalogPath(locale, "fr").c_str(), off_t{3} << 30), 0);
    for (const char* code : {"de", "fr"}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(UseLanguage(code, locale));
        EXPECT_EQ(Translate("&File"), "&File");
        EXPECT_EQ(CurrentLanguage(), code);
    }
}

// Sets or unsets the variables gettext reads for the life of the object.
class MessagesEnvironment {
public:
    explicit MessagesEnvironment(const std::map<std::string, std::optional<std::string>>& values) {
        for (const char* name : kNames) {
            const char* old = std::getenv(name);
            // The value is copied because the pointer from getenv may no longer hold it once
            // setenv or unsetenv has run. An empty optional records that the variable was unset,
            // which differs from being set to an empty text.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            set(name, values.contains(name) ? values.at(name) : std::nullopt);
        }
    }
    ~MessagesEnvironment() {
        for (const auto& [name, value] : saved_) set(name.c_str(), value);
    }

private:
    // All four are set or cleared for each case, so a variable left out of the case cannot leak in
    // from the machine that runs the tests.
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    static void set(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

struct EnvironmentCase {
    const char* name;
    // A variable missing here is unset during the test.
    std::map<std::string, std::optional<std::string>> values;
    const char* language;
};

// Lets googletest print a case by its name.
void PrintTo(const EnvironmentCase& c, std::ostream* out) { *out << c.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EnvironmentLanguage : public LanguagesTest, public testing::WithParamInterface<EnvironmentCase> {};

// None of these locales need to be generated on the machine.
TEST_P(EnvironmentLanguage, PicksTheCatalogTheEnvironmentNames) {
    MakeCatalogs(locale, {"de", "fr_CA"}, kGerman);
    // A named object, since a temporary would restore the variables before the next line reads
    // them.
    const MessagesEnvironment environment(GetParam().values);
    UseEnvironmentLanguage(locale);
    EXPECT_EQ(CurrentLanguage(), GetParam().language);
}

// LC_ALL goes before LC_MESSAGES, and that before LANG; the LANGUAGE list goes before them all
// unless the locale is C. The list is walked until an entry can be served: in "nl:fr_CA:de" nl has
// no catalog, so fr_CA wins. English and C count as served without a catalog and end the walk, so
// "en:de" stays English.
const EnvironmentCase environmentCases[] = {
    {"Nothing", {}, "C"},
    {"Lang", {{"LANG", "de_DE.UTF-8"}}, "de"},
    {"LcAllBeforeLang", {{"LC_ALL", "de_AT"}, {"LANG", "fr_CA.UTF-8"}}, "de"},
    {"LcMessagesBeforeLang", {{"LC_MESSAGES", "fr_CA.UTF-8"}, {"LANG", "de_DE"}}, "fr_CA"},
    {"LanguageListFirst", {{"LANGUAGE", "nl:fr_CA:de"}, {"LANG", "de_DE.UTF-8"}}, "fr_CA"},
    {"LanguageIgnoredUnderC", {{"LANGUAGE", "de"}, {"LANG", "C.UTF-8"}}, "C"},
    {"NoCatalogForTheLocale", {{"LANG", "nl_NL.UTF-8"}}, "C"},
    {"Modifier", {{"LANG", "de_DE@euro"}}, "de"},
    {"EnglishInTheListWins", {{"LANGUAGE", "en"}, {"LANG", "de_DE.UTF-8"}}, "en"},
    {"EnglishBeforeGerman", {{"LANGUAGE", "en:de"}, {"LANG", "de_DE.UTF-8"}}, "en"},
    {"BritishEnglishIsTheSource", {{"LANGUAGE", "en_GB:de"}, {"LANG", "de_DE.UTF-8"}}, "en"},
    {"CInTheListIsTheSource", {{"LANGUAGE", "C"}, {"LANG", "de_DE.UTF-8"}}, "C"},
    {"GermanBeforeEnglish", {{"LANGUAGE", "de:en"}, {"LANG", "en_US.UTF-8"}}, "de"},
    {"EnglishLocale", {{"LANG", "en_US.UTF-8"}}, "en"},
};

INSTANTIATE_TEST_SUITE_P(Cases, EnvironmentLanguage, testing::ValuesIn(environmentCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The result says whether the language changed, so repeating a choice gives false. The preference
// holds only the short code: "[de_AT]  " makes de_AT current but stores "de".
TEST_F(LanguagesTest, ChoosingStoresTheShortCodeAndSwitchesOnlyToAnotherLanguage) {
    MakeCatalogs(locale, {"de", "de_AT"}, kGerman);
    TPreferences preferences(dir.file("kavel.ini"));
    EXPECT_TRUE(ChooseLanguage("[de]  German", preferences, locale));
    EXPECT_EQ(preferences.Language, "de");
    EXPECT_EQ(Translate("&File"), "&Datei");
    EXPECT_FALSE(ChooseLanguage("[de]  German", preferences, locale));

    EXPECT_TRUE(ChooseLanguage("[de_AT]  ", preferences, locale));
    EXPECT_EQ(preferences.Language, "de");
    EXPECT_EQ(CurrentLanguage(), "de_AT");

    EXPECT_TRUE(ChooseLanguage("[en]  English", preferences, locale));
    EXPECT_EQ(preferences.Language, "en");
    EXPECT_EQ(Translate("&File"), "&File");
}

// The path follows the short code alone, so de_AT shares the page of "de", and "fr" gets its own
// name although it has no catalog here. English and C both use the page without a suffix.
TEST_F(LanguagesTest, HelpPageAndFileSuffixFollowTheLanguage) {
    MakeCatalogs(locale, {"de", "de_AT"}, kGerman);
    const std::pair<const char*, const char*> cases[] = {
        {"de", "/opt/kavel/help/kavel-help-de.html"},
        {"de_AT", "/opt/kavel/help/kavel-help-de.html"},
        {"en", "/opt/kavel/help/kavel-help.html"},
        {"C", "/opt/kavel/help/kavel-help.html"},
        {"fr", "/opt/kavel/help/kavel-help-fr.html"},
    };
    for (const auto& [code, page] : cases) {
        UseLanguage(code, locale);
        EXPECT_EQ(HelpPagePath("/opt/kavel/"), page) << code;
    }
    UseLanguage("de", locale);
    EXPECT_EQ(LanguageFileSuffix(), "-de");
    UseLanguage("en", locale);
    EXPECT_EQ(LanguageFileSuffix(), "");
}

// The tag is looked up when a message is written, so a switch affects the next line of an open log
// and leaves earlier ones as they were.
TEST_F(LanguagesTest, LogTagsFollowTheLanguage) {
    MakeCatalogs(locale, {"de"}, kGerman);
    const std::string log = dir.file("run.log");
    test::OpenTestLog(log, 4);
    LogMessage("one", 1);
    UseLanguage("de", locale);
    LogMessage("two", 1);
    UseLanguage("en", locale);
    LogMessage("three", 1);
    // The log is closed before it is read back.
    CloseActiveLog();
    EXPECT_EQ(test::CrLfLines(test::readFile(log)),
              (std::vector<std::string>{"[Error  ] one", "[Fehler ] two", "[Error  ] three"}));
}

// Lookups from many threads meet switches of the language; each answer is
// one of the two languages' texts, never a torn or freed one.
TEST_F(LanguagesTest, TranslateIsSafeFromManyThreads) {
    MakeCatalogs(locale, {"de"}, kGerman);
    std::atomic<bool> stop = false;
    std::atomic<int> wrong = 0;
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            // The readers keep looking up until the switches are over, so the two overlap.
            while (!stop) {
                const std::string text = Translate("&File");
                if (text != "&File" && text != "&Datei") ++wrong;
            }
        });
    // Even rounds choose English and odd ones German, so the catalog is loaded and dropped a
    // hundred times each.
    for (int i = 0; i < 200; ++i) UseLanguage(i % 2 ? "de" : "en", locale);
    stop = true;
    // The threads must be joined before the count is checked and before the fixture resets the
    // catalog.
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(wrong, 0);
}

TEST(BuiltCatalog, GermanCatalogIsBesideTheProgram) {
    const std::string path = CatalogPath(test::BuiltCatalogDirectory(), "de");
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
    const std::vector<std::string> codes = MenuLanguages(test::BuiltCatalogDirectory());
    // The list is exact: another catalog in the build folder fails this test until its code is
    // added.
    EXPECT_EQ(codes, (std::vector<std::string>{"de", "en"}));
}

// The German texts read like the rest of the program: verbs of work in the
// first person ("Speichere", "Erzeuge", "Verarbeite"), "in" a folder.
TEST(BuiltCatalog, GermanWordingOfProgressAndCaptions) {
    ASSERT_TRUE(UseLanguage("de", test::BuiltCatalogDirectory()));
    const std::pair<const char*, const char*> rows[] = {
        {"Processing", "Verarbeite"},
        {"Processing file %s (%d of %d)", "Verarbeite Datei %s (%d von %d)"},
        {"Saving Thumbnails and/or original images to", "Speichere Vorschaubilder und/oder Originalbilder in"},
        {"should be...", "soll lauten..."},
        {"Failure", "Fehler"},
        {"&OK", "&OK"},
    };
    for (const auto& [english, german] : rows) EXPECT_EQ(Translate(english), german) << english;
    // This test has no fixture to reset the language, so it drops the German catalog itself.
    ActivateCatalog(nullptr, "C");
}

}  // namespace
}  // namespace kavel
