/*
 * Checks how slide pages get their file names, how a template is loaded and how its lines become a
 * page on disk. Entries are added to the fixture's list, NumberSlides stores a slide number in
 * each and returns the neighbours of the active ones, and BuildSlide or WriteSlide combines a
 * template, an entry and its position. The numbering therefore has to be done after the last entry
 * is added and before a page is built.
 */
#include "gallery/SlidePages.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "support/GalleryFixture.h"
#include "support/RecordingUserInterface.h"

namespace kavel {
namespace {

using Lines = std::vector<std::string>;
using test::readFile;
using test::writeFile;

// Keeps the positions beside the list of entries, because building a page needs both.
class SlidePagesTest : public test::GalleryFixture {
protected:
    // Three active entries a.jpg, b.jpg and c.jpg, numbered as slides 1 to 3.
    void addThree() {
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) add(name);
        positions = NumberSlides(list);
    }

    // The number counts from 1 and indexes the list and the positions alike, which is right only
    // while all entries are active. Forgetting NumberSlides makes at() throw instead of reading
    // past the end.
    Lines slide(const Lines& templateLines, int number) {
        return BuildSlide(SlideTemplate{templateLines}, list.Items(number - 1), positions.at(number - 1), preferences);
    }

    std::string slideLine(const std::string& templateLine, int number) { return slide({templateLine}, number).at(0); }

    std::vector<SlidePosition> positions;
};

// The number is padded to three digits and grows beyond them, so 2 gives 002 and 1000 stays 1000.
// The sign stands before the padding, so -1 gives -001. Lower-casing covers the prefix as well as
// the image name, and a percent sign in the prefix is plain text.
TEST_F(SlidePagesTest, SlideFileNames) {
    struct Case {
        int number;
        bool imageNames;
        bool lowerCase;
        std::string prefix;
        std::string expected;
    };
    const Case cases[] = {
        {1, false, false, "slide", "slide001.html"},
        {2, false, false, "slide", "slide002.html"},
        {1000, false, false, "slide", "slide1000.html"},
        {-1, false, false, "slide", "slide-001.html"},
        {1, true, false, "slide", "slide001-House.html"},
        {1, true, true, "slide", "slide001-house.html"},
        {12, false, true, "Bild_", "bild_012.html"},
        {3, false, false, "50%_", "50%_003.html"},
    };
    TThumb& entry = add("House.jpg");
    for (const auto& c : cases) {
        // One entry serves all cases, so each case sets all four values and nothing carries over
        // from the one before.
        entry.SlideNumber = c.number;
        preferences.ImageNamesInSlideNames = c.imageNames;
        preferences.LowerCaseSaving = c.lowerCase;
        preferences.SlidePrefix = c.prefix;
        EXPECT_EQ(SlideFileName(entry, preferences), c.expected) << c.number << " " << c.prefix;
    }
}

// CR LF counts as one break, but LF followed by CR counts as two, which is why "a\n\rb" has an
// empty line in the middle. A break at the end closes the last line and does not open another.
// Blanks, tabs and UTF-8 bytes at either end of a line are kept.
TEST_F(SlidePagesTest, TemplateLinesSplitAtEveryKindOfBreak) {
    struct Case {
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"\r\n", {""}},
        {"", {}},
        {"a\n\rb", {"a", "", "b"}},
        {"  tr\xC3\xA4iling \t", {"  tr\xC3\xA4iling \t"}},
    };
    test::RecordingUserInterface ui;
    for (const auto& c : cases) {
        writeFile(home.file("template.html"), c.text);
        const auto load = LoadSlideTemplate(home.file("template.html"), ui);
        EXPECT_FALSE(load.Declined);
        // Holds for the empty file too: that is a template without lines, not a missing one.
        ASSERT_TRUE(load.Template.has_value());
        EXPECT_EQ(load.Template->Lines, c.lines);
    }
    EXPECT_TRUE(ui.Questions.empty());
}

