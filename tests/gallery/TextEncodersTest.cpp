/*
 * Checks the text helpers against tables of input and exact expected output. Most tests walk an
 * array of cases and print the input with a failure, so a broken row names itself. The tests share
 * no state and run in any order.
 */
#include "gallery/TextEncoders.h"

#include <gtest/gtest.h>

namespace kavel {
namespace {

struct Case {
    std::string text;
    std::string expected;
};

// An ampersand is encoded even where it already starts an entity, so "&amp;" becomes "&amp;amp;"
// and encoding twice changes the text. UTF-8 letters pass through unchanged.
TEST(TextEncoders, HtmlEncode) {
    const Case cases[] = {
        {"Tom & Jerry's", "Tom &amp; Jerry&#39;s"},
        {"a<b", "a&lt;b"},
        {"x > y \"q\"", "x &gt; y &quot;q&quot;"},
        {"&amp;", "&amp;amp;"},
        {"Grüße", "Grüße"},
    };
    for (const Case& c : cases) EXPECT_EQ(HtmlEncode(c.text), c.expected) << c.text;
}

// Everything but ASCII letters and digits in these rows is escaped byte by byte, even "." and "_".
// The two UTF-8 bytes of "ü" therefore give two escapes, %C3%BC.
TEST(TextEncoders, UrlEncode) {
    const Case cases[] = {
        {"Beach 01.jpg", "Beach%2001%2Ejpg"},
        {"img_0001.jpg", "img%5F0001%2Ejpg"},
        {"AZaz09", "AZaz09"},
        {"ü", "%C3%BC"},
        {"a\"b<c", "a%22b%3Cc"},
    };
    for (const Case& c : cases) EXPECT_EQ(UrlEncode(c.text), c.expected) << c.text;
}

// Angle brackets nest: in "<<nested>still>out" the first ">" closes only the inner level, so
// "still" is dropped too. An unclosed "<" swallows the rest, and a lone ">" vanishes while its
// neighbours stay.
TEST(TextEncoders, StripTags) {
    const Case cases[] = {
        {"a<b", "a"},
        {"x > y", "x  y"},
        {"<b>bold</b> text", "bold text"},
        {"<<nested>still>out", "out"},
        {"plain", "plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(StripTags(c.text), c.expected) << c.text;
}

// A CR and LF next to each other, in either order, make one blank; two LFs make two. The explicit
// length 8 keeps the NUL and what follows it in the input, which a plain literal would lose.
TEST(TextEncoders, NormaliseComment) {
    const Case cases[] = {
        {"first\r\nsecond", "first second"},
        {"a\n\rb", "a b"},
        {"a\n\nb", "a  b"},
        {"a\rb\n", "a b "},
        {std::string("cut\0here", 8), "cut"},
    };
    for (const Case& c : cases) EXPECT_EQ(NormaliseComment(c.text), c.expected);
}

// Only a dot in the last path component counts, and only the last such dot: "a.b.jpeg" gives
// "a.b", while "dir.d/photo" stays whole.
TEST(TextEncoders, WithoutExtension) {
    const Case cases[] = {
        {"Beach 01.jpg", "Beach 01"},
        {"a.b.jpeg", "a.b"},
        {"photo", "photo"},
        {".hidden", ""},
        {"dir.d/photo", "dir.d/photo"},
    };
    for (const Case& c : cases) EXPECT_EQ(WithoutExtension(c.text), c.expected) << c.text;
}

// Zeros pad the digits, not the sign, so -1 becomes "-001"; longer numbers are never cut.
TEST(TextEncoders, ThreeDigits) {
    EXPECT_EQ(ThreeDigits(7), "007");
    EXPECT_EQ(ThreeDigits(12), "012");
    EXPECT_EQ(ThreeDigits(-1), "-001");
    EXPECT_EQ(ThreeDigits(1234), "1234");
    EXPECT_EQ(ThreeDigits(0), "000");
}

}  // namespace
}  // namespace kavel
