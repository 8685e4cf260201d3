/*
 * Checks the version, build and title texts, both for the running program, where just their shape
 * can be known, and for a given or absent version, where the exact text is.
 */
#include "i18n/VersionText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kavel {
namespace {

TEST(VersionText, ThreeNumbersAndTheBuildFromTheBuild) {
    EXPECT_THAT(VersionText(), testing::MatchesRegex("[0-9]+\\.[0-9]+\\.[0-9]+"));
    EXPECT_THAT(BuildText(), testing::MatchesRegex("[0-9]+"));
    EXPECT_EQ(LongTitle(), "Kavel v" + VersionText() + " (build " + BuildText() + ")");
}

TEST(VersionText, TextsOfAGivenVersion) {
    const ProgramVersion version{2, 10, 0, 417};
    // The numbers are printed whole and a zero at the end stays: 2, 10, 0 gives 2.10.0.
    EXPECT_EQ(VersionText(version), "2.10.0");
    EXPECT_EQ(BuildText(version), "417");
    EXPECT_EQ(LongTitle(version), "Kavel v2.10.0 (build 417)");
}

TEST(VersionText, ErrWithoutVersionInformation) {
    EXPECT_EQ(VersionText(std::nullopt), "err");
    EXPECT_EQ(BuildText(std::nullopt), "err");
    EXPECT_EQ(LongTitle(std::nullopt), "Kavel verr (build err)");
}

TEST(VersionText, LongTitleNamesVersionAndBuild) {
    EXPECT_THAT(LongTitle(), testing::MatchesRegex("Kavel v[0-9]+\\.[0-9]+\\.[0-9]+ \\(build [0-9]+\\)"));
}

}  // namespace
}  // namespace kavel
