/*
 * Performs complete save runs on small generated folders and checks the files, log lines,
 * questions and entry states that result. A test sets preferences and limits, writes photos, scans
 * them with Generate and calls ActionSaveExecute on the fixture's session; queued answers stand
 * for the user. An open log changes behaviour too: a logged run refuses to overwrite photos where
 * an unlogged one asks, and failures go to the log instead of the window. Parameterised suites go
 * through spellings of the photo folder, failing steps and clashing names. One test ends child
 * processes midway to leave unfinished files behind.
 */
#include "gallery/SaveRun.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/AtomicFile.h"
#include "base/LogMessage.h"
#include "base/ProgressText.h"
#include "model/Session.h"
#include "i18n/VersionText.h"
#include "imaging/JPEGImage.h"
#include "gallery/TemplateVariables.h"
#include "imaging/Writer.h"
#include "metadata/TimgData.h"
#include "model/DirectoryScan.h"
#include "support/ExifSamples.h"
#include "support/JpegBuilder.h"
#include "support/JpegFixture.h"
#include "support/MixedPhotoFolder.h"
#include "support/PhotoFiles.h"
#include "support/RecordingUserInterface.h"
#include "support/TempDir.h"
#include "support/TestLog.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;
using test::writePhoto;

// Compared as a whole with the last log line, so a change of wording in the run has to be made
// here as well.
const char* const kOverwriteRefusal =
    "I will not overwrite original files unless you specify the --no-create-output-dir option!";

class SaveRunTest : public testing::Test {
protected:
    SaveRunTest() {
        session.Settings.Directory = photos.path().string();
        // The template must exist, or a run with a slide show would stop to ask about it. Names
        // are kept in their case so that B.jpg is found again as B.jpg.
        prefs().SlideshowTemplate = KAVEL_SOURCE_DIR "/data/help/slideshow_example.html";
        prefs().LowerCaseSaving = false;
    }
    // The active log is not a member of the fixture, so it would stay open for the next test. The
    // destructor's body runs before the members go, so the log is closed before its folder home is
    // removed.
    ~SaveRunTest() override { CloseActiveLog(); }

    TPreferences& prefs() { return *session.Preferences; }
    std::string photo(const std::string& name) const { return photos.file(name); }
    std::string gallery(const std::string& name) const { return photos.file("gallery/" + name); }

    // Photographs of 400x300 named as given, scanned into the list.
    void scan(const std::vector<std::string>& names) {
        for (const std::string& name : names) writePhoto(photo(name), 400, 300);
        ASSERT_EQ(Generate(session), GenerateOutcome::Scanned);
        ui.Questions.clear();
        ui.Statuses.clear();
        ui.ProgressTexts.clear();
        ui.ProgressCalls.clear();
        ui.Titles.clear();
    }

    // Threshold 4 also lets through the line for each processed photo, which the default of 2
    // leaves out.
    void openLog(int threshold = 2) { test::OpenTestLog(logPath, threshold); }

    std::vector<std::string> logLines() const { return test::CrLfLines(readFile(logPath)); }

    // Reads the size from the written file itself, independent of what the entry claims.
    static std::pair<int, int> sizeOf(const std::string& path) {
        TJPEGImage image;
        image.LoadJpegFile(path);
        return {image.Width(), image.Height()};
    }

    std::vector<std::string> statusesStartingWith(const std::string& start) const {
        std::vector<std::string> found;
        for (const std::string& status : ui.Statuses)
            if (status.starts_with(start)) found.push_back(status);
        return found;
    }

    // The settings file and the log lie in home, apart from the scanned photos. logPath and
    // session are built from members above them, so the order of declaration matters.
    TempDir home;
    TempDir photos;
    std::string logPath = home.file("run.log");
    test::RecordingUserInterface ui;
    Session session{ui, std::make_unique<TPreferences>(home.file("k.ini"))};
};

TEST_F(SaveRunTest, WritesThumbnailsOriginalsSlidesAndTheIndexPage) {
    prefs().Slideshow = true;
    // Originals of 400x300 limited to a width of 200 become 200x150.
    session.Settings.OrigWidth = {true, "200"};
    // B.jpg becomes the second entry although a capital B comes before a small a in ASCII: the
    // list order does not go by bytes alone.
    scan({"a.jpg", "B.jpg"});
    openLog(4);

    EXPECT_TRUE(ActionSaveExecute(session));

    EXPECT_TRUE(session.Process.ThumbsSaved);
    EXPECT_EQ(sizeOf(gallery("a.jpg")), std::make_pair(200, 150));
    EXPECT_EQ(sizeOf(gallery("B_th.jpg")), std::make_pair(150, 112));  // 112.5 rounds to even
    for (const char* page : {"index.html", "slide001.html", "slide002.html"})
        EXPECT_TRUE(fs::exists(gallery(page))) << page;
    // Links are escaped: the underscore of B_th.jpg appears as %5F.
    EXPECT_NE(readFile(gallery("index.html")).find("<a href=\"B.jpg\"><img id=\"image_2\" src=\"B%5Fth.jpg\""),
              std::string::npos);
    // The full path, which the closing message repeats for the user.
    EXPECT_EQ(session.List.LastSlideSaved, gallery("slide002.html"));
    const std::string galleryDirectory = photos.path().string() + "/gallery/";
    EXPECT_EQ(logLines(), (std::vector<std::string>{
                              "Saving Thumbnails and/or original images to " + galleryDirectory,
                              "  Processing a.jpg",
                              "  Processing B.jpg",
                              "Work done.",
                          }));
    EXPECT_EQ(ui.Statuses.back(),
              "Work done.\r\n\r\nThe last saved file for the slide show was: " + gallery("slide002.html"));
    EXPECT_EQ(statusesStartingWith("Saving file"),
              (std::vector<std::string>{"Saving file 001/002 (a.jpg)", "Saving file 002/002 (B.jpg)"}));
    EXPECT_TRUE(ui.Questions.empty());
}

TEST_F(SaveRunTest, ThumbnailsCarryTheExifOfTheirOriginalWithTheirOwnSize) {
    writeFile(photo("a.jpg"), test::CameraJpeg(test::MakeCameraExif(), "Beach", 400, 300));
    ASSERT_EQ(Generate(session), GenerateOutcome::Scanned);
    EXPECT_TRUE(ActionSaveExecute(session));
    TimgData thumbnail;
    ASSERT_TRUE(thumbnail.ReadMetadata(gallery("a_th.jpg")));
    ASSERT_TRUE(thumbnail.HasExifBlock());
    // The Exif block comes from the original, but its width must be that of the thumbnail, 150
    // instead of 400.
    EXPECT_EQ(thumbnail.ExifData->PixelWidth, 150);
    // The line naming the program is added to the thumbnail's comment alone; the original's
    // comment stays "Beach".
    EXPECT_EQ(thumbnail.GetCommentText(), "Beach\r\ncreated with Kavel " + VersionText());
    TimgData original;
    ASSERT_TRUE(original.ReadMetadata(gallery("a.jpg")));
    EXPECT_EQ(original.GetCommentText(), "Beach");
}

