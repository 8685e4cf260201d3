/*
 * Follows the preferences store through whole lifetimes: construction reads the INI file and
 * writes the built-in profiles, SelectProfile stores the profile being left and loads the next,
 * and destruction saves the general settings and the current profile. Tests therefore put a store
 * in an inner scope when they need its final save, then read the file back with small parsing
 * helpers that do not rely on the store's own reader. Other tests cover the default location,
 * files that cannot be read or written, and the conversion between hexadecimal text and colour
 * numbers.
 */
#include "prefs/Preferences.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/ProgramDirectory.h"
#include "prefs/CommaText.h"
#include "prefs/EConvertError.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace kavel {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;
using Lines = std::vector<std::string>;

// Lines are kept raw, with key and value unsplit, so tests can compare exact spelling and order.
struct Section {
    std::string name;
    Lines lines;
};

// The file as written: every line ended by CR LF, each section its header,
// its lines and one empty line.
std::vector<Section> sectionsOf(const std::string& path) {
    // Works as a two-state reader that checks the format while splitting it. An empty line closes
    // a section, and the line after it has to be a header.
    const std::string text = readFile(path);
    std::vector<Section> sections;
    std::size_t start = 0;
    bool expectHeader = true;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "unterminated line";
        // EXPECT_NE only records the failure. Without this break, start would become npos + 2,
        // which wraps round to 1, and the loop could go over the same text for ever.
        if (end == std::string::npos) break;
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.find('\n'), std::string::npos) << "bare line feed";
        start = end + 2;
        if (expectHeader) {
            EXPECT_TRUE(line.size() >= 2 && line.front() == '[' && line.back() == ']') << line;
            // Cuts off the brackets: "[GENERAL]" has 9 characters, and 7 of them from index 1 give
            // the name.
            sections.push_back({line.substr(1, line.size() - 2), {}});
            expectHeader = false;
        } else if (line.empty()) {
            expectHeader = true;
        } else {
            // There is a section to add to, because the reader starts by expecting a header and
            // pushes one before it can get here.
            sections.back().lines.push_back(line);
        }
    }
    EXPECT_TRUE(expectHeader) << "last section not closed by an empty line";
    return sections;
}

std::vector<std::string> namesOf(const std::vector<Section>& sections) {
    std::vector<std::string> names;
    for (const auto& s : sections) names.push_back(s.name);
    return names;
}

// Compares names exactly, unlike the store, so a test notices a header whose case has changed. The
// pointer leads into the vector passed in and is valid only as long as that vector; nullptr means
// no such section.
const Section* find(const std::vector<Section>& sections, const std::string& name) {
    for (const auto& s : sections)
        if (s.name == name) return &s;
    return nullptr;
}

// Blanks before the equals sign stay in the key, and a line without one is returned whole, since
// substr up to npos takes everything.
std::string keyOf(const std::string& line) { return line.substr(0, line.find('=')); }

// Takes the first line with exactly this key, which must contain an equals sign. For JPEGQuality,
// 11 characters long, the value starts at index 12. An empty optional means no such key, "" an
// empty value.
std::optional<std::string> valueIn(const Section& section, const std::string& key) {
    for (const auto& line : section.lines)
        if (keyOf(line) == key) return line.substr(key.size() + 1);
    return std::nullopt;
}

Lines keysOf(const Section& section) {
    Lines keys;
    for (const auto& line : section.lines) keys.push_back(keyOf(line));
    return keys;
}

// The full set of profile keys in the order in which a fresh profile_default is written; its size
// also tells whether a stored profile is complete.
const Lines ProfileKeys = {"HTMLPre",       "HTMLImg",           "HTMLMid",       "HTMLAfter",
                           "SlideshowFirstSlide", "SlideshowLastSlide", "SlideshowPrevFirst", "SlideshowNextLast",
                           "SlideshowImg",  "SlideshowNext",     "SlideshowPrev", "Slideshow",
                           "SlideshowTemplate",   "SlidePrefix",        "IndexFileName", "DoubleSizeThumbs"};

// The ~ in the raw string delimiter is needed because the text itself contains a closing
// parenthesis followed by a quote, which would end a plain raw string. This form carries an id on
// the image and is what the built-in default profile stores.
const std::string ImageCodeWithId =
    R"~(<a href="$$URLNAME$$"><img id="image_$$IMGNUMBER$$" src="$$TH_URLNAME$$" width="$$TH_WIDTH$$" height="$$TH_HEIGHT$$" alt="Thumb for $$NAME$$ ($$SIZE$$ KB)"></a>)~";
// The same code without the id. It is what a profile gets on a switch when its section has no
// HTMLImg of its own.
const std::string ImageCode =
    R"~(<a href="$$URLNAME$$"><img src="$$TH_URLNAME$$" width="$$TH_WIDTH$$" height="$$TH_HEIGHT$$" alt="Thumb for $$NAME$$ ($$SIZE$$ KB)"></a>)~";

