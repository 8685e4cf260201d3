#include "i18n/VersionText.h"

#include <regex>

#include <gtest/gtest.h>

namespace kavel {
namespace {

TEST(VersionText, ThreeNumbersFromTheBuild) {
    EXPECT_TRUE(std::regex_match(VersionText(), std::regex(R"(\d+\.\d+\.\d+)"))) << VersionText();
    EXPECT_GE(BuildNumber(), 0);
}

TEST(VersionText, LongTitleNamesVersionAndBuild) {
    EXPECT_TRUE(std::regex_match(LongTitle(), std::regex(R"(Kavel v\d+\.\d+\.\d+ \(build \d+\))"))) << LongTitle();
}

}  // namespace
}  // namespace kavel