// A second thumbnail of exactly twice the size, where the photo has the
// pixels for it, named so that the next scan skips it as a thumbnail.
TEST_F(SaveRunTest, DoubleSizeThumbnailsWhereThePhotoIsLargeEnough) {
    prefs().DoubleSizeThumbs = true;
    // A width of 150 gives 150x120 here. Twice that needs 300 pixels and the photo has 250, so no
    // second thumbnail is made.
    writePhoto(photo("small.jpg"), 250, 200);
    scan({"big.jpg"});
    ASSERT_TRUE(ActionSaveExecute(session));
    EXPECT_EQ(sizeOf(gallery("big_th.jpg")), std::make_pair(150, 112));
    // Twice 112 is 224. Scaling the photo directly to a width of 300 would give 225, and the two
    // thumbnails would differ in shape.
    EXPECT_EQ(sizeOf(gallery("big_2x_th.jpg")), std::make_pair(300, 224));
    EXPECT_EQ(sizeOf(gallery("small_th.jpg")), std::make_pair(150, 120));
    EXPECT_FALSE(fs::exists(gallery("small_2x_th.jpg")));
    const TThumb& big = session.List.Items(0);
    const TThumb& small = session.List.Items(1);
    EXPECT_EQ(SubstituteEntryVariables("$$TH_SRCSET$$", big, "", prefs()), "big%5Fth.jpg 1x, big%5F2x%5Fth.jpg 2x");
    EXPECT_EQ(SubstituteEntryVariables("$$TH_SRCSET$$", small, "", prefs()), "small%5Fth.jpg");

    // Without the suffix the mark goes to the front of the name, so the scan has to recognise a
    // second form.
    prefs().UseSuffix = false;
    EXPECT_EQ(DoubleThumbnailFileName(big, prefs()), "_thbig_2x.jpg");
    // Each name is put among the photos while the matching form is chosen: the first ends in
    // "_th.jpg" and turns the suffix on, the second does not and turns it off. The count stays at
    // the two real photos.
    for (const std::string name : {"big_2x_th.jpg", "_thbig_2x.jpg"}) {
        prefs().UseSuffix = name.ends_with("_th.jpg");
        writePhoto(photo(name), 300, 224);
        ASSERT_EQ(Generate(session), GenerateOutcome::Scanned);
        EXPECT_EQ(session.List.Count(), 2) << name << " is taken for a thumbnail";
        // Removed so that the second name is tested by itself.
        fs::remove(photo(name));
    }
}

// Without the option nothing of it shows: no second file, a srcset of the
// thumbnail alone.
TEST_F(SaveRunTest, NoDoubleSizeThumbnailsUntilChosen) {
    scan({"big.jpg"});
    ASSERT_TRUE(ActionSaveExecute(session));
    EXPECT_FALSE(fs::exists(gallery("big_2x_th.jpg")));
    EXPECT_EQ(SubstituteEntryVariables("$$TH_SRCSET$$", session.List.Items(0), "", prefs()), "big%5Fth.jpg");
}

// A run that no window follows keeps of each entry only what the pages need
// once its thumbnail is written; the files are the same.
TEST_F(SaveRunTest, PreviewsThatEndWithTheRunGoOnceTheirThumbnailIsWritten) {
    prefs().Slideshow = true;
    prefs().DoubleSizeThumbs = true;
    scan({"a.jpg", "b.jpg"});
    ASSERT_TRUE(ActionSaveExecute(session));
    // A picture of the whole folder, photos and gallery together, for comparison with the second
    // run.
    const std::map<std::string, std::string> kept = test::filesBelow(photos.path().string());

    scan({"a.jpg", "b.jpg"});
    // Set after the scan, so the previews exist when the run starts and it is the run that drops
    // them.
    session.Process.PreviewsEndWithSave = true;
    ASSERT_TRUE(ActionSaveExecute(session));
    EXPECT_TRUE(test::filesBelow(photos.path().string()) == kept);
    for (int i = 0; i < session.List.Count(); ++i) {
        // The preview picture is gone, but the entry still knows its width of 150, which the pages
        // need for their img elements.
        EXPECT_EQ(session.List.Items(i).Thumb().Width(), 0);
        EXPECT_EQ(session.List.Items(i).Width(), 150);
    }
}

TEST_F(SaveRunTest, IndexPageOfEachBuiltInProfile) {
    scan({"a.jpg", "b.jpg"});
    // Builds the expected link for one entry. It is called after the run because it reads the
    // entry's Size at that moment, and it takes the first letter as the base name, which holds for
    // a.jpg and b.jpg.
    const auto image = [this](int index, const std::string& link) {
        const TThumb& entry = session.List.Items(index);
        const std::string name = entry.Filename().substr(0, 1);
        return "<a href=\"" + link + "\"><img id=\"image_" + std::to_string(index + 1) + "\" src=\"" + name +
               "%5Fth.jpg\" width=\"150\" height=\"112\" alt=\"Thumb for " + entry.Filename() + " (" +
               std::to_string(entry.Size) + " KB)\"></a>";
    };
    // headerLines counts the lines before the first image, and headerEnd is the last of them.
    const struct {
        const char* profile;
        std::size_t headerLines;
        std::string headerEnd;
    } cases[] = {{"default", 16, "<p class=\"images\">"}, {"table", 17, "<tr>"},
                 {"slideshowlinked", 16, "<p class=\"images\">"}};
    for (const auto& c : cases) {
        // The same scanned list is saved once per profile; each run writes index.html anew.
        prefs().SelectProfile(c.profile);
        ASSERT_TRUE(ActionSaveExecute(session)) << c.profile;
        std::vector<std::string> expected;
        if (std::string(c.profile) == "default")
            expected = {image(0, "a.jpg"), "", image(1, "b.jpg"), "</p>", "</body>", "</html>"};
        else if (std::string(c.profile) == "table")
            expected = {"<td>" + image(0, "a.jpg") + "</td>", "</tr>", "<tr>", "<td>" + image(1, "b.jpg") + "</td>",
                        "</tr>", "</table>", "</body>", "</html>"};
        else
            expected = {image(0, "slide001.html"), "", image(1, "slide002.html"), "</p>", "</body>", "</html>"};
        const std::vector<std::string> lines = test::CrLfLines(readFile(gallery("index.html")));
        // ASSERT, because the fixed positions below are valid only if the page has the expected
        // number of lines.
        ASSERT_EQ(lines.size(), c.headerLines + expected.size()) << c.profile;
        EXPECT_EQ(lines[4], R"(<meta http-equiv="Content-Type" content="text/html; charset=utf-8">)") << c.profile;
        EXPECT_EQ(lines[c.headerLines - 1], c.headerEnd) << c.profile;
        const auto body = lines.begin() + static_cast<std::ptrdiff_t>(c.headerLines);
        EXPECT_EQ(std::vector<std::string>(body, lines.end()), expected) << c.profile;
    }
}

// A fixed canvas can only be filled from previews made for the same limits. The test changes a
// limit after the scan, declines, accepts, and finally restores the limit.
TEST_F(SaveRunTest, FixedSizeThumbnailsNeedTheLimitsTheyWereMadeWith) {
    session.Settings.ThumbHeight = {true, "100"};
    // Must follow the change of limits; the thin photos below keep to the same order.
    session.Settings.UpdateFixSizeOffers();
    prefs().ThumbFixSize = true;
    scan({"a.jpg"});
    session.Settings.ThumbWidth.Value = "120";  // changed after the scan

    // No ends the run before anything is written.
    ui.Answers = {DialogAnswer::No};
    EXPECT_FALSE(ActionSaveExecute(session));
    EXPECT_EQ(ui.Questions.at(0).Caption, "Notice");
    EXPECT_FALSE(session.Process.ThumbsSaved);
    EXPECT_FALSE(fs::exists(gallery("a_th.jpg")));

    ui.Answers = {DialogAnswer::Yes};
    EXPECT_TRUE(ActionSaveExecute(session));
    EXPECT_FALSE(prefs().ThumbFixSizeActive);
    // 400x300 fitted into the 150x100 of the scan gives 133x100. The 120 entered later would have
    // given 120x90, so the existing preview was used, without the canvas.
    EXPECT_EQ(sizeOf(gallery("a_th.jpg")), std::make_pair(133, 100));

    // Back at the limits of the scan, the run asks nothing and the fixed canvas of 150x100 applies
    // again.
    session.Settings.ThumbWidth.Value = "150";
    ui.Questions.clear();
    EXPECT_TRUE(ActionSaveExecute(session));
    EXPECT_TRUE(ui.Questions.empty());
    EXPECT_TRUE(prefs().ThumbFixSizeActive);
    EXPECT_EQ(sizeOf(gallery("a_th.jpg")), std::make_pair(150, 100));
}

