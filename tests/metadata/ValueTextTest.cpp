/*
 * Pins down how the small text helpers treat odd input, above all which of them answer with 0 or
 * an empty string and which one throws.
 */
#include "metadata/ValueText.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kavel {
namespace {

// A whole number before the fraction is added with its sign: "2 -1/2" is 2 - 0.5 = 1.5. Text that
// is no valid fraction, a zero denominator or an overflow gives 0.
TEST(ValueText, FractionValue) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"6/1", 6},         {" 28/10 ", 2.8},  {"1 1/2", 1.5},   {"-1/2", -0.5},   {"2 -1/2", 1.5},
        {"3/0", 0},         {"7", 0},          {"a/2", 0},       {"1/2x", 0},      {"", 0},
        {"48/1, 8/1", 0},  // a list is no fraction
        {"99999999999999999999/1", 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(FractionValue(c.text), c.expected) << c.text;
}

TEST(ValueText, ParseInteger) {
    EXPECT_EQ(ParseInteger(" 25 "), 25);
    EXPECT_EQ(ParseInteger("-7"), -7);
    EXPECT_EQ(ParseInteger("+7"), 7);
    // Unlike FractionValue, bad input throws here, so callers can tell it from a real 0.
    for (const char* bad : {"", " ", "25, 0", "0x10", "1e3", "--1", "99999999999999999999"})
        EXPECT_THROW(ParseInteger(bad), std::invalid_argument) << bad;
}

// The code "3" must not match inside "13:Other".
TEST(ValueText, MapTextFindsWholeCodesOnly) {
    const char* map = "1:Normal,3:Rotated 180,13:Other";
    EXPECT_EQ(MapText(map, "1"), "Normal");
    EXPECT_EQ(MapText(map, "3"), "Rotated 180");
    EXPECT_EQ(MapText(map, "13"), "Other");
    EXPECT_EQ(MapText(map, "2"), "");
    // Entries written with a blank after the comma are found only first.
    EXPECT_EQ(MapText("1:Monochrome, 2:RGB", "1"), "Monochrome");
    EXPECT_EQ(MapText("1:Monochrome, 2:RGB", "2"), "");
}

TEST(ValueText, PrintableTextCutsAndHidesControlCharacters) {
    // The literal is split because \x1F would otherwise take in the "c" as another hex digit.
    EXPECT_EQ(PrintableText(std::string("a\0b\x1F" "c\n", 6)), "a.b.c.");
    EXPECT_EQ(PrintableText(std::string(80, 'x')), std::string(50, 'x'));
}

TEST(ValueText, CommaFields) {
    EXPECT_EQ(CommaFields("1, 2,3"), (std::vector<std::string>{"1", " 2", "3"}));
    EXPECT_EQ(CommaFields(""), (std::vector<std::string>{""}));
    EXPECT_EQ(CommaFields("a,"), (std::vector<std::string>{"a", ""}));
}

}  // namespace
}  // namespace kavel
