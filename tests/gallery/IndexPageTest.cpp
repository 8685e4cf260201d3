/*
 * Checks the lines BuildIndexPage makes from the list and the code blocks in the preferences. The
 * code before the images comes first, then the image code once for each active entry with its
 * placeholders filled in, the between code after each full group, and the closing code last. The
 * tests set short blocks of their own where the default ones would hide what is checked.
 */
#include "gallery/IndexPage.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/GalleryFixture.h"

namespace kavel {
namespace {

using Lines = std::vector<std::string>;

Lines concatenated(std::initializer_list<Lines> parts) {
    Lines all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

class IndexPageTest : public test::GalleryFixture {
protected:
    void addEntries(int count) {
        for (int i = 1; i <= count; ++i) add("p" + std::to_string(i) + ".jpg");
    }

    // value() throws if no page was built, so an unexpected refusal fails the test instead of
    // comparing as an empty page.
    Lines page(bool createEmpty = false) { return BuildIndexPage(list, preferences, createEmpty).value(); }
};

TEST_F(IndexPageTest, DefaultProfileWithThreeEntries) {
    addEntries(3);
    ASSERT_EQ(preferences.HTMLPre.size(), 16u);
    // The underscore of the thumbnail's file name is written as %5F in the address, while the one
    // in the id stays as it is.
    auto image = [](int n) {
        const std::string name = "p" + std::to_string(n);
        return "<a href=\"" + name + ".jpg\"><img id=\"image_" + std::to_string(n) + "\" src=\"" + name +
               "%5Fth.jpg\" width=\"20\" height=\"15\" alt=\"Thumb for " + name + ".jpg (3 KB)\"></a>";
    };
    EXPECT_EQ(page(), concatenated({preferences.HTMLPre,
                                    {image(1), "", image(2), "", image(3)},
                                    {"</p>", "</body>", "</html>"}}));
}

TEST_F(IndexPageTest, TableProfileGroupsThreeImagesPerRow) {
    preferences.SelectProfile("table");
    preferences.HTMLImg = {"$$IMGNUMBER$$"};
    preferences.MidNum = 3;
    addEntries(7);
    // With seven images, rows break after the third and the sixth. The last </tr> belongs to the
    // closing code, not to a group.
    EXPECT_EQ(page(), concatenated({preferences.HTMLPre,
                                    {"1", "2", "3", "</tr>", "<tr>", "4", "5", "6", "</tr>", "<tr>", "7"},
                                    {"</tr>", "</table>", "</body>", "</html>"}}));
}

TEST_F(IndexPageTest, BetweenCodeFollowsGroupsButNotTheLastActiveEntry) {
    struct Case {
        int midNum;
        std::vector<bool> active;
        Lines images;
    };
    // Inactive entries are neither numbered nor counted towards a group: in the third case p3 is
    // image 2 and completes the pair. A MidNum of 0 acts like 1, and a group that ends with the
    // last active entry gets no between code.
    const Case cases[] = {
        {2, {true, true, false}, {"1:p1.jpg", "2:p2.jpg"}},
        {2, {true, true, true}, {"1:p1.jpg", "2:p2.jpg", "<hr>", "3:p3.jpg"}},
        {2, {true, false, true, true}, {"1:p1.jpg", "2:p3.jpg", "<hr>", "3:p4.jpg"}},
        {0, {true, true, true}, {"1:p1.jpg", "<hr>", "2:p2.jpg", "<hr>", "3:p3.jpg"}},
        {-1, {true, false}, {"1:p1.jpg"}},
        {1, {false, false}, {}},
    };
    preferences.HTMLPre = {"<body>"};
    preferences.HTMLImg = {"$$IMGNUMBER$$:$$NAME$$"};
    preferences.HTMLMid = {"<hr>", "  "};
    preferences.HTMLAfter = {"</body>"};
    for (const auto& c : cases) {
        preferences.MidNum = c.midNum;
        for (std::size_t i = 0; i < c.active.size(); ++i) add("p" + std::to_string(i + 1) + ".jpg", "", c.active[i]);
        EXPECT_EQ(page(), concatenated({{"<body>"}, c.images, {"</body>"}})) << "MidNum " << c.midNum;
        while (list.Count() > 0) list.Remove(list.Items(0));
    }
}

TEST_F(IndexPageTest, EmptyList) {
    preferences.HTMLPre = {"<body>", "$$IMGCOUNT$$"};
    preferences.HTMLAfter = {"</body>"};
    EXPECT_FALSE(BuildIndexPage(list, preferences, false).has_value());
    // An empty page is built only on request, and its placeholder stays unfilled.
    EXPECT_EQ(page(true), (Lines{"<body>", "$$IMGCOUNT$$", "</body>"}));
}

TEST_F(IndexPageTest, CodeBlocksAroundTheImagesStayAsWritten) {
    preferences.HTMLPre = {"<p>$$IMGCOUNT$$ $$NAME$$  "};
    preferences.HTMLImg = {"$$IMGNUMBER$$:$$NAME$$"};
    preferences.HTMLMid = {"", "<!-- $$NAME$$ -->", "", " "};
    preferences.HTMLAfter = {"$$FOLDERNAME$$", ""};
    preferences.MidNum = 1;
    addEntries(2);
    // The between code loses its blank lines at the end but keeps the one at its start. The blocks
    // before and after the images keep even trailing spaces and empty lines.
    EXPECT_EQ(page(), (Lines{"<p>$$IMGCOUNT$$ $$NAME$$  ", "1:p1.jpg", "", "<!-- $$NAME$$ -->", "2:p2.jpg",
                             "$$FOLDERNAME$$", ""}));
}

TEST_F(IndexPageTest, ImageCodeLosesOnlyItsTrailingBlanksAndBreaks) {
    preferences.HTMLPre = {};
    preferences.HTMLAfter = {};
    // The trailing space, tab and empty line go, while the two leading spaces stay. The count of 2
    // is padded to 002.
    preferences.HTMLImg = {"  <a href=\"$$URLNAME$$\">", "$$IMGCOUNT_LZ$$</a> \t ", ""};
    addEntries(2);
    EXPECT_EQ(page(), (Lines{"  <a href=\"p1.jpg\">", "002</a>", "", "  <a href=\"p2.jpg\">", "002</a>"}));
}

TEST_F(IndexPageTest, ImageCodeNamesTheSlidesOfTheRun) {
    preferences.HTMLPre = {};
    preferences.HTMLAfter = {};
    // Even without between code, an empty line separates the two images.
    preferences.HTMLMid = {};
    preferences.HTMLImg = {"<a href=\"$$URLSLIDENAME$$\">$$IMGNUMBER$$</a>"};
    // The slide's file name comes from SlideNumber, padded to three digits. The inactive entry has
    // none set and takes no image number, so c.jpg is image 2 on slide 2.
    add("a.jpg").SlideNumber = 1;
    add("b.jpg", "", false);
    add("c.jpg").SlideNumber = 2;
    EXPECT_EQ(page(), (Lines{"<a href=\"slide001.html\">1</a>", "", "<a href=\"slide002.html\">2</a>"}));
}

}  // namespace
}  // namespace kavel