TEST_F(SaveRunTest, ThinPhotosKeepSidesOfOnePixelAndTheRunGoesOn) {
    // The short side is rounded but kept at one pixel or more. For "wide", 6 * 150 / 2000 = 0.45
    // would round to 0 and becomes 1, while 6 * 800 / 2000 = 2.4 becomes 2. For "wider", 20 * 800
    // / 6000 = 2.67 becomes 3. For "line", 1 * 600 / 2000 = 0.3 becomes 1.
    const struct {
        const char* name;
        int width;
        int height;
        LimitSetting thumbWidth;
        LimitSetting thumbHeight;
        LimitSetting origWidth;
        LimitSetting origHeight;
        bool fixSize;  // both groups on a fixed canvas
        std::pair<int, int> thumb;
        std::pair<int, int> original;
    } cases[] = {
        {"wide", 2000, 6, {true, "150"}, {false, "100"}, {true, "800"}, {false, "600"}, false, {150, 1}, {800, 2}},
        {"wider", 6000, 20, {true, "150"}, {false, "100"}, {true, "800"}, {false, "600"}, false, {150, 1}, {800, 3}},
        {"tall", 10, 2000, {false, "150"}, {true, "100"}, {false, "800"}, {true, "600"}, false, {1, 100}, {3, 600}},
        {"line", 1, 2000, {false, "150"}, {true, "100"}, {false, "800"}, {true, "600"}, false, {1, 100}, {1, 600}},
        // A canvas limit of 0 is no limit: that side is the picture's.
        {"canvas", 2000, 6, {true, "150"}, {true, "0"}, {true, "800"}, {true, "0"}, true, {150, 1}, {800, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that no file of the case before can satisfy the checks.
        TempDir dir;
        session.Settings.Directory = dir.path().string();
        session.Settings.ThumbWidth = c.thumbWidth;
        session.Settings.ThumbHeight = c.thumbHeight;
        session.Settings.OrigWidth = c.origWidth;
        session.Settings.OrigHeight = c.origHeight;
        session.Settings.UpdateFixSizeOffers();
        prefs().ThumbFixSize = prefs().ImgFixSize = c.fixSize;
        writePhoto(dir.file("a.jpg"), c.width, c.height);
        // An ordinary photo after the thin one shows that the run reached the next entry.
        writePhoto(dir.file("b.jpg"), 40, 30);
        ASSERT_EQ(Generate(session), GenerateOutcome::Scanned);

        EXPECT_TRUE(ActionSaveExecute(session));
        EXPECT_EQ(sizeOf(dir.file("gallery/a_th.jpg")), c.thumb);
        EXPECT_EQ(sizeOf(dir.file("gallery/a.jpg")), c.original);
        EXPECT_TRUE(fs::exists(dir.file("gallery/b_th.jpg")));
        EXPECT_TRUE(fs::exists(dir.file("gallery/index.html")));
    }
}

TEST_F(SaveRunTest, InactiveEntriesAreSkippedAndNumberedMinusOne) {
    scan({"a.jpg", "b.jpg", "c.jpg"});
    // Switched off after the scan: the entry stays in the list, yet neither the total nor the
    // numbering counts it, so c.jpg is 2 of 2.
    session.List.Items(1).SetActive(false);
    EXPECT_TRUE(ActionSaveExecute(session));
    EXPECT_EQ(statusesStartingWith("Saving file"),
              (std::vector<std::string>{"Saving file 001/002 (a.jpg)", "Saving file 002/002 (c.jpg)"}));
    EXPECT_EQ(session.List.Items(0).SlideNumber, 1);
    EXPECT_EQ(session.List.Items(1).SlideNumber, -1);
    EXPECT_EQ(session.List.Items(2).SlideNumber, 2);
    EXPECT_FALSE(fs::exists(gallery("b_th.jpg")));
}

TEST_F(SaveRunTest, ProgressTextsRoundHalvesToEven) {
    scan({"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg", "7.jpg", "8.jpg"});
    ActionSaveExecute(session);
    ASSERT_GE(ui.ProgressTexts.size(), 4u);
    // One of eight is 12.5 % and becomes 12; three of eight is 37.5 % and becomes 38. Rounding
    // halves upwards would show 13 in the first case.
    EXPECT_EQ(ui.ProgressTexts[1], "12 %");
    EXPECT_EQ(ui.ProgressTexts[3], "38 %");
}

// The bar fills the share of the display that its text and the title name.
TEST_F(SaveRunTest, TheProgressBarItsTextAndTheTitleShowOneFigure) {
    scan({"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg", "7.jpg", "8.jpg"});
    ActionSaveExecute(session);
    std::vector<std::string> titled;
    for (const test::RecordingUserInterface::Progress& call : ui.ProgressCalls) {
        // Calls without a text show no figure, so there is nothing to compare.
        if (call.Text.empty()) continue;
        EXPECT_EQ(ProgressText(call.Position, call.Maximum), call.Text) << call.Position << "/" << call.Maximum;
        titled.push_back(call.Text + " | Kavel");
    }
    // One figure for each photo; a loop over no calls at all would otherwise pass.
    EXPECT_EQ(titled.size(), 8u);
    std::vector<std::string> titles = ui.Titles;
    // The plain title is taken out, and the rest must equal the texts one by one and in order.
    std::erase(titles, "Kavel");
    EXPECT_EQ(titles, titled);
}

TEST_F(SaveRunTest, LoggedRunRefusesToOverwriteOriginals) {
    prefs().CreateDir = false;
    scan({"a.jpg"});
    const std::string before = readFile(photo("a.jpg"));
    // The open log is what turns the question into a refusal; without it the run would ask.
    openLog();
    EXPECT_THROW(ActionSaveExecute(session), std::runtime_error);
    EXPECT_TRUE(session.Flags.RunAborted);
    EXPECT_EQ(readFile(photo("a.jpg")), before);
    // Not even a thumbnail exists, so the refusal comes before the first file is written.
    EXPECT_FALSE(fs::exists(photo("a_th.jpg")));
    EXPECT_EQ(logLines().back(), std::string("[Error  ] ") + kOverwriteRefusal);
}

TEST_F(SaveRunTest, NoCreateOutputDirLetsALoggedRunRewriteOriginalsInPlace) {
    prefs().CreateDir = false;
    // This flag is the permission that the refusal text asks for. With it a logged run goes ahead
    // and asks nothing.
    session.Flags.NoCreateOutputDir = true;
    session.Settings.OrigWidth = {true, "200"};
    scan({"a.jpg"});
    openLog();
    EXPECT_TRUE(ActionSaveExecute(session));
    EXPECT_EQ(sizeOf(photo("a.jpg")), std::make_pair(200, 150));
    EXPECT_TRUE(fs::exists(photo("a_th.jpg")));
    EXPECT_TRUE(ui.Questions.empty());
}

// Photos whose Exif segment stands where the read of the leading segments
// does not take it: after five segments without metadata, or after five
// with a comment among them.
TEST_F(SaveRunTest, APhotoRewrittenInPlaceKeepsAnExifSegmentThatComesLate) {
    prefs().CreateDir = false;
    session.Flags.NoCreateOutputDir = true;
    session.Settings.OrigWidth = {true, "200"};
    // The length of 14 is given because the text contains a zero byte, at which a plain C string
    // would end: 11 letters and signs, the zero, and two bytes of 1.
    const std::string icc = std::string("ICC_PROFILE\0\1\1", 14) + "profile";
    const std::string exif = test::MakeCameraExif().payload;
    openLog();
    const struct {
        const char* name;
        int before;  // metadata-free segments before the Exif segment
        std::string comment;
    } layouts[] = {{"five segments first", 4, ""}, {"a comment among them", 3, "Dune"}};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        test::JpegBuilder file;
        file.Segment(0xE0, test::JfifPayload());
        if (!layout.comment.empty()) file.Segment(0xFE, layout.comment);
        for (int i = 0; i < layout.before; ++i) file.Segment(0xE2, icc);
        writeFile(photo("a.jpg"), file.Segment(0xE1, exif).Body(test::EncodeJpeg(400, 300)).Build());
        ASSERT_EQ(Generate(session), GenerateOutcome::Scanned);

        ASSERT_TRUE(ActionSaveExecute(session));

        // The rewritten photo and the thumbnail must both have the block, each with its own
        // dimensions.
        for (const auto& [written, width, height] :
             {std::tuple{photo("a.jpg"), 200, 150}, std::tuple{photo("a_th.jpg"), 150, 112}}) {
            SCOPED_TRACE(written);
            std::size_t exifSegments = 0;
            for (const test::SegmentView& segment : test::SegmentsOf(readFile(written)))
                if (segment.marker == 0xE1 && segment.payload().starts_with(std::string("Exif\0", 5))) ++exifSegments;
            // Exactly one: the late segment is neither lost nor written a second time beside a new
            // one.
            EXPECT_EQ(exifSegments, 1u);
            TimgData read;
            read.ReadMetadata(written);
            ASSERT_TRUE(read.ExifData);
            EXPECT_EQ(read.ExifData->MakeText, "NIKON CORPORATION");
            EXPECT_EQ(read.ExifData->DateText, "2004:12:31 23:59:59");
            EXPECT_EQ(read.ExifData->PixelWidth, width);
            EXPECT_EQ(read.ExifData->PixelHeight, height);
        }
        // Otherwise the thumbnail of this layout could pass for that of the next.
        fs::remove(photo("a_th.jpg"));
    }
}

TEST_F(SaveRunTest, UnloggedRunAsksBeforeOverwritingOriginals) {
    prefs().CreateDir = false;
    session.Settings.OrigWidth = {true, "200"};
    scan({"a.jpg"});
    const std::string before = readFile(photo("a.jpg"));
    // Declining leaves the photo byte for byte as it was; the second run with Yes shows that
    // nothing else stood in the way.
    ui.Answers = {DialogAnswer::No};
    EXPECT_FALSE(ActionSaveExecute(session));
    ASSERT_EQ(ui.Questions.size(), 1u);
    EXPECT_EQ(ui.Questions[0].Caption, "Caution");
    EXPECT_EQ(readFile(photo("a.jpg")), before);

    ui.Answers = {DialogAnswer::Yes};
    EXPECT_TRUE(ActionSaveExecute(session));
    EXPECT_EQ(sizeOf(photo("a.jpg")), std::make_pair(200, 150));
}

// Spellings of an output directory that is the image directory itself.
struct SameFolderCase {
    const char* name;
    // The output directory given the image directory and its folder name.
    std::string (*directoryName)(const std::string& imageDirectory, const std::string& folderName);
    // A link of this name in the image directory points at "." first.
    const char* linkToItself;
};

void PrintTo(const SameFolderCase& c, std::ostream* out) { *out << c.name; }

// The spellings differ as text but lead to the same directory, so comparing the configured name
// with the photo folder would not be enough. The last case needs a link, since "gallery" is
// otherwise a folder of its own.
const SameFolderCase sameFolderCases[] = {
    {"Dot", [](const std::string&, const std::string&) { return std::string("."); }, nullptr},
    {"DotSlash", [](const std::string&, const std::string&) { return std::string("./"); }, nullptr},
    {"UpAndBackIn", [](const std::string&, const std::string& folder) { return "../" + folder; }, nullptr},
    {"Absolute", [](const std::string& directory, const std::string&) { return directory; }, nullptr},
    {"AbsoluteWithDot", [](const std::string& directory, const std::string&) { return directory + "/./"; },
     nullptr},
    {"LinkToItself", [](const std::string&, const std::string&) { return std::string("gallery"); }, "gallery"},
};

// SaveRunTest is already a test class, so the parameter is added through WithParamInterface
// instead of a second test base.
class SameFolderOutput : public SaveRunTest, public testing::WithParamInterface<SameFolderCase> {
protected:
    // Two photographs scanned, the output directory spelt as the case says,
    // originals limited to 200 pixels: the run would shrink the photos.
    void prepare() {
        const SameFolderCase& c = GetParam();
        scan({"a.jpg", "b.jpg"});
        // Made after the scan, so the list is the same in all cases.
        if (c.linkToItself) fs::create_directory_symlink(".", photo(c.linkToItself));
        prefs().DirectoryName = c.directoryName(photos.path().string(), photos.path().filename().string());
        session.Settings.OrigWidth = {true, "200"};
        before = {readFile(photo("a.jpg")), readFile(photo("b.jpg"))};
    }

    // Besides the photos, the absence of thumbnail and page shows that the run stopped before
    // writing anything.
    void expectPhotosUntouched() {
        EXPECT_EQ(readFile(photo("a.jpg")), before[0]);
        EXPECT_EQ(readFile(photo("b.jpg")), before[1]);
        EXPECT_FALSE(fs::exists(photo("a_th.jpg")));
        EXPECT_FALSE(fs::exists(photo("index.html")));
    }

    std::vector<std::string> before;
};

TEST_P(SameFolderOutput, LoggedRunRefusesToOverwriteThePhotos) {
    prepare();
    openLog();
    // Creating an output directory is still switched on here, unlike in the test of the fixture
    // above. The run has to find out by itself that the directory is the one with the photos.
    EXPECT_THROW(ActionSaveExecute(session), std::runtime_error);
    EXPECT_TRUE(session.Flags.RunAborted);
    expectPhotosUntouched();
    EXPECT_EQ(logLines().back(), std::string("[Error  ] ") + kOverwriteRefusal);
}

TEST_P(SameFolderOutput, UnloggedRunAsksFirst) {
    prepare();
    ui.Answers = {DialogAnswer::No};
    EXPECT_FALSE(ActionSaveExecute(session));
    ASSERT_EQ(ui.Questions.size(), 1u);
    EXPECT_EQ(ui.Questions[0].Caption, "Caution");
    expectPhotosUntouched();
}

TEST_P(SameFolderOutput, NoCreateOutputDirRewritesThePhotosInPlaceUnderTheirOwnNames) {
    prepare();
    prefs().LowerCaseSaving = true;
    // With the permission given, all spellings lead to a rewrite in place: both photos shrink from
    // 400x300 to 200x150.
    session.Flags.NoCreateOutputDir = true;
    openLog();
    EXPECT_TRUE(ActionSaveExecute(session));
    EXPECT_EQ(sizeOf(photo("a.jpg")), std::make_pair(200, 150));
    EXPECT_EQ(sizeOf(photo("b.jpg")), std::make_pair(200, 150));
}

INSTANTIATE_TEST_SUITE_P(Spellings, SameFolderOutput, testing::ValuesIn(sameFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveRunTest, AnOutputDirectoryBesideThePhotosNeedsNoQuestion) {
    scan({"a.jpg"});
    fs::create_directory(photos.file("web"));
    // The target "web" is relative to the folder in which the link stands, so it means the folder
    // made one line above.
    fs::create_directory_symlink("web", photo("gallery"));  // a link elsewhere is a real output directory
    session.Settings.OrigWidth = {true, "200"};
    const std::string before = readFile(photo("a.jpg"));
    // A logged run would throw if the link were taken for the photo folder.
    openLog();
    EXPECT_TRUE(ActionSaveExecute(session));
    EXPECT_EQ(readFile(photo("a.jpg")), before);
    EXPECT_EQ(sizeOf(photos.file("web/a.jpg")), std::make_pair(200, 150));
}

TEST_F(SaveRunTest, OnlyOriginalsWithoutConstraintsAsksAndWritesNoIndex) {
    // Only originals and no limit on them means that the run would merely copy files, so it asks
    // first.
    session.Settings.MenuOnlyOriginals = true;
    session.Settings.OrigWidth.Enabled = false;
    scan({"a.jpg"});
    ui.Answers = {DialogAnswer::No};
    EXPECT_FALSE(ActionSaveExecute(session));
    ASSERT_EQ(ui.Questions.size(), 1u);
    EXPECT_EQ(ui.Questions[0].Caption, "No constraints given.");
    // gallery("") is the folder itself: after No not even that has been created.
    EXPECT_FALSE(fs::exists(gallery("")));

    EXPECT_TRUE(ActionSaveExecute(session));  // default answer: go on
    EXPECT_TRUE(fs::exists(gallery("a.jpg")));
    EXPECT_FALSE(fs::exists(gallery("a_th.jpg")));
    EXPECT_FALSE(fs::exists(gallery("index.html")));
}

TEST_F(SaveRunTest, HtmlOnlyRunWritesPagesButNoImagesAndAsksNothing) {
    // Writing into the photo folder with a limit set would normally raise the question about
    // overwriting. A run for pages alone touches no photo and so has nothing to ask.
    prefs().CreateDir = false;
    prefs().Slideshow = true;
    session.Settings.OrigWidth = {true, "200"};
    scan({"a.jpg"});
    const std::string before = readFile(photo("a.jpg"));
    session.Flags.OutputOnlyRequest = true;
    EXPECT_TRUE(ActionSaveExecute(session));
    // The request holds for one run; the run clears it.
    EXPECT_FALSE(session.Flags.OutputOnlyRequest);
    EXPECT_TRUE(ui.Questions.empty());
    EXPECT_EQ(readFile(photo("a.jpg")), before);
    EXPECT_FALSE(fs::exists(photo("a_th.jpg")));
    EXPECT_TRUE(fs::exists(photo("index.html")));
    EXPECT_TRUE(fs::exists(photo("slide001.html")));
}

TEST_F(SaveRunTest, EmptyListWithCreateEmptyWritesAnIndexOfHeaderAndFooter) {
    scan({});
    openLog();
    // Permits a run over an empty list, which would otherwise end without writing, as the next
    // test shows.
    session.Flags.CreateEmpty = true;
    EXPECT_TRUE(ActionSaveExecute(session));
    const std::string index = readFile(gallery("index.html"));
    // The opening and closing paragraph tags follow each other directly, with no entry between
    // them.
    EXPECT_NE(index.find("<p class=\"images\">\r\n</p>\r\n</body>\r\n</html>\r\n"), std::string::npos);
    EXPECT_EQ(logLines(), std::vector<std::string>{"Work done."});
    EXPECT_FALSE(session.Flags.CreateEmpty);
}

TEST_F(SaveRunTest, EmptyListWithoutCreateEmptySavesNothingAndCloses) {
    // No scan is made, so the list is empty. The run saves nothing, yet the wish to quit is still
    // honoured.
    session.Flags.QuitWhenDone = true;
    EXPECT_FALSE(ActionSaveExecute(session));
    EXPECT_EQ(ui.CloseRequests, 1);
    EXPECT_FALSE(fs::exists(gallery("")));
}

TEST_F(SaveRunTest, AbortStopsAfterTheCurrentEntry) {
    scan({"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"});
    int events = 0;
    // Asks for the abort when events are processed for the third time. The entry in hand, 3.jpg,
    // still gets its thumbnail and its copy, and 4.jpg gets nothing.
    ui.OnProcessEvents = [&] {
        if (++events == 3) session.Process.AbortRequested = true;
    };
    EXPECT_FALSE(ActionSaveExecute(session));
    EXPECT_FALSE(session.Process.ThumbsSaved);
    EXPECT_TRUE(fs::exists(gallery("3_th.jpg")));
    EXPECT_TRUE(fs::exists(gallery("3.jpg")));
    EXPECT_FALSE(fs::exists(gallery("4_th.jpg")));
    EXPECT_FALSE(fs::exists(gallery("index.html")));
    // Cleared at the end, or the next run would stop at once.
    EXPECT_FALSE(session.Process.AbortRequested);
}

TEST_F(SaveRunTest, MissingTemplateAsksWhetherToGoOnWithoutSlides) {
    prefs().Slideshow = true;
    // The template is looked for before the first photo: after No there is no thumbnail. After Yes
    // the run writes everything but the slides.
    prefs().SlideshowTemplate = home.file("missing.html");
    scan({"a.jpg"});
    ui.Answers = {DialogAnswer::No};
    EXPECT_FALSE(ActionSaveExecute(session));
    EXPECT_EQ(ui.Questions.at(0).Caption, "Failure");
    EXPECT_EQ(ui.Questions.at(0).Text, home.file("missing.html") + " not found.\r\nContinue anyway?");
    EXPECT_FALSE(fs::exists(gallery("a_th.jpg")));

    ui.Answers = {DialogAnswer::Yes};
    EXPECT_TRUE(ActionSaveExecute(session));
    EXPECT_TRUE(fs::exists(gallery("a_th.jpg")));
    EXPECT_FALSE(fs::exists(gallery("slide001.html")));
}

TEST_F(SaveRunTest, FailingOriginalAsksWhetherToAbandonTheRun) {
    scan({"a.jpg", "b.jpg"});
    fs::create_directories(gallery("a.jpg"));  // the target cannot be a file
    openLog();

    // The question is whether to abort, so No means go on. The run then counts as successful even
    // though a.jpg has no copy.
    ui.Answers = {DialogAnswer::No};
    EXPECT_TRUE(ActionSaveExecute(session));
    EXPECT_EQ(ui.Questions.at(0).Caption, "Failure");
    EXPECT_NE(ui.Questions.at(0).Text.find("Do you want to abort processing the current directory?"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(gallery("b.jpg")));
    EXPECT_TRUE(fs::exists(gallery("index.html")));
    EXPECT_EQ(logLines().at(1).rfind("[Error  ] ", 0), 0u);

    // The first run wrote this page; it must go so that its absence after the aborted run proves
    // something.
    fs::remove(gallery("index.html"));
    ui.Answers = {DialogAnswer::Yes};
    EXPECT_FALSE(ActionSaveExecute(session));
    EXPECT_FALSE(session.Process.ThumbsSaved);
    EXPECT_FALSE(fs::exists(gallery("index.html")));
}

TEST_F(SaveRunTest, PhotoOfThousandsOfScansTakesTheErrorPathAndTheRunGoesOn) {
    session.Settings.OrigWidth = {true, "200"};
    scan({"a.jpg", "b.jpg"});
    // Replaced after the scan, so only the save run decodes it.
    test::JpegOptions progressive;
    progressive.progressive = true;
    // Each scan of a progressive JPEG is a further pass for the decoder, so 20000 of them make a
    // small file expensive. The run refuses by their number.
    writeFile(photo("a.jpg"), test::withEmptyScans(test::encodeJpeg(test::photoLike(400, 300), progressive), 20000));
    openLog();

    EXPECT_TRUE(ActionSaveExecute(session));
    const std::vector<std::string> lines = logLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("[Error  ] ", 0), 0u);
    EXPECT_NE(lines[1].find("more than 500 scans"), std::string::npos) << lines[1];
    // The refused photo leaves no partial file, while b.jpg and the index are written as usual.
    EXPECT_FALSE(fs::exists(gallery("a.jpg")));
    EXPECT_EQ(sizeOf(gallery("b.jpg")), std::make_pair(200, 150));
    EXPECT_TRUE(fs::exists(gallery("index.html")));
}

TEST_F(SaveRunTest, FailingThumbnailEndsTheRunAndTheLogSaysWhy) {
    scan({"a.jpg", "b.jpg"});
    // A directory at the thumbnail's name makes the write fail. Unlike a failing original, this
    // ends the run without a question, and since the thumbnail comes first, b.jpg is not copied
    // any more.
    fs::create_directories(gallery("b_th.jpg"));
    openLog();
    EXPECT_FALSE(ActionSaveExecute(session));
    EXPECT_FALSE(session.Process.ThumbsSaved);
    EXPECT_FALSE(fs::exists(gallery("b.jpg")));
    EXPECT_FALSE(fs::exists(gallery("index.html")));
    const std::vector<std::string> lines = logLines();
    EXPECT_EQ(lines.back().rfind("[Error  ] ", 0), 0u);
    EXPECT_NE(lines.back().find("b_th.jpg"), std::string::npos);
}

// A step of the run that fails for the second of two photos.
struct FailingStepCase {
    const char* name;
    // What stands in the way, in the gallery folder (a directory at the
    // name of a file), or nullptr.
    const char* blocker;
    // Replaces photo b.jpg after the scan with bytes that are no JPEG.
    bool damagePhoto;
    // The message begins so; the gallery path stands for "$GALLERY".
    const char* messageStart;
    // The original's failure asks "Failure" first (answered Yes here).
    bool asks;
};

void PrintTo(const FailingStepCase& c, std::ostream* out) { *out << c.name; }

// The expected messages stop at "cannot" because the rest depends on what the system reports. The
// bytes 0x6e 0x6f are the letters "no" at the start of the text that replaces the photo.
const FailingStepCase failingStepCases[] = {
    {"Thumbnail", "b_th.jpg", false, "Could not write the thumbnail of b.jpg: cannot ", false},
    {"Original", "b.jpg", false, "Could not write the original of b.jpg: cannot ", true},
    {"DamagedOriginal", nullptr, true,
     "Could not write the original of b.jpg: JPEG error #53 (Not a JPEG file: starts with 0x6e 0x6f)", true},
    {"SlidePage", "slide002.html", false, "Could not write the slide page of b.jpg: cannot ", false},
    {"IndexPage", "index.html", false, "Could not write the index page $GALLERYindex.html: cannot ", false},
};

// Pairs every failing step with a run with and without a log, since the two report in different
// places.
class FailingStep : public SaveRunTest, public testing::WithParamInterface<std::tuple<FailingStepCase, bool>> {
protected:
    const FailingStepCase& step() const { return std::get<0>(GetParam()); }
    bool logged() const { return std::get<1>(GetParam()); }

    std::string messageStart() const {
        std::string start = step().messageStart;
        const auto mark = start.find("$GALLERY");
        // 8 is the length of "$GALLERY". gallery("") ends in a slash, so the mark stands directly
        // before the file name.
        if (mark != std::string::npos) start.replace(mark, 8, gallery(""));
        return start;
    }
};

TEST_P(FailingStep, NamesTheStepAndTheFileThenTheReason) {
    prefs().Slideshow = true;
    scan({"a.jpg", "b.jpg"});
    if (step().blocker) fs::create_directories(gallery(step().blocker));
    // Done after the scan, which would otherwise have met the damaged file first. This way only
    // the save run reads it.
    if (step().damagePhoto) writeFile(photo("b.jpg"), "no photograph");
    if (logged()) openLog();
    // Used up by the steps that ask about the original; Yes aborts, so every step ends in a failed
    // run.
    ui.Answers = {DialogAnswer::Yes};

    EXPECT_FALSE(ActionSaveExecute(session));

    EXPECT_FALSE(session.Process.ThumbsSaved);
    const std::string start = messageStart();
    if (step().asks) {
        ASSERT_EQ(ui.Questions.size(), 1u);
        EXPECT_EQ(ui.Questions[0].Caption, "Failure");
        EXPECT_TRUE(ui.Questions[0].Text.starts_with(start)) << ui.Questions[0].Text;
        EXPECT_TRUE(ui.Questions[0].Text.ends_with("\r\n\r\nDo you want to abort processing the current directory?"));
    }
    // A failure is reported once: in the log if there is one, otherwise by the question if the
    // step asks one, and otherwise as an error message.
    if (logged()) {
        EXPECT_TRUE(ui.Errors.empty());
        EXPECT_TRUE(logLines().back().starts_with("[Error  ] " + start)) << logLines().back();
    } else if (step().asks) {
        EXPECT_TRUE(ui.Errors.empty());  // the question has said it
    } else {
        ASSERT_EQ(ui.Errors.size(), 1u);
        EXPECT_TRUE(ui.Errors[0].starts_with(start)) << ui.Errors[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, FailingStep, testing::Combine(testing::ValuesIn(failingStepCases), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Logged" : "Shown");
                         });

// Photos whose output names would be the same: the first in list order is
// written, the others are left out and named.
struct TakenNamesCase {
    const char* name;
    // The widths of 400, 440 and 480 tell afterwards which photo stands at a name.
    std::vector<std::string> photos;  // each of its own width, 400 + 40 * its place here
    bool createDir;
    bool lowerCase;
    // Brings a name into the list that the scan itself would skip as a thumbnail's.
    std::pair<std::string, std::string> renameAfterScan;  // from, to; empty for none
    std::vector<std::string> listOrder;                  // after the scan and the rename
    std::vector<std::string> leftOut;
};

void PrintTo(const TakenNamesCase& c, std::ostream* out) { *out << c.name; }

const TakenNamesCase takenNamesCases[] = {
    {"LowerCasedIntoTheGallery", {"Case.jpg", "case.jpg", "CASE.JPG"}, true, true, {},
     {"CASE.JPG", "Case.jpg", "case.jpg"}, {"Case.jpg", "case.jpg"}},
    {"LowerCasedThumbnailsInPlace", {"Case.jpg", "case.jpg", "CASE.JPG"}, false, true, {},
     {"CASE.JPG", "Case.jpg", "case.jpg"}, {"Case.jpg", "case.jpg"}},
    {"ThumbnailNameOfAnotherPhoto", {"a.jpg", "b.jpg"}, true, true, {"b.jpg", "A_TH.jpg"},
     {"a.jpg", "A_TH.jpg"}, {"A_TH.jpg"}},
    {"NamesKeptAsTheyAre", {"Case.jpg", "case.jpg", "CASE.JPG"}, true, false, {},
     {"CASE.JPG", "Case.jpg", "case.jpg"}, {}},
};

class TakenNames : public SaveRunTest, public testing::WithParamInterface<TakenNamesCase> {};

TEST_P(TakenNames, LaterPhotosAreLeftOutAndNamedInsteadOfOverwritingTheFirst) {
    const TakenNamesCase& c = GetParam();
    std::map<std::string, int> widths;
    for (std::size_t i = 0; i < c.photos.size(); ++i) {
        widths[c.photos[i]] = 400 + 40 * static_cast<int>(i);
        writePhoto(photo(c.photos[i]), widths[c.photos[i]], 300);
    }
    ASSERT_EQ(Generate(session), GenerateOutcome::Scanned);
    if (!c.renameAfterScan.first.empty()) {
        ASSERT_TRUE(session.List.Find(c.renameAfterScan.first)->RenameFile(c.renameAfterScan.second));
        // The photo is the same after the rename, so its width is looked up under the new name as
        // well.
        widths[c.renameAfterScan.second] = widths[c.renameAfterScan.first];
    }
    std::vector<std::string> order;
    for (int i = 0; i < session.List.Count(); ++i) order.push_back(session.List.Items(i).Filename());
    // Which photo is kept depends on the order, so a different order would make all later checks
    // meaningless.
    ASSERT_EQ(order, c.listOrder);
    std::map<std::string, std::string> before;
    for (const std::string& name : order) before[name] = readFile(photo(name));
    prefs().CreateDir = c.createDir;
    prefs().LowerCaseSaving = c.lowerCase;
    prefs().Slideshow = true;
    // Needed for the case in place, where a logged run would refuse otherwise.
    session.Flags.NoCreateOutputDir = true;
    openLog();

    EXPECT_TRUE(ActionSaveExecute(session));

    const std::size_t kept = order.size() - c.leftOut.size();
    std::string warning;
    for (const std::string& name : c.leftOut) warning += (warning.empty() ? "" : ", ") + name;
    warning = "Left out because their files would have the same names as those of an image before them: " + warning;
    const std::vector<std::string> lines = logLines();
    // One warning names all the photos left out; if there are none, no warning appears.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Warning] " + warning), c.leftOut.empty() ? 0 : 1);
    if (!c.leftOut.empty()) {
        EXPECT_EQ(ui.Statuses.back().rfind("Work done.\r\n\r\n" + warning, 0), 0u);
    }

    const std::string outputDirectory = c.createDir ? photos.file("gallery") : photos.path().string();
    const auto written = [&](const TThumb& entry) {
        return outputDirectory + "/" + OriginalFileName(entry, prefs());
    };
    int linked = 0;
    for (int i = 0; i < session.List.Count(); ++i) {
        const TThumb& entry = session.List.Items(i);
        const bool left = std::find(c.leftOut.begin(), c.leftOut.end(), entry.Filename()) != c.leftOut.end();
        EXPECT_EQ(entry.LeftOut, left) << entry.Filename();
        // The counter moves only for entries that are kept, so the slide numbers have no gaps. For
        // the first two cases CASE.JPG is 1 and the others are -1.
        EXPECT_EQ(entry.SlideNumber, left ? -1 : ++linked) << entry.Filename();
        if (left) {
            // Leaving a photo out must not touch its file, even when the run writes into the photo
            // folder.
            EXPECT_EQ(readFile(photo(entry.Filename())), before[entry.Filename()]) << entry.Filename();
        } else {
            // What stands at the name is this photo, scaled to 800 wide or copied.
            const int width = std::min(widths[entry.Filename()], 800);
            EXPECT_EQ(sizeOf(written(entry)).first, width) << entry.Filename();
            EXPECT_EQ(sizeOf(outputDirectory + "/" + ThumbnailFileName(entry, prefs())).first, 150);
        }
    }
    const std::string index = readFile(outputDirectory + "/index.html");
    std::size_t images = 0;
    // The step by one moves past the match just counted; without it find would return the same
    // place for ever.
    for (std::size_t at = 0; (at = index.find("<img id=", at)) != std::string::npos; ++at) ++images;
    EXPECT_EQ(images, kept);
    // Slide numbers have three digits, so one kept photo gives slide001.html. The next number must
    // not exist, or a slide would have been written for a photo left out.
    EXPECT_TRUE(fs::exists(outputDirectory + "/slide" + std::string(kept < 10 ? "00" : "0") + std::to_string(kept) +
                           ".html"));
    EXPECT_FALSE(fs::exists(outputDirectory + "/slide00" + std::to_string(kept + 1) + ".html"));
}

INSTANTIATE_TEST_SUITE_P(Cases, TakenNames, testing::ValuesIn(takenNamesCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveRunTest, ThumbnailThatTheExternalProgrammeCannotGetEndsAloneAndTheLogSaysWhy) {
    // Method 2 has the thumbnails made by the external programme. Its failure concerns one entry,
    // whereas a thumbnail the run cannot write itself ends the run.
    prefs().ThumbsQuality = 2;
    prefs().ResampleCommand = KAVEL_TEST_PROGRAMME;
    session.Settings.OrigWidth = {true, "200"};
    scan({"a.jpg", "b.jpg", "c.jpg"});
    fs::create_directories(gallery("b_th.jpg"));  // the copy cannot replace it
    openLog();

    EXPECT_TRUE(ActionSaveExecute(session));
    EXPECT_TRUE(session.Process.ThumbsSaved);
    EXPECT_TRUE(fs::is_directory(gallery("b_th.jpg")));
    for (const char* written : {"a_th.jpg", "a.jpg", "b.jpg", "c_th.jpg", "c.jpg", "index.html"})
        EXPECT_TRUE(fs::is_regular_file(gallery(written))) << written;
    EXPECT_EQ(sizeOf(gallery("b.jpg")), std::make_pair(200, 150));
    const std::vector<std::string> lines = logLines();
    // Three lines in all: the start of the run, one error and the end. The copy of b.jpg is still
    // written, as the size check above shows.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].rfind("[Error  ] Could not write the thumbnail of b.jpg: cannot ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(gallery("b_th.jpg")), std::string::npos);
    EXPECT_EQ(lines[2], "Work done.");
}

TEST_F(SaveRunTest, NamesAsLongAsTheFileSystemAllowsAreWritten) {
    // 250 bytes, and 253 with the thumbnail's suffix: within the 255 a name
    // may have.
    const std::string name = std::string(246, 'n') + ".jpg";
    struct Case {
        std::string label;
        bool createDir;
        int originalMethod;
    };
    // Method 1 is the built-in scaler, method 2 the external programme.
    const Case cases[] = {
        {"into the output directory", true, 1},
        {"in place by the built-in scaler", false, 1},
        {"in place by the external programme", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        prefs().CreateDir = c.createDir;
        prefs().OriginalQuality = c.originalMethod;
        prefs().ResampleCommand = KAVEL_TEST_PROGRAMME;
        // The name once only, so that the command line stays within its
        // 511 characters.
        prefs().ResampleParam = "/resize=($$WIDTH$$,$$HEIGHT$$) /resample \"$$NAME$$\"";
        session.Flags.NoCreateOutputDir = true;
        session.Settings.OrigWidth = {true, "200"};
        // The files of the case before are gone from the disk, so their entry must leave the list
        // too.
        session.List.Clear();
        scan({name});
        openLog();

        EXPECT_TRUE(ActionSaveExecute(session));
        const std::string directory = c.createDir ? gallery("") : photo("");
        EXPECT_EQ(sizeOf(directory + name), std::make_pair(200, 150));
        EXPECT_TRUE(fs::is_regular_file(directory + std::string(246, 'n') + "_th.jpg"));
        EXPECT_EQ(logLines().back(), "Work done.");
        // The log is closed before the next case opens it again. The folder is emptied as a whole
        // but must exist for the next photo.
        CloseActiveLog();
        fs::remove_all(photos.path());
        fs::create_directory(photos.path());
    }
}

// Runs `work` in a child process that is killed in the middle of it or ends
// there with _exit, either way without any clean-up; true when it ended so.
template <typename Work>
bool endedWithoutCleanUp(Work work) {
    // The child works on a copy of the memory, so settings it changes do not reach the parent.
    // Files it leaves on the disk do.
    const pid_t child = fork();
    if (child == 0) {
        work();
        // _exit runs no destructors, so the child does not remove the temporary folders that the
        // parent still uses.
        _exit(0);
    }
    int status = 0;
    // A failed fork gives -1 and therefore false. A child that was not killed but finished its
    // work also counts, so the caller has to check what was left behind.
    return child > 0 && waitpid(child, &status, 0) == child &&
           ((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
}

std::vector<std::string> hiddenNamesIn(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(directory))
        if (item.path().filename().string().starts_with(".")) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The name with its last character changed: named like ours, but not ours.
std::string otherOfTheSameForm(std::string name) {
    // An 'a' becomes 'b' and anything else becomes 'a', so the result differs from the name
    // whatever its last character is.
    name.back() = name.back() == 'a' ? 'b' : 'a';
    return name;
}

TEST_F(SaveRunTest, WhatAKilledRunLeftIsNeverScannedAndGoesWhenARunStartsThere) {
    scan({"Dune.jpg", "b.jpg"});
    TPreferences& p = prefs();
    // Killed while the external programme resampled Dune.jpg in place ...
    ASSERT_TRUE(endedWithoutCleanUp([&] {
        p.OriginalQuality = 2;
        p.ResampleCommand = KAVEL_TEST_PROGRAMME;
        // Set in the child only, so the parent's own runs are not affected.
        setenv("KAVEL_TEST_KILL_CALLER", "1", 1);
        // Entry 1 is Dune.jpg, as b.jpg comes first in the list.
        TThumb& dune = session.List.Items(1);
        dune.MaxOrigWidth = 200;
        dune.SetSaveToDirName("");
        WriteOriginal(dune, p);
    }));
    // ... and while b.jpg was written.
    ASSERT_TRUE(endedWithoutCleanUp([&] {
        AtomicFile file(photo("b.jpg"), LinkAtTarget::Follow);
        file.write("half of a photo");
        // Leaves while the AtomicFile is still open, so neither its commit nor its destructor
        // takes place and the unfinished file stays.
        _exit(0);
    }));
    const std::vector<std::string> leftOver = hiddenNamesIn(photos.path());
    ASSERT_EQ(leftOver.size(), 2u) << testing::PrintToString(leftOver);
    // The names are sorted, and the scratch directory comes before the unfinished file. The two
    // checks below make sure of it, since the look-alikes are built from these positions.
    const fs::path scratch = photos.path() / leftOver[0];
    ASSERT_TRUE(fs::is_directory(scratch));
    ASSERT_TRUE(fs::is_regular_file(photos.path() / leftOver[1]));

    // Look-alikes that are not ours stay, and so does what links lead to.
    TempDir elsewhere;
    writeFile(elsewhere.file("keep.jpg"), "someone else's");
    // Four names close to the real ones: another word after the prefix, the two left-over names
    // with a changed last character, and one that is a character too long.
    const std::vector<std::string> kept = {".kavel-notes", otherOfTheSameForm(leftOver[0]),
                                           otherOfTheSameForm(leftOver[1]), leftOver[1] + "0"};
    writeFile(photo(kept[0]), "the user's own");
    // Two of the look-alikes are links. Cleaning up that followed them would delete keep.jpg in a
    // foreign folder.
    fs::create_directory_symlink(elsewhere.path(), photo(kept[1]));
    fs::create_symlink(elsewhere.file("keep.jpg"), photo(kept[2]));
    writeFile(photo(kept[3]), "not named exactly like ours");

    session.List.Clear();
    // Writes no new photos and reads the folder with everything in it. Only the two real photos
    // may appear.
    scan({});
    EXPECT_EQ(session.List.Count(), 2);
    for (int i = 0; i < session.List.Count(); ++i)
        EXPECT_TRUE(session.List.Items(i).Filename() == "b.jpg" || session.List.Items(i).Filename() == "Dune.jpg")
            << session.List.Items(i).Filename();

    // The clean-up concerns the directory a run writes to, so the run must write into the photo
    // folder, where the remains lie.
    p.CreateDir = false;
    p.OriginalQuality = 1;
    session.Flags.NoCreateOutputDir = true;
    openLog();
    EXPECT_TRUE(ActionSaveExecute(session));
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    // The complete list of hidden names is compared: both remains are gone and all four
    // look-alikes are still there.
    EXPECT_EQ(hiddenNamesIn(photos.path()), expected);
    EXPECT_EQ(readFile(elsewhere.file("keep.jpg")), "someone else's");
    EXPECT_EQ(readFile(photo(kept[0])), "the user's own");
    // The interrupted resampling must have left a photo that can still be decoded.
    EXPECT_NO_THROW(sizeOf(photo("Dune.jpg")));
}

TEST_F(SaveRunTest, IndexFileNameMustStayInTheOutputDirectory) {
    // Joined to the gallery folder, this name would place the page among the photos one level up.
    prefs().IndexFileName = "../escape.html";
    scan({"a.jpg"});
    openLog();
    // The run fails with a message naming the setting instead of writing to a shortened or
    // corrected name.
    EXPECT_FALSE(ActionSaveExecute(session));
    EXPECT_FALSE(fs::exists(photo("escape.html")));
    EXPECT_EQ(logLines().back(), "[Error  ] Invalid index file name: ../escape.html");
}

TEST_F(SaveRunTest, PagesLinkToAnOriginalRewrittenInPlaceByItsOwnName) {
    prefs().CreateDir = false;
    // Lower case applies to files the run names itself. A photo rewritten in place keeps its name,
    // so the page must link to IMG_1.JPG but show img_1_th.jpg; on a file system that minds case,
    // any other spelling leads nowhere.
    prefs().LowerCaseSaving = true;
    scan({"IMG_1.JPG"});
    ui.Answers = {DialogAnswer::Yes};
    EXPECT_TRUE(ActionSaveExecute(session));
    EXPECT_TRUE(fs::exists(photo("IMG_1.JPG")));
    EXPECT_TRUE(fs::exists(photo("img_1_th.jpg")));
    EXPECT_NE(readFile(photo("index.html")).find("<a href=\"IMG%5F1.JPG\"><img id=\"image_1\" src=\"img%5F1%5Fth.jpg\""),
              std::string::npos);
}

TEST_F(SaveRunTest, OutputDirectoryForms) {
    // A relative name is placed below the photo folder, an absolute one replaces it, and without
    // an output directory the configured name is ignored. The result ends in a slash each time, so
    // that file names can be appended directly.
    session.Settings.Directory = "/photos";
    EXPECT_EQ(OutputDirectory(session), "/photos/gallery/");
    prefs().DirectoryName = "/srv/www/web";
    EXPECT_EQ(OutputDirectory(session), "/srv/www/web/");
    prefs().CreateDir = false;
    EXPECT_EQ(OutputDirectory(session), "/photos/");
}

}  // namespace
}  // namespace kavel
