/*
 * Checks what the variables written between double dollar signs turn into on the gallery's pages.
 * Entry variables take their values from the entry, its photograph and the preferences, and a
 * prefix such as NEXT_ selects which set of variables a call fills in. Index variables add the
 * counters on top of the entry variables. Names that a call does not handle must come through
 * untouched, which is why many expectations repeat their input.
 */
#include "gallery/TemplateVariables.h"

#include <string>

#include <gtest/gtest.h>

#include "gallery/TemplateVariableList.h"
#include "i18n/Languages.h"
#include "i18n/Translate.h"
#include "support/CatalogFiles.h"
#include "support/ExifSamples.h"
#include "support/GalleryFixture.h"
#include "support/JpegBuilder.h"
#include "support/TiffBuilder.h"

namespace kavel {
namespace {

struct Case {
    std::string text;
    std::string expected;
};

class TemplateVariablesTest : public test::GalleryFixture {
protected:
    // The empty default prefix stands for the variables of the entry itself. The input text is
    // attached to a failure, as one call checks many cases.
    void expectEntryVariables(const TThumb& entry, std::initializer_list<Case> cases, std::string_view prefix = "") {
        for (const Case& c : cases)
            EXPECT_EQ(SubstituteEntryVariables(c.text, entry, prefix, preferences), c.expected) << c.text;
    }
};

// A photograph whose Exif block records the camera and the exposure.
struct ShotExif {
    // The defaults describe a complete photograph, and a test overrides what it needs with
    // designated initialisers, which must follow the order of these fields. An empty make or model
    // is still written as an empty text, while an empty date leaves its tag out.
    std::string make = "Canon";
    std::string model = "Canon PowerShot S70";
    std::string date = "2004:12:31 23:59:58";
    bool exposure = true;
    bool recorded35mm = true;
};

// Make and model go into the main directory; the date and exposure values go into the Exif
// directory, which tag 0x8769 links to it. Turning exposure off also drops the 35 mm value,
// whatever recorded35mm says.
std::string shotJpeg(const ShotExif& shot) {
    test::TiffBuilder tiff(false);
    const int exif = tiff.AddDirectory();
    tiff.Ascii(0, 0x010F, shot.make).Ascii(0, 0x0110, shot.model).Link(0, 0x8769, exif);
    if (!shot.date.empty()) tiff.Ascii(exif, 0x9003, shot.date);
    if (shot.exposure) {
        // Rationals are given as numerator and denominator: 10/600 is read as 1/60 s and 28/10 as
        // f/2.8. The focal length below, 72/10, gives 7.2 mm.
        tiff.Rational(exif, 0x829A, 10, 600).Rational(exif, 0x829D, 28, 10).Short(exif, 0x8827, 200);
        tiff.Rational(exif, 0x920A, 72, 10);
        if (shot.recorded35mm) tiff.Short(exif, 0xA405, 35);
    }
    return test::JpegBuilder()
        .Segment(0xE0, test::JfifPayload())
        .Segment(0xE1, test::ExifPayload(tiff.Build()))
        .Body(test::EncodeJpeg(40, 30))
        .Build();
}

TEST_F(TemplateVariablesTest, EntryValues) {
    TThumb& entry = add("Beach 01.jpg");
    // Fixed here so that the expected size and dimensions do not depend on the file the fixture
    // wrote.
    entry.DimensionX = 40;
    entry.DimensionY = 30;
    entry.Size = 7;
    // Variable names match in any case. The URL forms also encode the underscore and hyphen, as
    // %5F and %2D, but leave the dot. An entry that has not been numbered has slide number -1,
    // hence slide-001.html. An escaped dot in the template's own text is decoded, and a name
    // without its closing dollar signs stays as it is.
    expectEntryVariables(entry, {
        {"$$NAME$$", "Beach 01.jpg"},
        {"$$name$$|$$Name$$", "Beach 01.jpg|Beach 01.jpg"},
        {"$$URLNAME$$", "Beach%2001.jpg"},
        {"$$PICTURENAME$$", "Beach 01"},
        {"$$TH_NAME$$", "Beach 01_th.jpg"},
        {"$$TH_URLNAME$$", "Beach%2001%5Fth.jpg"},
        {"$$SLIDENAME$$", "slide-001.html"},
        {"$$URLSLIDENAME$$", "slide%2D001.html"},
        {"$$TH_WIDTH$$x$$TH_HEIGHT$$", "20x15"},
        {"$$WIDTH$$x$$HEIGHT$$ $$SIZE$$ KB", "40x30 7 KB"},
        {"$$FOLDERNAME$$/$$INDEXFILENAME$$ $$URLINDEXFILENAME$$", "gallery/index.html index.html"},
        {"<a href=\"a%2eb%2E\">", "<a href=\"a.b.\">"},
        {"$$NEXT_NAME$$ $$FIRST_URLNAME$$ $$IMGCOUNT$$", "$$NEXT_NAME$$ $$FIRST_URLNAME$$ $$IMGCOUNT$$"},
        {"$$NAME", "$$NAME"},
    });
}

TEST_F(TemplateVariablesTest, PrefixChoosesTheVariablesAndPageVariablesAreAlwaysReplaced) {
    TThumb& entry = add("next.jpg");
    // With a prefix in force the plain entry variables stay, since they belong to another call.
    // The index file name belongs to the page and not to an entry, so it is replaced without the
    // prefix and unknown with it.
    expectEntryVariables(entry, {
        {"$$NEXT_NAME$$ $$NAME$$", "next.jpg $$NAME$$"},
        {"$$next_urlslidename$$", "slide%2D001.html"},
        {"$$NEXT_INDEXFILENAME$$ $$INDEXFILENAME$$", "$$NEXT_INDEXFILENAME$$ index.html"},
    }, "NEXT_");
}

TEST_F(TemplateVariablesTest, CommentForms) {
    struct CommentCase {
        std::string comment;
        std::string variable;
        std::string expected;
    };
    // Stripping removes an unclosed tag to the end of the text, so "a<b" leaves "a". A stray
    // closing bracket vanishes alone, which leaves two spaces in "x  y". A line break becomes one
    // space in all four forms.
    const CommentCase cases[] = {
        {"a<b", "COMMENT_STRIPHTML", "a"},
        {"a<b", "COMMENT", "a&lt;b"},
        {"x > y", "COMMENT_STRIPHTML", "x  y"},
        {"x > y", "COMMENT", "x &gt; y"},
        {"x > y", "COMMENT_STRIPHTML_ENCODED", "x  y"},
        {"first\r\nsecond", "COMMENT", "first second"},
        {"first\r\nsecond", "COMMENT_STRIPHTML", "first second"},
        {"first\r\nsecond", "COMMENT_KEEPHTML", "first second"},
        {"first\r\nsecond", "COMMENT_STRIPHTML_ENCODED", "first second"},
        {"Tom & Jerry's", "COMMENT", "Tom &amp; Jerry&#39;s"},
        {"Tom & Jerry's", "COMMENT_STRIPHTML", "Tom & Jerry's"},
        {"Tom & Jerry's", "COMMENT_STRIPHTML_ENCODED", "Tom &amp; Jerry&#39;s"},
        {"<b>bold</b> & \"q\"", "COMMENT_KEEPHTML", "<b>bold</b> & \"q\""},
        {"<b>bold</b> & \"q\"", "COMMENT_STRIPHTML_ENCODED", "bold &amp; &quot;q&quot;"},
        // The comment goes in last, so what it holds is not taken for a variable.
        {"$$NAME$$ 50%2E", "COMMENT_KEEPHTML", "$$NAME$$ 50%2E"},
    };
    for (const auto& c : cases) {
        TThumb& entry = add("c.jpg", c.comment);
        EXPECT_EQ(SubstituteEntryVariables("$$" + c.variable + "$$", entry, "", preferences), c.expected)
            << c.comment << " " << c.variable;
        // Taken out so that the next case can add the same name again; the reference is not used
        // after this.
        list.Remove(entry);
    }
}

TEST_F(TemplateVariablesTest, NamesAreHtmlEncodedAndTheirUrlFormsComeFromTheNameItself) {
    preferences.ImageNamesInSlideNames = true;
    TThumb& entry = add("a\"b<c>&d'e.jpg");
    // The URL form has to start from the raw name. Encoding the HTML form instead would turn the
    // quotation mark into %26quot%3B, where %22 is expected.
    expectEntryVariables(entry, {
        {"$$NAME$$", "a&quot;b&lt;c&gt;&amp;d&#39;e.jpg"},
        {"$$URLNAME$$", "a%22b%3Cc%3E%26d%27e.jpg"},
        {"$$PICTURENAME$$", "a&quot;b&lt;c&gt;&amp;d&#39;e"},
        {"$$TH_NAME$$", "a&quot;b&lt;c&gt;&amp;d&#39;e_th.jpg"},
        {"$$TH_URLNAME$$", "a%22b%3Cc%3E%26d%27e%5Fth.jpg"},
        {"$$SLIDENAME$$", "slide-001-a&quot;b&lt;c&gt;&amp;d&#39;e.html"},
        {"$$URLSLIDENAME$$", "slide%2D001%2Da%22b%3Cc%3E%26d%27e.html"},
    });
}

TEST_F(TemplateVariablesTest, LowerCaseSavingAppliesToTheNamesOnly) {
    preferences.LowerCaseSaving = true;
    // Mixed case on purpose: the index file name, the folder name and the comment must keep it,
    // while names derived from the photograph are lowered.
    preferences.IndexFileName = "Index.HTML";
    preferences.DirectoryName = "Gallery";
    TThumb& entry = add("IMG_0001.JPG", "Mixed Case");
    expectEntryVariables(entry, {
        {"$$NAME$$", "img_0001.jpg"},
        {"$$URLNAME$$", "img%5F0001.jpg"},
        {"$$PICTURENAME$$", "img_0001"},
        {"$$TH_NAME$$ $$TH_URLNAME$$", "img_0001_th.jpg img%5F0001%5Fth.jpg"},
        {"$$SLIDENAME$$", "slide-001.html"},
        {"$$INDEXFILENAME$$ $$FOLDERNAME$$ $$COMMENT$$", "Index.HTML Gallery Mixed Case"},
    });
}

TEST_F(TemplateVariablesTest, NameWithoutExtensionAndFolderWithoutOutputDirectory) {
    // Without an output directory the pages lie beside the photographs, so the folder name becomes
    // a single dot.
    preferences.CreateDir = false;
    TThumb& entry = add("photo");
    expectEntryVariables(entry, {
        {"$$PICTURENAME$$ $$NAME$$", "photo photo"},
        {"$$FOLDERNAME$$", "."},
    });
}

class CaptionVariablesTest : public TemplateVariablesTest {
protected:
    // The photograph is written before its entry joins the list, so its Exif data is in place
    // whenever the entry's values are read.
    TThumb& addShot(const std::string& name, const ShotExif& shot, const std::string& comment = "") {
        test::writeFile(photos.file(name), shotJpeg(shot));
        TThumb& entry = list.AddFile(name);
        entry.SetComment(comment);
        return entry;
    }
};

TEST_F(CaptionVariablesTest, ShotDateCameraAndExposure) {
    TThumb& entry = addShot("shot.jpg", {});
    // The Exif date 2004:12:31 23:59:58 gives both date forms; the ISO form keeps the seconds and
    // the long form drops them. The camera obeys the prefix like the other entry variables.
    expectEntryVariables(entry, {
        {"$$SHOTDATE_ISO$$", "2004-12-31T23:59:58"},
        {"$$ShotDate$$", "December 31, 2004, 23:59"},
        {"$$CAMERA$$", "Canon PowerShot S70"},
        {"$$EXPOSURE$$", "1/60 s, f/2.8, ISO 200, 7.2 mm (35 mm equiv.)"},
        {"$$NEXT_CAMERA$$", "$$NEXT_CAMERA$$"},
    });
    expectEntryVariables(entry, {{"$$NEXT_CAMERA$$ $$CAMERA$$", "Canon PowerShot S70 $$CAMERA$$"}}, "NEXT_");
}

// The long date is written in the language in use, in its own order.
TEST_F(CaptionVariablesTest, TheLongDateFollowsTheLanguage) {
    TThumb& entry = addShot("shot.jpg", {.date = "2026:03:05 07:08:09", .recorded35mm = false});
    UseLanguage("de", test::BuiltCatalogDirectory());
    const std::string german = SubstituteEntryVariables("$$SHOTDATE$$|$$EXPOSURE$$", entry, "", preferences);
    // The language is global state, so it is switched back before the result is compared and later
    // tests do not run in German.
    ActivateCatalog(nullptr, "C");
    EXPECT_EQ(german, "5. März 2026, 07:08|1/60 s, f/2.8, ISO 200, 7.2 mm");
}

// Covers two ways of having no values: a picture from the plain fixture, and one whose Exif block
// holds empty names and no date or exposure. The brackets and bars make stray text between the
// empty values visible.
TEST_F(CaptionVariablesTest, ValuesAreEmptyWhereThePhotographSaysNothing) {
    const TThumb& withoutExif = add("plain.jpg");
    const TThumb& withoutValues = addShot("bare.jpg", {.make = "", .model = "", .date = "", .exposure = false});
    for (const TThumb* entry : {&withoutExif, &withoutValues})
        expectEntryVariables(*entry, {{"[$$SHOTDATE_ISO$$|$$SHOTDATE$$|$$CAMERA$$|$$EXPOSURE$$]", "[|||]"}});
}

// Where the model already opens with the maker's name, the model stands alone, even if the
// recorded make is longer, as with "NIKON CORPORATION" and "NIKON D70". Otherwise the two are
// joined by a space, and an empty one leaves no space behind.
TEST_F(CaptionVariablesTest, CameraNamesTheMakeOnceAndIsHtmlEncoded) {
    const struct {
        std::string make;
        std::string model;
        std::string expected;
    } cases[] = {
        {"NIKON CORPORATION", "NIKON D70", "NIKON D70"},
        {"Canon", "Canon EOS 5D", "Canon EOS 5D"},
        {"FUJIFILM", "X-T3", "FUJIFILM X-T3"},
        {"Black & White", "<Model>", "Black &amp; White &lt;Model&gt;"},
        {"OnlyMake", "", "OnlyMake"},
        {"", "OnlyModel", "OnlyModel"},
    };
    for (const auto& c : cases) {
        TThumb& entry = addShot("camera.jpg", {.make = c.make, .model = c.model});
        EXPECT_EQ(SubstituteEntryVariables("$$CAMERA$$", entry, "", preferences), c.expected) << c.make;
        list.Remove(entry);
    }
}

// A comment of blanks counts as none, so the file name takes its place. A variable inside the
// comment is text and is not replaced.
TEST_F(CaptionVariablesTest, AltTextIsTheCommentWithoutTagsElseTheFileName) {
    const struct {
        std::string comment;
        std::string expected;
    } cases[] = {
        {"<b>Tom</b> & Jerry", "Tom &amp; Jerry"},
        {"", "alt.jpg"},
        {"  ", "alt.jpg"},
        {"$$NAME$$", "$$NAME$$"},
    };
    for (const auto& c : cases) {
        TThumb& entry = add("alt.jpg", c.comment);
        EXPECT_EQ(SubstituteEntryVariables("$$ALTTEXT$$", entry, "", preferences), c.expected) << c.comment;
        list.Remove(entry);
    }
}

TEST_F(TemplateVariablesTest, IndexCounters) {
    TThumb& entry = add("five.jpg");
    const Case cases[] = {
        {"$$IMGNUMBER$$ $$IMGNUMBER_LZ$$ $$IMGCOUNT$$ $$IMGCOUNT_LZ$$", "5 005 12 012"},
        {"$$imgnumber$$/$$ImgCount$$ $$NAME$$", "5/12 five.jpg"},
        {"$$NEXT_IMGNUMBER$$", "$$NEXT_IMGNUMBER$$"},
    };
    // Entry 5 of 12: the LZ forms pad to three digits, giving 005 and 012. Further down, -1
    // becomes -001 and 1234 is left at its full width.
    for (const Case& c : cases)
        EXPECT_EQ(SubstituteIndexVariables(c.text, entry, 5, 12, "", preferences), c.expected) << c.text;

    EXPECT_EQ(SubstituteIndexVariables("$$IMGNUMBER_LZ$$ $$IMGCOUNT_LZ$$", entry, -1, 1234, "", preferences),
              "-001 1234");
    // Under a prefix the counter takes the number passed in, here 2, and the plain form is left
    // for another call.
    EXPECT_EQ(SubstituteIndexVariables("$$NEXT_IMGNUMBER$$ $$IMGNUMBER$$", entry, 2, 3, "NEXT_", preferences),
              "2 $$IMGNUMBER$$");
    // The first 24 thumbnails load at once and the rest on demand, so the cases sit on both sides
    // of that boundary.
    for (const auto& [number, loading] : {std::pair{1, "eager"}, {24, "eager"}, {25, "lazy"}})
        EXPECT_EQ(SubstituteIndexVariables("$$TH_LOADING$$", entry, number, 30, "", preferences), loading) << number;
}

// The editor's menu offers only what the pages fill in.
TEST_F(TemplateVariablesTest, EveryListedVariableIsFilledIn) {
    TThumb& entry = add("five.jpg");
    for (const TemplateVariableGroup& group : TemplateVariableGroups()) {
        for (const std::string& name : group.Names) {
            std::string prefix;
            // A listed name such as "$$NEXT_NAME$$" needs its own prefix in the call, or it would
            // come back unchanged and fail below. Names without one of these beginnings use the
            // empty prefix.
            for (const char* p : {"PREV_", "NEXT_", "FIRST_", "LAST_"})
                if (name.starts_with(std::string("$$") + p)) prefix = p;
            // Only asks that the name does not survive; a variable with an empty value for this
            // entry passes as well.
            EXPECT_NE(SubstituteIndexVariables(name, entry, 5, 12, prefix, preferences), name) << name;
        }
    }
}

TEST_F(TemplateVariablesTest, ComputedCommentIsNotRescannedButCountersStillAre) {
    TThumb& entry = add("x.jpg", "$$IMGCOUNT$$ $$SIZE$$");
    // The entry variables are filled in first, the comment last among them, so $$SIZE$$ inside it
    // stays. The counters go over the result afterwards, so $$IMGCOUNT$$ inside it becomes 4.
    EXPECT_EQ(SubstituteIndexVariables("$$COMMENT_KEEPHTML$$", entry, 1, 4, "", preferences), "4 $$SIZE$$");
}

}  // namespace
}  // namespace kavel