// Yes and No both leave the template unset, so a caller has to look at Declined to tell going on
// without slides from giving up. A path that names a directory is treated like a missing file.
TEST_F(SlidePagesTest, MissingTemplateAsksWhetherToGoOnWithoutSlides) {
    struct Case {
        std::string path;
        DialogAnswer answer;
        bool declined;
    };
    const Case cases[] = {
        {home.file("missing.html"), DialogAnswer::Yes, false},
        {home.file("missing.html"), DialogAnswer::No, true},
        {home.path().string(), DialogAnswer::Yes, false},
        {home.file("missing/dir/t.html"), DialogAnswer::No, true},
    };
    for (const auto& c : cases) {
        // Made anew for each case so that the count of one question below belongs to this case.
        test::RecordingUserInterface ui;
        ui.Answers = {c.answer};
        const auto load = LoadSlideTemplate(c.path, ui);
        EXPECT_EQ(load.Declined, c.declined) << c.path;
        EXPECT_FALSE(load.Template.has_value());
        ASSERT_EQ(ui.Questions.size(), 1u);
        EXPECT_EQ(ui.Questions[0].Text, c.path + " not found.\r\nContinue anyway?");
        EXPECT_EQ(ui.Questions[0].Caption, "Failure");
        EXPECT_EQ(ui.Questions[0].Buttons, DialogButtons::YesNo);
        EXPECT_EQ(ui.Questions[0].Icon, DialogIcon::None);
    }
}

// A marker counts when only spaces or tabs precede it; text or a vertical tab before it makes the
// line an ordinary one. The name is matched in any case and ends at the first character that
// cannot belong to it, so "first-marker" acts as first. A known marker replaces the whole line,
// including text behind it, while the marker itself is written back in a uniform shape with the
// name cased as in the template.
TEST_F(SlidePagesTest, MarkerLines) {
    // On slide 2 the next name becomes c.jpg, while the FIRST_ variable stays as typed: image code
    // knows the entry and its direct neighbours.
    preferences.SlideshowImg = "<img src=\"$$URLNAME$$\"> $$NEXT_NAME$$ $$FIRST_NAME$$";
    addThree();
    struct Case {
        std::string line;
        std::string onSlide2;
    };
    // An unknown marker such as "other" is written out and followed by its own line with the entry
    // and neighbour variables filled in. In an ordinary line it is the other way round: the
    // counters are filled in and the neighbour variables stay.
    const Case cases[] = {
        {"<!--KAVEL_Next-->", "<!-- KAVEL_Next --> <a href=\"slide003.html\">Next</a>"},
        {"  <!-- KAVEL_img --> and text that is lost", "<!-- KAVEL_img --> <img src=\"b.jpg\"> c.jpg $$FIRST_NAME$$"},
        {"\t<!--\f kavel_PREV\r", "<!-- KAVEL_PREV --> <a href=\"slide001.html\">Previous</a>"},
        {"<!-- KAVEL_first-marker -->", "<!-- KAVEL_first --> <a href=\"slide001.html\">First</a>"},
        {"<!-- KAVEL_LAST -->", "<!-- KAVEL_LAST --> <a href=\"slide003.html\">Last</a>"},
        {"x <!-- KAVEL_img -->", "x <!-- KAVEL_img -->"},
        {"\v<!-- KAVEL_img -->", "\v<!-- KAVEL_img -->"},
        {"<!-- KAVEL_ -->", "<!-- KAVEL_ -->"},
        {"<!-- KAVEL_other --> $$NAME$$ $$PREV_NAME$$ $$NEXT_NAME$$ $$LAST_NAME$$ $$IMGCOUNT$$",
         "<!-- KAVEL_other --> <!-- KAVEL_other --> b.jpg a.jpg c.jpg $$LAST_NAME$$ $$IMGCOUNT$$"},
        {"<title>$$NAME$$ $$IMGNUMBER$$/$$imgcount$$ $$IMGNUMBER_LZ$$ $$IMGCOUNT_LZ$$ $$NEXT_NAME$$</title>",
         "<title>b.jpg 2/3 $$IMGNUMBER_LZ$$ $$IMGCOUNT_LZ$$ $$NEXT_NAME$$</title>"},
    };
    for (const auto& c : cases) EXPECT_EQ(slideLine(c.line, 2), c.onSlide2) << c.line;
}

