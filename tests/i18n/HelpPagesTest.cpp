/*
 * Reads the built help page of each menu language and checks that it covers what the program
 * offers. Each test calls page(), which switches the language, asks for the matching path and
 * returns the HTML for plain text searches. The options come from the program's own table, so a
 * new option without documentation fails here, whereas the markers and variables are listed by
 * hand.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/CommandLineOptions.h"
#include "i18n/Languages.h"
#include "i18n/Translate.h"
#include "support/CatalogFiles.h"
#include "support/TempDir.h"

namespace kavel {
namespace {

// The help page of every language the build offers, as the build laid it
// out beside the program.
class HelpPages : public testing::TestWithParam<std::string> {
protected:
    // The active catalog outlives a test, so it is dropped here before the next one runs.
    ~HelpPages() override { ActivateCatalog(nullptr, "C"); }
    std::string page() {
        // The switch must come first, because HelpPagePath takes no language and follows the
        // current one.
        UseLanguage(GetParam(), test::BuiltCatalogDirectory());
        const std::string path = HelpPagePath(std::string(KAVEL_BUILD_DIR) + "/");
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
        return test::readFile(path);
    }
};

TEST_P(HelpPages, DocumentEveryCommandLineOption) {
    const std::string html = page();
    for (const CommandLineOption& option : CommandLineOptionTable()) {
        EXPECT_NE(html.find(std::string("--") + option.Name), std::string::npos) << option.Name;
        // Options without a short form have a zero letter.
        if (option.Letter) {
            // The "<" after the letter demands that markup follows directly, so "-h" is not found
            // inside "--help".
            EXPECT_NE(html.find(std::string("-") + option.Letter + "<"), std::string::npos) << option.Letter;
        }
    }
}

TEST_P(HelpPages, DocumentTheSlideMarkersAndTheVariables) {
    const std::string html = page();
    for (const char* marker : {"KAVEL_img", "KAVEL_prev", "KAVEL_next", "KAVEL_first", "KAVEL_last"})
        EXPECT_NE(html.find(marker), std::string::npos) << marker;
    for (const char* variable :
         {"$$NAME$$", "$$URLNAME$$", "$$PICTURENAME$$", "$$TH_NAME$$", "$$TH_URLNAME$$", "$$SLIDENAME$$",
          "$$URLSLIDENAME$$", "$$WIDTH$$", "$$HEIGHT$$", "$$TH_WIDTH$$", "$$TH_HEIGHT$$", "$$SIZE$$", "$$COMMENT$$",
          "$$COMMENT_STRIPHTML$$", "$$COMMENT_STRIPHTML_ENCODED$$", "$$COMMENT_KEEPHTML$$", "$$FOLDERNAME$$",
          "$$INDEXFILENAME$$", "$$URLINDEXFILENAME$$", "$$IMGNUMBER$$", "$$IMGCOUNT$$", "$$IMGNUMBER_LZ$$",
          "$$IMGCOUNT_LZ$$", "$$ALTTEXT$$", "$$SHOTDATE$$", "$$SHOTDATE_ISO$$", "$$CAMERA$$", "$$EXPOSURE$$", "$$TH_SRCSET$$"})
        EXPECT_NE(html.find(variable), std::string::npos) << variable;
}

// Every in-page link has its target.
TEST_P(HelpPages, LinksWithinThePageHaveTargets) {
    const std::string html = page();
    const std::string opening = "href=\"#";
    for (std::size_t at = html.find(opening); at != std::string::npos; at = html.find(opening, at + 1)) {
        const std::size_t start = at + opening.size();
        const std::size_t end = html.find('"', start);
        // A bare "#" link names no target, so there is no id to look for.
        if (end == std::string::npos || end == start) continue;
        const std::string target = html.substr(start, end - start);
        EXPECT_NE(html.find("id=\"" + target + "\""), std::string::npos) << target;
    }
}

// The languages come from the catalogs in the build folder, so another catalog there brings its
// help page under test without a change here.
INSTANTIATE_TEST_SUITE_P(Languages, HelpPages, testing::ValuesIn(MenuLanguages(test::BuiltCatalogDirectory())));

}  // namespace
}  // namespace kavel
