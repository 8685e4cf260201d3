/*
 * Pins the helpers that lower-case, compare and replace UTF-8 text without regard to case, by
 * plain calls with literal inputs and expected results and no shared state.
 */
#include "i18n/TextCase.h"

#include <gtest/gtest.h>

namespace kavel {
namespace {

TEST(TextCase, LowerCaseCoversLettersBeyondAscii) {
    const struct {
        const char* text;
        const char* lower;
    } cases[] = {
        {"IMG_0042.JPG", "img_0042.jpg"},
        {"ÄRGER-Öl-Ü.JPG", "ärger-öl-ü.jpg"},
        {"ÉTÉ À PARIS", "été à paris"},
        {"ΑΘΗΝΑ", "αθηνα"},
        {"МОСКВА", "москва"},
        {"bad\xFF\xC3 bytes", "bad\xFF\xC3 bytes"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(LowerCase(c.text), c.lower) << c.text;
}

TEST(TextCase, ComparisonIgnoresCase) {
    EXPECT_EQ(CompareTextIgnoringCase("Beach.JPG", "beach.jpg"), 0);
    EXPECT_LT(CompareTextIgnoringCase("a.JPG", "B.jpeg"), 0);
    // A German dictionary puts Übung before unten; here ü sorts behind u, so the first letter
    // already decides.
    EXPECT_GT(CompareTextIgnoringCase("Übung", "unten"), 0);
    EXPECT_TRUE(SameTextIgnoringCase("ÄPFEL", "äpfel"));
}

TEST(TextCase, ReplacesEveryOccurrenceWithoutRescanning) {
    EXPECT_EQ(ReplaceAllIgnoringCase("$$name$$-$$NAME$$-$$Name$$", "$$NAME$$", "x"), "x-x-x");
    // The search goes on behind the inserted text; rescanning it would find new matches without
    // end.
    EXPECT_EQ(ReplaceAllIgnoringCase("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(ReplaceAllIgnoringCase("abc", "", "x"), "abc");
}

}  // namespace
}  // namespace kavel