TEST_F(SlidePagesTest, ThreeSlidesWithTheDefaultCodes) {
    preferences.ImageNamesInSlideNames = true;
    for (const char* name : {"a b.jpg", "c.jpg", "d.jpg"}) add(name);
    positions = NumberSlides(list);
    const Lines markers = {"<!-- KAVEL_prev -->", "<!-- KAVEL_next -->", "<!-- KAVEL_first -->", "<!-- KAVEL_last -->",
                           "<!-- KAVEL_img -->"};
    // The link holds the URL form of "slide001-a b.html": the hyphen becomes %2D and the space
    // %20. The links to the first and last slide are the same on all pages, even on the slide they
    // point to.
    const std::string first = "<!-- KAVEL_first --> <a href=\"slide001%2Da%20b.html\">First</a>";
    const std::string last = "<!-- KAVEL_last --> <a href=\"slide003%2Dd.html\">Last</a>";
    const std::string image = "<!-- KAVEL_img --> <img src=\"a%20b.jpg\" width=\"40\" height=\"30\" alt=\"\">";
    // With no slide before the first, the previous marker gives bare text instead of a link; the
    // next marker does so on the last slide.
    EXPECT_EQ(slide(markers, 1), (Lines{"<!-- KAVEL_prev --> Previous",
                                        "<!-- KAVEL_next --> <a href=\"slide002%2Dc.html\">Next</a>", first, last,
                                        image}));
    EXPECT_EQ(slide(markers, 2).at(0), "<!-- KAVEL_prev --> <a href=\"slide001%2Da%20b.html\">Previous</a>");
    EXPECT_EQ(slide(markers, 3), (Lines{"<!-- KAVEL_prev --> <a href=\"slide002%2Dc.html\">Previous</a>",
                                        "<!-- KAVEL_next --> Next", first, last,
                                        "<!-- KAVEL_img --> <img src=\"d.jpg\" width=\"40\" height=\"30\" alt=\"\">"}));
}

// A lone slide is both first and last, so the two texts for a missing neighbour are used. Their
// neighbour variables stay as typed instead of turning into empty text, and the first marker still
// links the slide to itself.
TEST_F(SlidePagesTest, NeighbourVariablesStayWhereThereIsNoNeighbour) {
    preferences.SlideshowPrevFirst = "[$$PREV_NAME$$]";
    preferences.SlideshowNextLast = "[$$NEXT_NAME$$]";
    add("only.jpg");
    positions = NumberSlides(list);
    EXPECT_EQ(slide({"<!-- KAVEL_prev -->", "<!-- KAVEL_next -->", "<!-- KAVEL_first -->"}, 1),
              (Lines{"<!-- KAVEL_prev --> [$$PREV_NAME$$]", "<!-- KAVEL_next --> [$$NEXT_NAME$$]",
                     "<!-- KAVEL_first --> <a href=\"slide001.html\">First</a>"}));
}

TEST_F(SlidePagesTest, InactiveEntriesAreNotSlides) {
    // The references are used after further entries have been added, so the list must not move its
    // entries when it grows.
    TThumb& a = add("a.jpg");
    TThumb& b = add("b.jpg", "", false);
    TThumb& c = add("c.jpg");
    TThumb& d = add("d.jpg", "", false);
    // A stale number, which the numbering has to reset to -1 because the entry is inactive.
    b.SlideNumber = 7;
    positions = NumberSlides(list);
    EXPECT_EQ(a.SlideNumber, 1);
    EXPECT_EQ(b.SlideNumber, -1);
    EXPECT_EQ(c.SlideNumber, 2);
    EXPECT_EQ(d.SlideNumber, -1);
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions[0].Next, &c);
    // Positions are indexed by slide and not by list place: index 1 belongs to c.jpg, the third
    // entry. Its neighbours skip the inactive entries on both sides.
    EXPECT_EQ(positions[1].Previous, &a);
    EXPECT_EQ(positions[1].Next, nullptr);
    EXPECT_EQ(positions[0].Last, &c);
    EXPECT_EQ(BuildSlide(SlideTemplate{{"<!-- KAVEL_next -->"}}, a, positions[0], preferences).at(0),
              "<!-- KAVEL_next --> <a href=\"slide002.html\">Next</a>");
    EXPECT_EQ(BuildSlide(SlideTemplate{{"<!-- KAVEL_prev -->"}}, c, positions[1], preferences).at(0),
              "<!-- KAVEL_prev --> <a href=\"slide001.html\">Previous</a>");
}

