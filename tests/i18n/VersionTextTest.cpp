#include "i18n/VersionText.h"

#include <regex>

#include <gtest/gtest.h>

namespace kavel {
namespace {

TEST(VersionText, ThreeNumbersAndTheBuildFromTheBuild) {
    EXPECT_TRUE(std::regex_match(VersionText(), std::regex(R"(\d+\.\d+\.\d+)"))) << VersionText();
    EXPECT_TRUE(std::regex_match(BuildText(), std::regex(R"(\d+)"))) << BuildText();
    EXPECT_EQ(LongTitle(), "Kavel v" + VersionText() + " (build " + BuildText() + ")");
}

TEST(VersionText, TextsOfAGivenVersion) {
    const ProgramVersion version{2, 10, 0, 417};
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
    EXPECT_TRUE(std::regex_match(LongTitle(), std::regex(R"(Kavel v\d+\.\d+\.\d+ \(build \d+\))"))) << LongTitle();
}

}  // namespace
}  // namespace kavel
