/*
 * Compares thumbnails and scaled copies that were prepared before an entry's turn with what the
 * turn itself produces. The fixture scans three photos; the tests then set limits and output
 * directories, build RendersAhead on top of IncrementalWrites and fetch the results of one entry
 * with Take. Pictures are checked with Serves against a fresh request, files are moved to their
 * final names by the Commit functions. Both must decline once the source or the entry has changed,
 * so everything the results depend on is set before RendersAhead is built.
 */
#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "gallery/IncrementalWrites.h"
#include "gallery/RendersAhead.h"
#include "gallery/SaveRun.h"
#include "imaging/JPEGImage.h"
#include "imaging/Writer.h"
#include "model/DirectoryScan.h"
#include "model/Session.h"
#include "support/ExifSamples.h"
#include "support/ForcedThreads.h"
#include "support/JpegFixture.h"
#include "support/RecordingUserInterface.h"
#include "support/TempDir.h"

// The save run's work of the entries still to come is made ahead of their
// turns, each piece exactly as the entry's turn would make it itself.

namespace kavel {
namespace {

using test::TempDir;

// Comparing the encoded streams covers the pixels and whatever else the image writes into its
// file.
std::string encoded(TJPEGImage& image) {
    std::ostringstream bytes;
    image.SaveJpegStream(bytes);
    return bytes.str();
}

class RendersAheadTest : public testing::Test {
protected:
    // Sets up one photo for each behaviour: a.jpg is large enough for everything, b.jpg has to be
    // turned, and c.jpg is too small for a thumbnail of twice the size.
    void scan() {
        test::writeFile(photos.file("a.jpg"), test::encodeJpeg(test::photoLike(800, 600)));
        test::CameraExifOptions turned;
        // Exif orientation 6 asks for a quarter turn clockwise, so the stored 640x480 is shown as
        // 480x640.
        turned.orientation = 6;
        test::writeFile(photos.file("b.jpg"), test::CameraJpeg(test::MakeCameraExif(turned), "", 640, 480));
        test::writeFile(photos.file("c.jpg"), test::encodeJpeg(test::photoLike(60, 40)));
        session.Settings.Directory = photos.path().string();
        session.Preferences->HonourOrientation = true;
        Generate(session);
        session.Preferences->DoubleSizeThumbs = true;
    }

