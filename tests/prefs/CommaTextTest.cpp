/*
 * Pins both directions of the one-line form in which a list of strings is stored. Encoding and
 * decoding are each checked against literal tables, then chained, so that a change to one side
 * alone breaks the round trip.
 */
#include "prefs/CommaText.h"

#include <gtest/gtest.h>

namespace kavel {
namespace {

using Lines = std::vector<std::string>;

struct EncodeCase {
    Lines lines;
    std::string text;
};

// Empty text already stands for no lines, so a single empty line becomes a quoted pair. A blank, a
// control character, a comma or a quote calls for quoting; \x7f and UTF-8 bytes do not.
TEST(CommaText, Encodes) {
    const EncodeCase cases[] = {
        {{}, ""},
        {{""}, R"("")"},
        {{"</tr>", "<tr>"}, "</tr>,<tr>"},
        {{"</head>", "", "<body>"}, "</head>,,<body>"},
        {{"", "x"}, ",x"},
        {{"a b"}, R"("a b")"},
        {{"a,b"}, R"("a,b")"},
        {{"tab\there"}, "\"tab\there\""},
        {{"\x01"}, "\"\x01\""},
        {{R"(<p class="images">)"}, R"("<p class=""images"">")"},
        {{"Grüße", "\x7f"}, "Grüße,\x7f"},
        {{" p.images { text-align: center }", "2px }"}, R"(" p.images { text-align: center }","2px }")"},
    };
    for (const auto& c : cases) EXPECT_EQ(EncodeCommaText(c.lines), c.text) << c.text;
}

struct DecodeCase {
    std::string text;
    Lines lines;
};

// Decoding accepts looser text than encoding produces: an unquoted blank separates like a comma,
// so "a b" gives two elements. A comma at the very end opens no further element: "a," gives {"a"}
// and "a,," gives {"a", ""}. A NUL ends the text.
TEST(CommaText, Decodes) {
    const DecodeCase cases[] = {
        {"", {}},
        {"   ", {}},
        {R"("")", {""}},
        {"</head>,,<body>", {"</head>", "", "<body>"}},
        {"</tr>,<tr>", {"</tr>", "<tr>"}},
        {"a,", {"a"}},
        {"a,,", {"a", ""}},
        {",a", {"", "a"}},
        {"a b", {"a", "b"}},
        {" \t a ,  b \r\n", {"a", "b"}},
        {R"("</p>","</body>","</html>")", {"</p>", "</body>", "</html>"}},
        {R"("say ""hi""")", {R"(say "hi")"}},
        {R"("a, b" , c)", {"a, b", "c"}},
        {R"("a"b)", {"a", "b"}},
        {R"("open to the end)", {"open to the end"}},
        {R"("","")", {"", ""}},
        {"Grüße,\xe2\x82\xac", {"Grüße", "\xe2\x82\xac"}},
        {std::string("a\0b", 3), {"a"}},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeCommaText(c.text), c.lines) << c.text;
}

TEST(CommaText, CodeBlocksSurviveTheRoundTrip) {
    const Lines blocks[] = {
        {""},
        {R"(<!DOCTYPE html PUBLIC "-//W3C//DTD HTML 4.01//EN" )", R"("http://www.w3.org/TR/html4/strict.dtd">)",
         "", " p.images a img { border: 2px solid blue; padding : ", "<body>"},
        {"a,b", R"(""quoted"")", "", "\t", "x"},
        {"", "", "last"},
    };
    for (const auto& lines : blocks) EXPECT_EQ(DecodeCommaText(EncodeCommaText(lines)), lines);
}

}  // namespace
}  // namespace kavel