TEST_F(SlidePagesTest, WriteSlideReplacesTheFileInTheEntrysOutputDirectory) {
    preferences.LowerCaseSaving = true;
    add("Big.JPG");
    positions = NumberSlides(list);
    const std::filesystem::path output = photos.path() / "gallery";
    // WriteSlide does not create this directory, so the test has to; the next test shows the error
    // without it.
    std::filesystem::create_directory(output);
    writeFile((output / "slide001.html").string(), "an older, longer slide page\r\n");

    const std::string path = WriteSlide(SlideTemplate{{"<p>$$NAME$$</p>", "", "<!-- KAVEL_img -->"}},
                                        list.Items(0), positions[0], preferences);
    EXPECT_EQ(path, (output / "slide001.html").string());
    // The old page is gone completely, the empty template line survives, and each line ends in CR
    // LF, the last one included.
    EXPECT_EQ(readFile(path), "<p>big.jpg</p>\r\n\r\n<!-- KAVEL_img --> <img src=\"big.jpg\" width=\"40\" "
                              "height=\"30\" alt=\"\">\r\n");
}

TEST_F(SlidePagesTest, WriteSlideIntoAMissingDirectoryIsAnError) {
    add("a.jpg");
    positions = NumberSlides(list);
    EXPECT_THROW(WriteSlide(SlideTemplate{{"x"}}, list.Items(0), positions[0], preferences), std::system_error);
}

// Uses the template the program ships, so an edit there that breaks a marker or variable shows up
// here.
TEST_F(SlidePagesTest, ShippedTemplateMakesCompletePages) {
    test::RecordingUserInterface ui;
    const auto load = LoadSlideTemplate(KAVEL_SOURCE_DIR "/data/help/slideshow_example.html", ui);
    ASSERT_TRUE(load.Template.has_value());
    add("Harbour at dusk.jpg", "Boats & nets\r\n<i>evening</i>");
    add("b.jpg");
    // Inactive, so d.jpg is the fourth entry of the list but the third slide, and the pages count
    // three slides.
    add("c.jpg", "", false);
    add("d.jpg");
    positions = NumberSlides(list);
    std::filesystem::create_directory(photos.path() / "gallery");

    // Collects only text closed by CR LF, so a last line without a break would be missing from the
    // result and upset the line count below.
    const auto fileLines = [](const std::string& path) {
        Lines lines;
        std::string text = readFile(path);
        // For "a\r\nb\r\n" the first break is found at 1, so the next search starts at 3, past
        // both of its characters.
        for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        return lines;
    };
    const auto contains = [](const Lines& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };

    const Lines first = fileLines(WriteSlide(*load.Template, list.Items(0), positions[0], preferences));
    const Lines last = fileLines(WriteSlide(*load.Template, list.Items(3), positions[2], preferences));
    // One template line gives one page line. The line break inside the comment of the first entry
    // must therefore become a space, or the page would have an extra line.
    EXPECT_EQ(first.size(), load.Template->Lines.size());
    // The same comment appears in two forms: the alternative text loses its tags, whereas the
    // paragraph keeps them as encoded, visible text.
    for (const char* line : {
             "<title>Harbour at dusk (1 of 3)</title>",
             "<h1>Harbour at dusk</h1>",
             "<span class=\"count\">1 / 3</span>",
             "<!-- KAVEL_img --> <img src=\"Harbour%20at%20dusk.jpg\" width=\"40\" height=\"30\" "
             "alt=\"Boats &amp; nets evening\">",
             "<p class=\"comment\">Boats &amp; nets &lt;i&gt;evening&lt;/i&gt;</p>",
             "<!-- KAVEL_first --> <a href=\"slide001.html\">First</a>",
             "<!-- KAVEL_prev --> Previous",
             "<!-- KAVEL_next --> <a href=\"slide002.html\">Next</a>",
             "<!-- KAVEL_last --> <a href=\"slide003.html\">Last</a>",
             "<footer><a href=\"index.html\">Back to the gallery</a></footer>",
         })
        EXPECT_TRUE(contains(first, line)) << line;
    for (const char* line : {
             "<title>d (3 of 3)</title>",
             "<!-- KAVEL_prev --> <a href=\"slide002.html\">Previous</a>",
             "<!-- KAVEL_next --> Next",
         })
        EXPECT_TRUE(contains(last, line)) << line;
    // No variable may be left over, on the first and last slide too, where a neighbour is missing.
    for (const Lines* page : {&first, &last})
        for (const auto& line : *page) EXPECT_EQ(line.find("$$"), std::string::npos) << line;
}

}  // namespace
}  // namespace kavel
