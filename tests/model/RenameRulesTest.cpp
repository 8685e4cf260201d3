/*
 * Checks the pure text rules behind renaming: converting spaces, choosing the part of a name to
 * select, completing the extension and restoring bytes that could not be shown. The functions work
 * on strings alone, so no file is needed.
 */
#include "model/RenameRules.h"

#include <gtest/gtest.h>

namespace kavel {
namespace {

TEST(RenameRules, SpacesBecomeUnderscoresInPlace) {
    EXPECT_EQ(SpacesConverted("my beach"), "my_beach");
    EXPECT_EQ(SpacesConverted("  a b  "), "__a_b__");
    EXPECT_EQ(SpacesConverted("été à"), "été_à");
    EXPECT_EQ(SpacesConverted("tab\tstays"), "tab\tstays");
}

// A range is a start and a length in bytes. In "007-beach.jpg" the prefix takes 4 bytes and
// "beach" the next 5, giving {4, 5}. If the prefix or the extension does not match, the range
// covers the whole text from 0. In "007-été.jpg" each é counts as two bytes, so the length is
// again 5.
TEST(RenameRules, IntelligentSelectionPicksTheNameBetweenPrefixAndExtension) {
    struct Row {
        const char* text;
        const char* extension;
        TextRange selected;
    };
    const Row rows[] = {
        {"007-beach.jpg", ".jpg", {4, 5}},
        {"007-beach.JPG", ".jpg", {4, 5}},    // letter case ignored
        {"1-.jpg", ".jpg", {2, 0}},           // nothing between
        {"007x-beach.jpg", ".jpg", {0, 14}},  // an inactive prefix keeps all selected
        {"beach.jpg", ".jpg", {0, 9}},
        {"007-beach.png", ".jpg", {0, 13}},
        {"007-beachxjpg", ".jpg", {0, 13}},   // the dot is literal
        {"12-a.b+c", ".b+c", {3, 1}},         // so is every character of the extension
        {"007-été.jpg", ".jpg", {4, 5}},      // bytes of UTF-8
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(IntelligentSelection(row.text, row.extension), row.selected);
    }
}

TEST(RenameRules, TheExpectedExtensionIsAddedOnce) {
    struct Row {
        const char* text;
        const char* extension;
        const char* result;
    };
    const Row rows[] = {
        {"my_beach", ".jpg", "my_beach.jpg"},
        {"beach.JPG", ".jpg", "beach.JPG"},
        {"beach.png", ".jpg", "beach.png.jpg"},
        {"beach.jpg.", ".jpg", "beach.jpg..jpg"},
        {"", ".jpg", ".jpg"},
        {".jpg", ".jpg", ".jpg"},
        {"beach", "", "beach"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const std::string once = WithExpectedExtension(row.text, row.extension);
        EXPECT_EQ(once, row.result);
        // Completing a finished name again must leave it alone, even for "beach.jpg..jpg".
        EXPECT_EQ(WithExpectedExtension(once, row.extension), once);
    }
}

// The first argument is the extension expected so far, the second the new one. An empty new one
// leaves the former in force.
TEST(RenameRules, ExpectedExtensionGetsADotInFront) {
    EXPECT_EQ(ExpectedExtensionAfter(".jpg", "png"), ".png");
    EXPECT_EQ(ExpectedExtensionAfter(".jpg", ".png"), ".png");
    EXPECT_EQ(ExpectedExtensionAfter(".jpg", ""), ".jpg");
    EXPECT_EQ(ExpectedExtensionAfter(".jpg", ".jpg"), ".jpg");
    EXPECT_EQ(ExpectedExtensionAfter("", "jpg"), ".jpg");
}

TEST(RenameRules, TheKeptPartOfANameComesBackAsItsOwnBytes) {
    struct Row {
        std::string edited;
        std::string result;
    };
    // The byte E9 alone is not valid UTF-8, so the shown name has the replacement character in its
    // place. Only an edited text that begins with the whole shown name gets the byte back; with
    // ".jpg" instead of ".jpeg" the text stays as typed.
    const std::string original = "caf\xe9.jpeg";
    const std::string shown = "caf\xEF\xBF\xBD.jpeg";
    const Row rows[] = {
        {shown, original},
        {shown + ".jpg", original + ".jpg"},
        {"cafe.jpg", "cafe.jpg"},
        {"caf\xEF\xBF\xBD.jpg", "caf\xEF\xBF\xBD.jpg"},
        {"", ""},
    };
    for (const Row& row : rows) EXPECT_EQ(EditedName(original, shown, row.edited), row.result) << row.edited;
    EXPECT_EQ(EditedName("beach.jpg", "beach.jpg", "beach.jpg"), "beach.jpg");
}

}  // namespace
}  // namespace kavel