// Gives each test its own directory and file name, collects failure reports, and puts the
// environment back afterwards, since some tests change variables for the whole process.
class Preferences : public ::testing::Test {
protected:
    Preferences() {
        for (const char* name : Variables) {
            const char* value = std::getenv(name);
            // The value is copied at once because a later setenv may invalidate the pointer from
            // getenv. An unset variable is remembered as an empty optional, so that it can be
            // unset again instead of being set to "".
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~Preferences() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    // Listed in the order of precedence for the default location. The table of location cases
    // relies on this order when it pairs values with names.
    static constexpr const char* Variables[] = {"APPDATA", "USERPROFILE", "HOME", "WINDIR"};

    // The callback holds this, so a store using it must be gone before the fixture is. Each
    // message is added to reports, which lets tests count failures as well as read them.
    TPreferences::FailureReport collect() {
        return [this](const std::string& message) { reports.push_back(message); };
    }

    TempDir dir;
    // Members are initialised in declaration order, so dir has to stay above path.
    const std::string path = dir.file("Kavel.ini");
    std::vector<std::string> reports;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Two moments of writing are told apart: the constructor stores the built-in profiles, and the
// general settings appear only once the store is destroyed.
TEST_F(Preferences, FirstStartWritesTheProfilesAtOnceAndGeneralAtExit) {
    {
        TPreferences prefs(path, collect());
        const auto sections = sectionsOf(path);
        // ASSERT, not EXPECT, because the checks below index into the sections.
        ASSERT_EQ(namesOf(sections), (Lines{"profile_table", "profile_slideshowlinked", "profile_responsive", "profile_default"}));
        // The first three built-in profiles store only a part of the keys; what they leave out is
        // filled in when they are selected. The default profile is stored complete.
        EXPECT_EQ(keysOf(sections[0]), (Lines{"HTMLPre", "HTMLImg", "HTMLMid", "HTMLAfter"}));
        EXPECT_EQ(keysOf(sections[1]), (Lines{"HTMLImg"}));
        EXPECT_EQ(keysOf(sections[2]), (Lines{"HTMLPre", "HTMLImg", "HTMLAfter", "SlideshowImg", "Slideshow",
                                               "SlideshowTemplate", "DoubleSizeThumbs"}));
        EXPECT_EQ(keysOf(sections[3]), ProfileKeys);
        EXPECT_EQ(prefs.ProfileNames, (Lines{"table", "slideshowlinked", "responsive", "default"}));
        EXPECT_EQ(prefs.ProfileName, "default");
        EXPECT_FALSE(prefs.CommandLineOverride);
    }
    // The store has gone out of scope, so its destructor has added GENERAL behind the profiles.
    const auto sections = sectionsOf(path);
    ASSERT_EQ(namesOf(sections),
              (Lines{"profile_table", "profile_slideshowlinked", "profile_responsive", "profile_default", "GENERAL"}));
    // Order matters here, as the comparison is made on the whole list.
    const Lines generalKeys = {
        "ImageNamesInSlideNames", "ConvertSpacesWhenTyping", "UseRotLProgramme", "UseRotRProgramme",
        "CommentsToOriginal", "ExifToThumbs", "ExifToOriginals", "LowerCaseSaving", "IgnoreInactive",
        "OriginalQuality", "ThumbsQuality", "OriginalAlgorithm", "ThumbsAlgorithm", "OrigConstrHeight",
        "OrigConstrHeightFlag", "OrigConstrWidth", "OrigConstrWidthFlag", "ImgFixSize", "ImgFixSizeColour",
        "ThumbConstrHeight", "ThumbConstrHeightFlag", "ThumbConstrWidth", "ThumbConstrWidthFlag", "ThumbFixSize",
        "ThumbFixSizeColour", "UseSuffix", "Suffix", "MidNum", "AskMemSave", "LastDir", "CreateDir",
        "DirectoryName", "CreateIndex", "IncrementalSave", "ProfileName", "ResampleCommand", "RotateLeftCommand",
        "RotateRightCommand", "ViewCommand", "ResampleParam", "RotateLeftParam", "RotateRightParam", "ViewParam",
        "HonourOrientation", "JPEGQuality"};
    EXPECT_EQ(keysOf(sections[4]), generalKeys) << "Language is left out while empty";
    const Lines someLines = {"ExifToThumbs=1", "OriginalAlgorithm=Lanczos3", "ImgFixSizeColour=#000000",
                             "Suffix=_th", "LastDir=", "ProfileName=default",
                             "ResampleCommand=%PROGRAMFILES%\\IrfanView\\i_view32.exe",
                             "ViewCommand=xdg-open", "ViewParam=\"$$NAME$$\"", "JPEGQuality=85",
                             "OrigConstrHeightFlag=0"};
    for (const auto& line : someLines)
        EXPECT_NE(std::find(sections[4].lines.begin(), sections[4].lines.end(), line), sections[4].lines.end())
            << line;
    EXPECT_TRUE(reports.empty());
}

// Compares stored text, not just decoded lines, since the quoting of code blocks is part of the
// file format.
TEST_F(Preferences, BuiltInProfilesAreStoredInTheirExactForm) {
    { TPreferences prefs(path, collect()); }
    const auto sections = sectionsOf(path);
    const Section& table = *find(sections, "profile_table");
    const Section& linked = *find(sections, "profile_slideshowlinked");
    const Section& standard = *find(sections, "profile_default");

    EXPECT_EQ(valueIn(standard, "HTMLAfter"), R"("</p>","</body>","</html>")");
    EXPECT_EQ(valueIn(standard, "HTMLMid"), "");
    // Blanks and quotes in the code make the encoder quote it and double the inner quotes, so the
    // expected value is built by the encoder instead of by hand.
    EXPECT_EQ(valueIn(standard, "HTMLImg"), EncodeCommaText({ImageCodeWithId}));
    EXPECT_EQ(valueIn(standard, "Slideshow"), "0");
    EXPECT_EQ(valueIn(standard, "SlideshowTemplate"), ProgramDirectory() + "help/slideshow_example.html");
    EXPECT_EQ(valueIn(standard, "SlidePrefix"), "slide");
    EXPECT_EQ(valueIn(standard, "IndexFileName"), "index.html");
    EXPECT_EQ(valueIn(standard, "SlideshowPrevFirst"), "Previous");
    EXPECT_EQ(valueIn(standard, "SlideshowImg"),
              R"(<img src="$$URLNAME$$" width="$$WIDTH$$" height="$$HEIGHT$$" alt="$$COMMENT_STRIPHTML_ENCODED$$">)");
    // Guards the dereferences that follow; an absent key would otherwise be undefined behaviour,
    // not a test failure.
    ASSERT_TRUE(valueIn(standard, "HTMLPre"));
    EXPECT_TRUE(valueIn(standard, "HTMLPre")->starts_with(
        R"("<!DOCTYPE html PUBLIC ""-//W3C//DTD HTML 4.01//EN"" ","""http://www.w3.org/TR/html4/strict.dtd"">",)"));
    const Lines header = DecodeCommaText(*valueIn(standard, "HTMLPre"));
    // Indexes up to 15 are read below, so a shorter header has to stop the test here.
    ASSERT_EQ(header.size(), 16u);
    EXPECT_EQ(header[0], R"(<!DOCTYPE html PUBLIC "-//W3C//DTD HTML 4.01//EN" )");
    EXPECT_EQ(header[1], R"("http://www.w3.org/TR/html4/strict.dtd">)");
    EXPECT_EQ(header[4], R"(<meta http-equiv="Content-Type" content="text/html; charset=utf-8">)");
    EXPECT_EQ(header[9], " p.images a img { border: 2px solid blue; padding : ");
    EXPECT_EQ(header[13], "");
    EXPECT_EQ(header[15], R"(<p class="images">)");

    EXPECT_EQ(valueIn(table, "HTMLMid"), R"("</tr>","<tr>")");
    EXPECT_EQ(valueIn(table, "HTMLAfter"), R"("</tr>","</table>","</body>","</html>")");
    EXPECT_EQ(valueIn(table, "HTMLImg"), EncodeCommaText({"<td>" + ImageCodeWithId + "</td>"}));
    // The table header is the default one with entries 7, 8, 9 and 15 replaced and one line added,
    // 17 in all. Deriving it also pins that the other lines are the same in both profiles.
    Lines tableHeader = header;
    tableHeader[7] = " table.images { margin: auto }";
    tableHeader[8] = " table.images img { margin: 1em 2em }";
    tableHeader[9] = " table.images a img { border: 2px solid blue; padding : ";
    tableHeader[15] = R"(<table class="images" summary="Thumbnails">)";
    tableHeader.push_back("<tr>");
    EXPECT_EQ(valueIn(table, "HTMLPre"), EncodeCommaText(tableHeader));

    EXPECT_EQ(DecodeCommaText(*valueIn(linked, "HTMLImg")),
              Lines{R"~(<a href="$$URLSLIDENAME$$"><img id="image_$$IMGNUMBER$$" src="$$TH_URLNAME$$" width="$$TH_WIDTH$$" height="$$TH_HEIGHT$$" alt="Thumb for $$NAME$$ ($$SIZE$$ KB)"></a>)~"});
}

// The responsive profile writes slides of its own template, each thumbnail
// links to its slide, and the figure's id is where a slide leads back to.
TEST_F(Preferences, TheResponsiveProfileLinksEveryThumbnailToItsSlide) {
    TPreferences prefs(path, collect());
    prefs.SelectProfile("responsive");
    EXPECT_TRUE(prefs.Slideshow);
    EXPECT_TRUE(prefs.DoubleSizeThumbs);
    EXPECT_EQ(prefs.SlideshowTemplate, ProgramDirectory() + "help/slideshow_responsive.html");
    ASSERT_EQ(prefs.HTMLImg.size(), 1u);
    const std::string& image = prefs.HTMLImg[0];
    for (const char* part : {R"(<figure id="image_$$IMGNUMBER$$">)", R"(<a href="$$URLSLIDENAME$$">)",
                             R"(width="$$TH_WIDTH$$" height="$$TH_HEIGHT$$")", R"(alt="$$ALTTEXT$$")",
                             R"(loading="$$TH_LOADING$$")", R"(srcset="$$TH_SRCSET$$")", "<figcaption>", "$$SHOTDATE$$", "$$CAMERA$$", "$$EXPOSURE$$"})
        EXPECT_NE(image.find(part), std::string::npos) << part;
    // Entries 0 to 4 are read next, and back() needs a vector that is not empty.
    ASSERT_GE(prefs.HTMLPre.size(), 5u);
    EXPECT_EQ(prefs.HTMLPre[0], "<!DOCTYPE html>");
    EXPECT_EQ(prefs.HTMLPre[1], R"(<html lang="en">)");
    EXPECT_EQ(prefs.HTMLPre[3], R"(<meta charset="utf-8">)");
    EXPECT_EQ(prefs.HTMLPre[4], R"(<meta name="viewport" content="width=device-width, initial-scale=1">)");
    EXPECT_EQ(prefs.HTMLPre.back(), "<main>");
    EXPECT_EQ(prefs.HTMLAfter, (Lines{"</main>", "</body>", "</html>"}));
    EXPECT_TRUE(prefs.HTMLMid.empty());
    EXPECT_NE(prefs.SlideshowImg.find(R"(alt="$$ALTTEXT$$")"), std::string::npos);
}

// At start-up the default profile comes with the image id. Profile "x" has no section, so
// selecting it takes the switch defaults, whose image code lacks the id, while HTMLAfter is the
// same in both.
TEST_F(Preferences, StartUpAndSwitchDefaultsDifferInTheImageCode) {
    TPreferences prefs(path, collect());
    EXPECT_EQ(prefs.HTMLImg, Lines{ImageCodeWithId});
    EXPECT_EQ(prefs.HTMLAfter, (Lines{"</p>", "</body>", "</html>"}));
    EXPECT_TRUE(prefs.HTMLMid.empty());
    EXPECT_EQ(prefs.HTMLPre.size(), 16u);
    EXPECT_FALSE(prefs.Slideshow);

    prefs.SelectProfile("x");
    EXPECT_EQ(prefs.HTMLImg, Lines{ImageCode});
    EXPECT_EQ(prefs.HTMLAfter, (Lines{"</p>", "</body>", "</html>"}));

    // A section with only some keys mixes both sources: HTMLImg comes from the stored table
    // profile, SlidePrefix from the switch defaults.
    prefs.SelectProfile("table");
    EXPECT_EQ(prefs.HTMLMid, (Lines{"</tr>", "<tr>"}));
    EXPECT_EQ(prefs.HTMLImg, Lines{"<td>" + ImageCodeWithId + "</td>"});
    EXPECT_EQ(prefs.SlidePrefix, "slide") << "absent keys of table take the switch defaults";
}

// The values follow the INI reading rules: $C8 is 12 * 16 + 8 = 200, while "abc" and "yes" are no
// numbers and leave the defaults 800 and true. No range is enforced, so 7000 stays. Strings keep
// their blanks, and a colour stays text in whatever form it was given.
TEST_F(Preferences, ReadsGeneralKeysWithTheirDefaults) {
    writeFile(path,
              "[GENERAL]\r\nThumbConstrWidth=$C8\r\nOrigConstrWidth=abc\r\nExifToThumbs=0\r\nCreateDir=yes\r\n"
              "thumbsquality=0x2\r\nJPEGQuality=7000\r\nLastDir=\r\nSuffix= _th \r\nImgFixSizeColour=FF8000\r\n");
    TPreferences prefs(path, collect());
    EXPECT_EQ(prefs.ThumbConstrWidth, 200);
    EXPECT_EQ(prefs.OrigConstrWidth, 800);
    EXPECT_FALSE(prefs.ExifToThumbs);
    EXPECT_TRUE(prefs.ExifToOriginals);
    EXPECT_TRUE(prefs.CreateDir);
    EXPECT_EQ(prefs.ThumbsQuality, 2);
    EXPECT_EQ(prefs.JPEGQuality, 7000);
    // A key that is present but empty gives "", not a default.
    EXPECT_EQ(prefs.LastDir, "");
    EXPECT_EQ(prefs.Suffix, " _th ");
    EXPECT_EQ(prefs.ImgFixSizeColour, "FF8000");
    EXPECT_EQ(prefs.ThumbFixSizeColour, "#000000");
    EXPECT_EQ(prefs.MidNum, 1);
    EXPECT_FALSE(prefs.HonourOrientation);
    EXPECT_EQ(prefs.DirectoryName, "gallery");
    EXPECT_EQ(prefs.ViewParam, "\"$$NAME$$\"");
    EXPECT_EQ(prefs.ResampleParam, R"("$$NAME$$" /resize=($$WIDTH$$,$$HEIGHT$$) /resample /convert="$$NAME$$")");
    // The two Active flags are not among the keys written to GENERAL, so they are false here.
    EXPECT_FALSE(prefs.ThumbFixSizeActive);
    EXPECT_FALSE(prefs.ImgFixSizeActive);
}

// Covers general settings and fields of the current profile together: no profile is switched, so
// the destructor alone has to store both groups. The strings hold quotes, equals signs, semicolons
// and outer blanks, which a reader that trims or unquotes would change.
TEST_F(Preferences, ValuesRoundTripUnchanged) {
    {
        TPreferences prefs(path, collect());
        prefs.LastDir = "/home/Jürgen/Fotos \"2024\" =; ";
        prefs.Suffix = " ";
        prefs.OrigConstrHeight = -4;
        prefs.UseSuffix = false;
        prefs.HTMLMid = {"</tr>", "", "<tr class=\"x\">"};
        prefs.SlideshowNext = "  <a>Weiter →</a>";
        prefs.Slideshow = true;
        prefs.HonourOrientation = true;
    }
    TPreferences prefs(path, collect());
    EXPECT_EQ(prefs.LastDir, "/home/Jürgen/Fotos \"2024\" =; ");
    EXPECT_EQ(prefs.Suffix, " ");
    EXPECT_EQ(prefs.OrigConstrHeight, -4);
    EXPECT_FALSE(prefs.UseSuffix);
    EXPECT_EQ(prefs.HTMLMid, (Lines{"</tr>", "", "<tr class=\"x\">"}));
    EXPECT_EQ(prefs.SlideshowNext, "  <a>Weiter →</a>");
    EXPECT_TRUE(prefs.Slideshow);
    EXPECT_TRUE(prefs.HonourOrientation);
}

// The flag stops the save at exit, for GENERAL and for the current profile alike: quality stays 70
// and Slideshow stays 0. Since it is set after construction, the start-up write has already
// happened, which explains the lost comment and the added profiles.
TEST_F(Preferences, OverrideLeavesGeneralAsItWasButStartUpStillRewrites) {
    writeFile(path, "[GENERAL]\nJPEGQuality=70\n; comment\n");
    {
        TPreferences prefs(path, collect());
        prefs.CommandLineOverride = true;
        prefs.JPEGQuality = 50;
        prefs.Slideshow = true;
    }
    const auto sections = sectionsOf(path);
    // GENERAL comes first this time because it was already in the file, and new sections are
    // appended behind it.
    EXPECT_EQ(namesOf(sections), (Lines{"GENERAL", "profile_table", "profile_slideshowlinked", "profile_responsive", "profile_default"}));
    EXPECT_EQ(sections[0].lines, Lines{"JPEGQuality=70"});
    EXPECT_EQ(valueIn(*find(sections, "profile_default"), "Slideshow"), "0");
}

// An empty language leaves an existing line alone instead of clearing it, so "de" survives the
// first store. A non-empty one replaces that line in place, which is why "fr" is still at the
// front.
TEST_F(Preferences, EmptyLanguageIsNotWritten) {
    writeFile(path, "[GENERAL]\r\nLanguage=de\r\n");
    {
        TPreferences prefs(path, collect());
        EXPECT_EQ(prefs.Language, "de");
        prefs.SetLanguage("");
    }
    // The temporary vector lives until the end of the full expression, so the pointer from find
    // may be used here but must not be kept.
    EXPECT_EQ(find(sectionsOf(path), "GENERAL")->lines.front(), "Language=de");
    {
        TPreferences prefs(path, collect());
        prefs.SetLanguage("fr");
    }
    EXPECT_EQ(find(sectionsOf(path), "GENERAL")->lines.front(), "Language=fr");
    // Starting again without a file shows the other side of the rule: with no old line to keep, no
    // Language line appears.
    std::filesystem::remove(path);
    { TPreferences prefs(path, collect()); }
    EXPECT_EQ(find(sectionsOf(path), "GENERAL")->lines.front(), "ImageNamesInSlideNames=0");
}

TEST_F(Preferences, KeyWithBlanksAroundTheEqualsSignIsNotRecognised) {
    writeFile(path, "[GENERAL]\r\nJPEGQuality = 70\r\n");
    { EXPECT_EQ(TPreferences(path, collect()).JPEGQuality, 85); }
    // The store above was a temporary, so its destructor has written the file by now. The line
    // with blanks belongs to another key, "JPEGQuality ", and is kept, while the real key is
    // appended with its default of 85.
    const auto sections = sectionsOf(path);
    const Section& general = *find(sections, "GENERAL");
    EXPECT_EQ(general.lines.front(), "JPEGQuality = 70");
    EXPECT_EQ(general.lines.back(), "JPEGQuality=85");
}

// Each switch writes a profile and loads another, so a lossy step would show after going round.
// MidNum lives in GENERAL and has to stay 4 whichever profile is current.
TEST_F(Preferences, SwitchingAwayAndBackKeepsBothProfiles) {
    writeFile(path,
              "[GENERAL]\r\nProfileName=A\r\nMidNum=4\r\n"
              "[profile_A]\r\nHTMLImg=<td> $$NAME$$ </td>\r\nHTMLAfter=\"</p>\",\"</body>\"\r\nSlideshow=1\r\n"
              "SlidePrefix= s \r\n"
              "[profile_B]\r\nHTMLPre=\"<p class=\"\"b\"\">\"\r\nIndexFileName=b.html\r\n");
    TPreferences prefs(path, collect());
    // This first round completes both hand-written sections with the keys they lack. Only then is
    // the file a fair starting point for comparing lines.
    prefs.SelectProfile("B");
    prefs.SelectProfile("A");
    const auto before = sectionsOf(path);

    prefs.SelectProfile("B");
    EXPECT_EQ(prefs.HTMLPre, Lines{R"(<p class="b">)"});
    EXPECT_EQ(prefs.IndexFileName, "b.html");
    EXPECT_EQ(prefs.MidNum, 4);
    prefs.SelectProfile("A");
    // The hand-written value has no quotes, so its blanks separate and one line of text becomes
    // three elements.
    EXPECT_EQ(prefs.HTMLImg, (Lines{"<td>", "$$NAME$$", "</td>"}));
    EXPECT_EQ(prefs.HTMLAfter, (Lines{"</p>", "</body>"}));
    EXPECT_TRUE(prefs.Slideshow);
    EXPECT_EQ(prefs.SlidePrefix, " s ");
    EXPECT_EQ(prefs.MidNum, 4);

    const auto after = sectionsOf(path);
    EXPECT_EQ(find(after, "profile_A")->lines, find(before, "profile_A")->lines);
    EXPECT_EQ(find(after, "profile_B")->lines, find(before, "profile_B")->lines);
    EXPECT_EQ(keysOf(*find(after, "profile_A")).size(), ProfileKeys.size());
    EXPECT_EQ(keysOf(*find(after, "profile_B")).size(), ProfileKeys.size());
    // Encoding the three elements anew would give <td>,$$NAME$$,</td>. The old text is still there
    // because the block was not edited.
    EXPECT_EQ(valueIn(*find(after, "profile_A"), "HTMLImg"), "<td> $$NAME$$ </td>") << "hand-written form kept";
    EXPECT_EQ(valueIn(*find(after, "profile_B"), "HTMLPre"), R"("<p class=""b"">")");
}

// A switch stores the profile being left at once, so the new text is found in the file while the
// store is still alive. Neither line needs quotes, as they hold no blank, comma or quote.
TEST_F(Preferences, EditedCodeBlocksAreStoredOnTheNextSwitch) {
    TPreferences prefs(path, collect());
    prefs.SelectProfile("x");
    prefs.HTMLAfter = {"</div>", "</body>"};
    prefs.SelectProfile("default");
    EXPECT_EQ(valueIn(*find(sectionsOf(path), "profile_x"), "HTMLAfter"), "</div>,</body>");
    prefs.SelectProfile("x");
    EXPECT_EQ(prefs.HTMLAfter, (Lines{"</div>", "</body>"}));
}

// Listing wants "profile_" in exactly this case and a section with lines, which rules out
// Profile_Upper and profile_empty. Lookup ignores case, so selecting "upper" reaches the existing
// section and no second one is listed.
TEST_F(Preferences, ProfileNamesListOnlyExactPrefix) {
    writeFile(path, "[Profile_Upper]\r\nk=1\r\n[profile_my gallery]\r\nk=1\r\n[profile_empty]\r\n");
    TPreferences prefs(path, collect());
    EXPECT_EQ(prefs.ProfileNames, (Lines{"my gallery", "table", "slideshowlinked", "responsive", "default"}));
    prefs.SelectProfile("upper");
    EXPECT_EQ(prefs.ProfileNames, (Lines{"my gallery", "table", "slideshowlinked", "responsive", "default"}))
        << "the section is found without regard to case but keeps its header";
}

// Removing the current profile has to load the default from its stored section and must not save
// the removed one again on the way.
TEST_F(Preferences, RemovingAProfileMakesDefaultCurrent) {
    TPreferences prefs(path, collect());
    prefs.IndexFileName = "start.html";
    // Leaving the default profile stores start.html in it, which is the value expected back after
    // the removal.
    prefs.SelectProfile("x");
    prefs.IndexFileName = "x.html";
    prefs.SelectProfile("y");
    // Moving on from x and then from y stores both, so each has a section before the removal.
    prefs.SelectProfile("x");
    ASSERT_EQ(prefs.ProfileNames, (Lines{"table", "slideshowlinked", "responsive", "default", "x", "y"}));

    prefs.RemoveProfile("x");
    EXPECT_EQ(prefs.ProfileName, "default");
    EXPECT_EQ(prefs.IndexFileName, "start.html");
    // The id shows that the stored default section was loaded; the switch defaults would give the
    // code without it.
    EXPECT_EQ(prefs.HTMLImg, Lines{ImageCodeWithId});
    EXPECT_EQ(prefs.ProfileNames, (Lines{"table", "slideshowlinked", "responsive", "default", "y"}));
    EXPECT_NE(find(sectionsOf(path), "profile_y"), nullptr);
    EXPECT_EQ(find(sectionsOf(path), "profile_x"), nullptr);

    // The default profile cannot be removed: it stays current and its section stays in the file.
    prefs.RemoveProfile("default");
    EXPECT_EQ(prefs.ProfileName, "default");
    EXPECT_NE(find(sectionsOf(path), "profile_default"), nullptr);
}

// Removal takes effect in the file at once, and the save at exit does not bring the section back.
// The next start adds each built-in profile that has no section.
TEST_F(Preferences, RemovedBuiltInProfileReturnsAtTheNextStart) {
    {
        TPreferences prefs(path, collect());
        prefs.RemoveProfile("table");
        EXPECT_EQ(find(sectionsOf(path), "profile_table"), nullptr);
    }
    const auto before = sectionsOf(path);
    EXPECT_EQ(find(before, "profile_table"), nullptr);
    TPreferences prefs(path, collect());
    const auto sections = sectionsOf(path);
    ASSERT_NE(find(sections, "profile_table"), nullptr);
    EXPECT_EQ(keysOf(*find(sections, "profile_table")), (Lines{"HTMLPre", "HTMLImg", "HTMLMid", "HTMLAfter"}));
    // GENERAL was written at the first exit, so the section that returns is appended behind it.
    EXPECT_EQ(namesOf(sections).back(), "profile_table");
}

// A name made up of blanks or tabs counts as empty and gets its default, both at start-up and on a
// switch. Other names are not trimmed: " i.html " keeps its blanks.
TEST_F(Preferences, BlankFileNamesAreReplacedOnLoad) {
    writeFile(path, "[profile_default]\r\nSlidePrefix=   \r\nIndexFileName=\r\n[profile_b]\r\nSlidePrefix=\t\r\n"
                    "IndexFileName= i.html \r\n");
    TPreferences prefs(path, collect());
    EXPECT_EQ(prefs.SlidePrefix, "slide");
    EXPECT_EQ(prefs.IndexFileName, "index.html");
    prefs.SelectProfile("b");
    EXPECT_EQ(prefs.SlidePrefix, "slide");
    EXPECT_EQ(prefs.IndexFileName, " i.html ");
}

// An empty optional stands for a variable that is not set, "" for one that is set but empty.
struct LocationCase {
    std::optional<std::string> appData, userProfile, home, winDir;
    std::string expected;
};

// Unset and empty variables are both passed over. The directory is joined with a slash whatever it
// ends in, so "/u/" gives "/u//Kavel.ini", and with nothing to use the result is "/Kavel.ini".
TEST_F(Preferences, DefaultLocationTakesTheFirstNonEmptyVariable) {
    const LocationCase cases[] = {
        {"/a", "/u", "/h", "/w", "/a/Kavel.ini"},
        {std::nullopt, "/u", "/h", "/w", "/u/Kavel.ini"},
        {"", "", "/h", "/w", "/h/Kavel.ini"},
        {std::nullopt, "", std::nullopt, "/w", "/w/Kavel.ini"},
        {std::nullopt, "/u/", "/h", std::nullopt, "/u//Kavel.ini"},
        {"", std::nullopt, "", "", "/Kavel.ini"},
    };
    for (const auto& c : cases) {
        // These have to be in the same order as Variables, because the loop below pairs them by
        // index.
        const std::optional<std::string> values[] = {c.appData, c.userProfile, c.home, c.winDir};
        for (std::size_t i = 0; i < std::size(Variables); ++i) {
            if (values[i])
                setenv(Variables[i], values[i]->c_str(), 1);
            else
                unsetenv(Variables[i]);
        }
        EXPECT_EQ(DefaultIniFileName(), c.expected);
    }
}

TEST_F(Preferences, EmptyFileNameUsesTheDefaultLocation) {
    // All variables are cleared first, since APPDATA or USERPROFILE from the surrounding
    // environment would take precedence over HOME.
    for (const char* name : Variables) unsetenv(name);
    setenv("HOME", dir.path().c_str(), 1);
    {
        TPreferences prefs("", collect());
        EXPECT_EQ(prefs.IniFileName, path);
    }
    EXPECT_EQ(namesOf(sectionsOf(path)).back(), "GENERAL");
}

// Start-up, switches, removal and exit all meet a directory that does not exist. The user hears of
// it once, and the settings go on working from memory.
TEST_F(Preferences, UnwritableFileIsReportedOnceAndTheStoreKeepsWorking) {
    const std::string missingDir = dir.file("missing/Kavel.ini");
    {
        TPreferences prefs(missingDir, collect());
        prefs.SelectProfile("x");
        prefs.HTMLMid = {"<hr>"};
        prefs.SelectProfile("default");
        prefs.SelectProfile("x");
        // The edited block comes back although nothing could be written, so switching relies on
        // the content in memory and not on the file.
        EXPECT_EQ(prefs.HTMLMid, Lines{"<hr>"});
        EXPECT_EQ(prefs.ProfileNames, (Lines{"table", "slideshowlinked", "responsive", "default", "x"}));
        prefs.RemoveProfile("x");
        EXPECT_EQ(prefs.ProfileName, "default");
    }
    // Counted after the scope, so that the failed save at exit is included.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("cannot write preferences file " + missingDir), std::string::npos) << reports[0];
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

// Runs in a child without privileges, because root is not held back by permission bits and could
// write all the same.
TEST_F(Preferences, FileInAReadOnlyDirectoryStaysAsItWas) {
    const std::string original = "[GENERAL]\r\nJPEGQuality=70\r\n";
    writeFile(path, original);
    test::OpenToEveryone(dir.path());
    // Mode 0555 takes away the right to create, rename or delete entries in the directory, so a
    // new file cannot take the place of the old one.
    chmod(dir.path().c_str(), 0555);
    // The child tells what it saw: bit 0 for the value read, bit 1 for the one failure reported.
    const int seen = test::RunUnprivileged([&] {
        int result = 0;
        {
            TPreferences prefs(path, collect());
            if (prefs.JPEGQuality == 70) result |= 1;
            prefs.JPEGQuality = 20;
        }
        // The inner scope has ended, so the save in the destructor has been tried. The child
        // counts for itself because what it adds to reports does not reach the parent; both bits
        // together give 3.
        if (reports.size() == 1) result |= 2;
        return result;
    });
    // Entries of the directory can be deleted again only once it is writable.
    chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(readFile(path), original);
}

// The target lies in another directory, so a save that puts a new file at path would replace the
// link and leave the target at 70. Both effects are checked.
TEST_F(Preferences, FileThatIsALinkStaysALinkAndTheFileItLeadsToIsRewritten) {
    TempDir elsewhere;
    const std::string target = elsewhere.file("kavel.ini");
    writeFile(target, "[GENERAL]\r\nJPEGQuality=70\r\n");
    std::filesystem::create_symlink(target, path);
    {
        TPreferences prefs(path, collect());
        EXPECT_EQ(prefs.JPEGQuality, 70);
        prefs.JPEGQuality = 20;
    }
    EXPECT_TRUE(reports.empty());
    // read_symlink throws for anything that is not a link, so the test has to stop here if the
    // link is gone.
    ASSERT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(std::filesystem::read_symlink(path), target);
    // The line ends on both sides make sure that a whole line matches and not a part such as
    // JPEGQuality=200.
    EXPECT_NE(readFile(target).find("\r\nJPEGQuality=20\r\n"), std::string::npos);
}

// When reading fails, the store runs on defaults but must not write, since that would replace
// settings it has never seen. A directory stands in first for the unreadable file, then a file
// without permissions.
TEST_F(Preferences, UnreadableFileIsNeverReplaced) {
    {
        TPreferences prefs(dir.path().string(), collect());
        EXPECT_EQ(prefs.JPEGQuality, 85);
        // A switch normally writes the file at once, so this is a further chance for an unwanted
        // write.
        prefs.SelectProfile("x");
        EXPECT_EQ(prefs.ProfileName, "x");
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("cannot read preferences file " + dir.path().string()), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path()));

    if (geteuid() == 0) return;  // root reads every file
    writeFile(path, "[GENERAL]\r\nJPEGQuality=70\r\n");
    // The file cannot be read, but its directory is still writable, so replacing it would be
    // possible; the store has to refrain by itself.
    chmod(path.c_str(), 0);
    { TPreferences prefs(path, collect()); }
    // The test needs to read the file itself to compare it.
    chmod(path.c_str(), 0600);
    EXPECT_EQ(readFile(path), "[GENERAL]\r\nJPEGQuality=70\r\n");
}

struct ColourCase {
    std::string text;
    Colour colour;
};

// The text names red first, while the number holds red in its lowest byte: FF8000 is red FF, green
// 80, blue 00 and becomes 0x0080FF. One leading # is optional. Text that does not have exactly six
// characters after it gives 0 and no error.
TEST(ColourText, ConvertsSixHexDigitsRedFirst) {
    const ColourCase cases[] = {
        {"FF8000", 0x0080FF}, {"#FF8000", 0x0080FF}, {"ff8000", 0x0080FF}, {"#fF8000", 0x0080FF},
        {"0000FF", 0xFF0000}, {"#000000", 0},        {"abc", 0},           {"#abc", 0},
        {"", 0},              {"#", 0},              {"FF80001", 0},       {"##FF8000", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(HexToColour(c.text), c.colour) << c.text;

    // Red 255 and green 128 in the second byte give FF and 80, with blue left at 00.
    EXPECT_EQ(ColourToHex(255 + 128 * 256), "FF8000");
    EXPECT_EQ(ColourToHex(0xFF0000), "0000FF");
    // Only the lower three bytes count, so AB is dropped and the rest comes out in reverse order,
    // 0C 0B 0A.
    EXPECT_EQ(ColourToHex(0xAB0A0B0C), "0C0B0A");
    EXPECT_EQ(HexToColour(ColourToHex(0x123456)), 0x123456u);
}

// With six characters the length is right, so each pair has to be checked. The pairs "-1", " 4"
// and "+1" pin that both characters must be hex digits, although a general number parser may
// accept a sign or a leading blank.
TEST(ColourText, NonHexPairIsAConversionError) {
    for (const std::string text : {"zz0000", "#00zz00", "0000-1", "12 456", "+1FFFF"}) {
        EXPECT_THROW(HexToColour(text), EConvertError) << text;
    }
    // EXPECT_THROW cannot look at the message, hence the try block; FAIL catches the case that
    // nothing is thrown. The message quotes the offending pair alone, without the # or the
    // remaining digits.
    try {
        HexToColour("#zz8000");
        FAIL();
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "'zz' is not a valid integer value");
    }
}

}  // namespace
}  // namespace kavel
