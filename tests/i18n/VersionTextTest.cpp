#include "i18n/VersionText.h"

#include <regex>

#include <gtest/gtest.h>

namespace kavel {
namespace {

TEST(VersionText, ThreeNumbersFromTheBuild) {
    EXPECT_TRUE(std::regex_match(VersionText(), std::regex(R"(\d+\.\d+\.\d+)"))) << VersionText();
    EXPECT_GE(BuildNumber(), 0);
}

}  // namespace
}  // namespace kavel