    // Declared first, so it is in force before the session is built and until after the session is
    // gone.
    const test::ForcedThreads forced{3};
    TempDir home;
    TempDir photos;
    test::RecordingUserInterface ui;
    Session session{ui, std::make_unique<TPreferences>(home.file("Kavel.ini"))};
};

TEST_F(RendersAheadTest, DoubleSizeThumbnailsAreMadeAheadAsTheEntrysTurnMakesThem) {
    scan();
    const TPreferences& p = *session.Preferences;
    IncrementalWrites incremental(p, OutputDirectory(session));
    RendersAhead ahead(session, incremental);
    for (const int i : {0, 1}) {
        const TThumb& entry = session.List.Items(i);
        SCOPED_TRACE(entry.Filename());
        EntryRenders renders = ahead.Take(i);
        const TDoubleThumbRender::Request request = TDoubleThumbRender::RequestFor(entry, p);
        // ASSERT, because the lines below dereference the result.
        ASSERT_TRUE(renders.DoubleThumb);
        ASSERT_TRUE(renders.DoubleThumb->Serves(request));
        TJPEGImage now = TDoubleThumbRender::Make(request);
        // A plain comparison inside EXPECT_TRUE keeps a failure from printing two whole JPEG
        // streams.
        EXPECT_TRUE(encoded(*renders.DoubleThumb->Image) == encoded(now));
    }
    // Makes sure that the second entry really was a turned one; otherwise the loop would not have
    // covered that case.
    EXPECT_EQ(session.List.Items(1).ShownOrientation, 6);
    EXPECT_FALSE(ahead.Take(2).DoubleThumb);  // too small for twice the size
}

TEST_F(RendersAheadTest, ARenderOfASourceThatChangedSinceServesNoMore) {
    scan();
    const TPreferences& p = *session.Preferences;
    IncrementalWrites incremental(p, OutputDirectory(session));
    RendersAhead ahead(session, incremental);
    EntryRenders renders = ahead.Take(0);
    ASSERT_TRUE(renders.DoubleThumb);
    // The new photo has the same name and dimensions, so neither can give the change away. The
    // request is built after the write and thus describes the new file.
    test::writeFile(photos.file("a.jpg"), test::encodeJpeg(test::photoLike(800, 600, 1)));
    EXPECT_FALSE(renders.DoubleThumb->Serves(TDoubleThumbRender::RequestFor(session.List.Items(0), p)));
}

std::vector<std::string> namesIn(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(directory))
        names.push_back(file.path().filename().string());
    // directory_iterator gives no particular order, so the names are sorted to be comparable with
    // fixed lists.
    std::sort(names.begin(), names.end());
    return names;
}

// The thumbnail and the scaled copy of an entry are written before its turn
// and wait under temporary names; only the turn gives them their names, and
// files that never get their turn go again.
TEST_F(RendersAheadTest, FilesAreWrittenAheadUnderTemporaryNamesUntilTheirTurn) {
    scan();
    // With the double size off, an entry has two files to prepare: the thumbnail, and the copy
    // scaled from 800 to 400.
    session.Preferences->DoubleSizeThumbs = false;
    session.List.SetMaxOrigWidth(400);
    const std::filesystem::path gallery = photos.path() / "gallery";
    std::filesystem::create_directory(gallery);
    for (int i = 0; i < session.List.Count(); ++i) session.List.Items(i).SetSaveToDirName(gallery.string() + "/");
    const TPreferences& p = *session.Preferences;
    IncrementalWrites incremental(p, OutputDirectory(session));
    {
        // The block ends the life of RendersAhead and of the result taken from it. Nothing was
        // committed by then, so the folder has to be empty afterwards.
        RendersAhead ahead(session, incremental);
        const EntryRenders renders = ahead.Take(0);
        const std::vector<std::string> names = namesIn(gallery);
        // At least two, since files of the entries after this one may be waiting as well.
        ASSERT_GE(names.size(), 2u);
        for (const std::string& name : names) EXPECT_TRUE(name.starts_with(".kavel-temp-")) << name;
    }
    EXPECT_EQ(namesIn(gallery), std::vector<std::string>());
}

// Scaled, copied unchanged, or (turned upright) made at the turn only.
TEST_F(RendersAheadTest, FilesWrittenAheadAreThoseTheTurnWrites) {
    // What to expect of one entry: whether its copy is prepared ahead, and the sorted names in its
    // folder at the end.
    struct Row {
        int index;
        bool copyAhead;
        std::vector<std::string> names;
    };
    // b.jpg itself is missing from its row because its copy is not made ahead, and the test then
    // does not write it directly either.
    const std::vector<Row> rows = {{0, true, {"a.jpg", "a_2x_th.jpg", "a_th.jpg"}},
                                   {1, false, {"b_2x_th.jpg", "b_th.jpg"}},
                                   {2, true, {"c.jpg", "c_th.jpg"}}};
    scan();
    session.List.SetMaxOrigWidth(400);
    const auto directory = [&](const char* name, const Row& row) {
        const std::filesystem::path path = photos.path() / (name + std::to_string(row.index));
        std::filesystem::create_directory(path);
        return path;
    };
    // The directories must be known before RendersAhead is built, because a later change of
    // directory makes prepared files useless. The second call for the same row in the loop below
    // finds the folder there and leaves it as it is.
    for (const Row& row : rows) session.List.Items(row.index).SetSaveToDirName(directory("ahead", row).string() + "/");
    const TPreferences& p = *session.Preferences;
    IncrementalWrites incremental(p, OutputDirectory(session));
    RendersAhead renders(session, incremental);
    for (const Row& row : rows) {
        TThumb& entry = session.List.Items(row.index);
        SCOPED_TRACE(entry.Filename());
        const std::filesystem::path ahead = directory("ahead", row);
        const std::filesystem::path now = directory("now", row);
        EntryRenders made = renders.Take(row.index);
        ASSERT_TRUE(CommitStagedThumbnail(entry, p, made.Thumbnail));
        ASSERT_EQ(CommitStagedOriginal(entry, p, made.StagedOriginal), row.copyAhead);
        // Noted before the direct write, to show that committing a prepared file leaves the entry
        // with the same size and width as writing it.
        const std::string sizes = std::to_string(entry.Size) + " " + std::to_string(entry.DimensionX);

        // From here the same entry writes into the second folder, so the two sets of files can be
        // compared byte for byte.
        entry.SetSaveToDirName(now.string() + "/");
        WriteThumbnail(entry, p);
        if (row.copyAhead) WriteOriginal(entry, p);
        EXPECT_EQ(sizes, std::to_string(entry.Size) + " " + std::to_string(entry.DimensionX));
        EXPECT_EQ(namesIn(now), row.names);
        EXPECT_EQ(namesIn(ahead), row.names);
        for (const std::string& name : row.names)
            EXPECT_TRUE(test::readFile((ahead / name).string()) == test::readFile((now / name).string())) << name;
    }
}

// What changed between the planning and the turn makes the turn write the
// files itself; the files written ahead go unused.
TEST_F(RendersAheadTest, FilesWrittenAheadServeNoMoreWhenTheirEntryChanged) {
    const std::vector<std::pair<const char*, std::function<void(TThumb&)>>> changes = {
        {"comment", [](TThumb& entry) { entry.SetComment("another comment"); }},
        {"output directory", [](TThumb& entry) { entry.SetSaveToDirName(entry.DirName()); }},
        {"source", [&](TThumb&) {
             test::writeFile(photos.file("a.jpg"), test::encodeJpeg(test::photoLike(800, 600, 1)));
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // Scanning anew in each pass writes a.jpg afresh, which undoes the change that the
        // "source" case makes to it.
        scan();
        session.List.SetMaxOrigWidth(400);
        TThumb& entry = session.List.Items(0);
        entry.SetSaveToDirName(photos.file("gallery") + "/");
        std::filesystem::create_directory(photos.file("gallery"));
        const TPreferences& p = *session.Preferences;
        IncrementalWrites incremental(p, OutputDirectory(session));
        RendersAhead renders(session, incremental);
        EntryRenders made = renders.Take(0);
        // Both files must exist before the change; otherwise the refusals below would prove
        // nothing.
        ASSERT_TRUE(made.Thumbnail && made.StagedOriginal);
        change(entry);
        EXPECT_FALSE(CommitStagedThumbnail(entry, p, made.Thumbnail));
        EXPECT_FALSE(CommitStagedOriginal(entry, p, made.StagedOriginal));
    }
}

// Parts that are absent or carry no error do not count. One part that holds bad_alloc is enough,
// even with another that went well.
TEST(EntryRenders, APartThatRanOutOfMemoryIsMadeAgainAlone) {
    EntryRenders renders;
    EXPECT_FALSE(renders.FailedForMemory());
    renders.Original.emplace();
    renders.DoubleThumb.emplace();
    EXPECT_FALSE(renders.FailedForMemory());
    renders.DoubleThumb->Error = std::make_exception_ptr(std::bad_alloc());
    EXPECT_TRUE(renders.FailedForMemory());
}

}  // namespace
}  // namespace kavel
