/*
 * Checks a single thumbnail entry from loading to renaming. Giving the entry a file name reads the
 * photo's size, times and metadata, makes the preview within the limits set before and then lets
 * the full picture go; a file that cannot be loaded raises an exception. Further tests cover the
 * names and directories derived from the preferences, the takeover of unchanged files from an
 * earlier scan, and the comparisons used for sorting. The fixture holds the preferences and a
 * temporary directory for the photos.
 */
#include "model/Thumb.h"

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "imaging/FilterTable.h"
#include "imaging/JPEGImage.h"
#include "imaging/Resampler.h"
#include "metadata/TimgData.h"
#include "prefs/Preferences.h"
#include "support/ExifSamples.h"
#include "support/PhotoFiles.h"
#include "support/TempDir.h"

namespace kavel {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;
using test::writePhoto;

class ThumbTest : public testing::Test {
protected:
    // The entry asks for the preferences through a function each time, so tests can change them
    // after the photo has been loaded.
    std::unique_ptr<TThumb> newEntry() {
        auto entry = std::make_unique<TThumb>([this]() -> TPreferences& { return preferences; });
        entry->SetDirName(photos.path().string());
        return entry;
    }

    // The order matters: SetFilename() loads the photo at once, so the limits must be in place
    // before it.
    std::unique_ptr<TThumb> load(const std::string& name, int maxWidth = 150, int maxHeight = 0) {
        auto entry = newEntry();
        entry->MaxWidth = maxWidth;
        entry->MaxHeight = maxHeight;
        entry->SetFilename(name);
        return entry;
    }

    // The full-size picture as the entry decodes it for its preview.
    Picture fastDecoded(const std::string& name) {
        TJPEGImage image;
        // Uses the same decoding as the entry. Previews are compared pixel by pixel, and a slower
        // decoding could give slightly different colours.
        image.SetFastDecode(true);
        image.LoadJpegFile(photos.file(name));
        return image.Pixels();
    }

    TempDir home;
    TempDir photos;
    TPreferences preferences{home.file("Kavel.ini")};
};

TEST_F(ThumbTest, LoadFitsThePreviewAndKeepsNoFullImage) {
    writePhoto(photos.file("beach.jpg"), 1000, 750);
    int changes = 0;
    auto entry = newEntry();
    // Set before loading, so that the notification of the load itself is counted. The load must
    // report once, however many values it fills in.
    entry->OnChange = [&](TThumb&) { changes++; };
    entry->MaxWidth = 150;
    entry->MaxHeight = 0;
    entry->SetFilename("beach.jpg");

    EXPECT_EQ(entry->Filename(), "beach.jpg");
    EXPECT_EQ(entry->FittedWidth(), 150);
    // 750 x 150 / 1000 is 112.5, which is rounded up to 113.
    EXPECT_EQ(entry->FittedHeight(), 113);
    EXPECT_EQ(entry->Width(), 150);
    EXPECT_EQ(entry->Height(), 113);
    EXPECT_EQ(entry->SourceWidth, 1000);
    EXPECT_EQ(entry->SourceHeight, 750);
    EXPECT_EQ(entry->DimensionX, 1000);
    EXPECT_EQ(entry->DimensionY, 750);
    EXPECT_EQ(entry->Thumb().Width(), 150);
    EXPECT_EQ(entry->Thumb().Height(), 113);
    // The full picture is needed only while the preview is made.
    EXPECT_EQ(entry->SourceImage(), nullptr);
    EXPECT_TRUE(entry->Active());
    EXPECT_EQ(entry->Comment(), "");
    // -1 stands for a photo without a date.
    EXPECT_EQ(entry->ShotDate(), -1);
    // The integer division drops the part of a kilobyte that is left over.
    EXPECT_EQ(entry->Size, static_cast<std::int64_t>(std::filesystem::file_size(photos.file("beach.jpg")) / 1024));
    EXPECT_EQ(changes, 1);
}

// A list of thousands holds a few KB an entry: the preview is kept as the
// bytes its thumbnail is written with, and its pixels are made again exactly.
TEST_F(ThumbTest, PreviewIsKeptAsTheThumbnailsJpegBytes) {
    writePhoto(photos.file("beach.jpg"), 1000, 750);
    auto entry = load("beach.jpg");
    TJPEGImage encoded;
    // Encodes the exact preview with a new image's default settings, to get the size the kept
    // bytes should have.
    encoded.TakePicture(entry->ExactPreview());
    std::ostringstream expected;
    encoded.SaveJpegStream(expected);
    ASSERT_GT(entry->Thumb().EncodedSize(), 0u);
    EXPECT_EQ(entry->Thumb().EncodedSize(), expected.str().size());
    // The limit is a quarter of the raw pixels at three bytes each: 150 x 113 x 3 / 4 is 12712
    // bytes.
    EXPECT_LT(entry->Thumb().EncodedSize(), std::size_t{150 * 113 * 3 / 4});
    EXPECT_EQ(entry->DecodedPreview().width(), 150);
    EXPECT_EQ(entry->DecodedPreview().height(), 113);
    const std::uint64_t first = entry->PreviewId();
    entry->Reload();
    // The id changes even though the file is the same, so a picture remembered under the old id is
    // not taken for the new preview.
    EXPECT_NE(entry->PreviewId(), first);
}

// Only quality 1 resamples, and only if the filter's name matches exactly; "lanczos3" in lower
// case falls back to plain stretching. Qualities 0 and 2 stretch as well, while 7 draws nothing
// and leaves the preview blank.
TEST_F(ThumbTest, PreviewMethodFollowsThumbsQualityAndExactFilterName) {
    writePhoto(photos.file("p.jpg"), 120, 80);
    const Picture source = fastDecoded("p.jpg");
    Picture stretched(60, 40);
    stretched.drawScaled(source, Rect{0, 0, 60, 40});
    Picture resampled(60, 40);
    const ResampleFilter& lanczos = FilterTable[static_cast<std::size_t>(FindFilter("Lanczos3"))];
    ResampleBitmap(source, resampled, lanczos.function, lanczos.support);
    const Picture blank(60, 40);
    // If both methods gave the same pixels here, the table below could not tell them apart.
    ASSERT_NE(stretched, resampled);

    struct Case {
        int quality;
        std::string algorithm;
        const Picture& expected;
    };
    const Case cases[] = {
        {1, "Lanczos3", resampled}, {1, "lanczos3", stretched}, {0, "Lanczos3", stretched},
        {2, "Lanczos3", stretched}, {7, "Lanczos3", blank},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.quality) + " " + c.algorithm);
        preferences.ThumbsQuality = c.quality;
        preferences.ThumbsAlgorithm = c.algorithm;
        // The width limit of 60 turns 120 x 80 into 60 x 40, the size of the expected pictures.
        auto entry = load("p.jpg", 60);
        EXPECT_EQ(entry->ExactPreview(), c.expected);
    }
}

TEST_F(ThumbTest, CommentAndShotDateComeFromTheMetadata) {
    test::CameraExifOptions options;
    options.dateOriginal = "2005:01:02 03:04:05";
    writeFile(photos.file("cam.jpg"), test::CameraJpeg(test::MakeCameraExif(options), "Sunset", 64, 48));

    auto entry = load("cam.jpg");
    EXPECT_EQ(entry->Comment(), "Sunset");
    EXPECT_EQ(entry->ShotDate(), test::localDateTime(2005, 1, 2, 3, 4, 5));
    EXPECT_TRUE(entry->ImgData().HasExifBlock());
    EXPECT_EQ(entry->SourceWidth, 64);
    // The list keeps no listing of the block.
    EXPECT_TRUE(entry->ImgData().ExifData->TraceText.empty());
}

// Odd seconds are rounded down to even ones: 31 becomes 30 and 7 becomes 6.
TEST_F(ThumbTest, FileTimesAreLocalAtTwoSecondPrecision) {
    writePhoto(photos.file("t.jpg"));
    test::setFileTimes(photos.file("t.jpg"), test::localSeconds(2021, 6, 15, 10, 20, 31),
                       test::localSeconds(2022, 1, 2, 3, 4, 7));
    auto entry = load("t.jpg");
    EXPECT_EQ(entry->FileTimestamp, test::localDateTime(2021, 6, 15, 10, 20, 30));
    EXPECT_EQ(entry->FileLastWriteTime, test::localDateTime(2021, 6, 15, 10, 20, 30));
    EXPECT_EQ(entry->FileLastAccessTime, test::localDateTime(2022, 1, 2, 3, 4, 6));
    EXPECT_EQ(entry->LastWriteTimeOnDisk(), entry->FileLastWriteTime);
    // The file is changed behind the entry's back. LastWriteTimeOnDisk() must read it afresh and
    // give 32 for 33, not return the time stored at loading.
    test::setFileTimes(photos.file("t.jpg"), test::localSeconds(2021, 6, 15, 10, 20, 33), 0);
    EXPECT_EQ(entry->LastWriteTimeOnDisk(), test::localDateTime(2021, 6, 15, 10, 20, 32));

    struct statx status {};
    ASSERT_EQ(statx(AT_FDCWD, photos.file("t.jpg").c_str(), 0, STATX_BTIME, &status), 0);
    // Not every file system reports when a file was created. Without that time the entry holds 0.
    if (status.stx_mask & STATX_BTIME) {
        EXPECT_GT(entry->FileCreationTime, test::localDateTime(2020, 1, 1, 0, 0, 0));
    } else {
        EXPECT_EQ(entry->FileCreationTime, 0);
    }
}

// The content is no JPEG, so loading fails each time, yet the size is already set by then. 5000
// bytes are 4.9 kilobytes and count as 4.
TEST_F(ThumbTest, SizeIsWholeKilobytesAndIsReadBeforeDecoding) {
    for (const auto& [bytes, kilobytes] : {std::pair{1023, 0}, std::pair{1024, 1}, std::pair{5000, 4}}) {
        writeFile(photos.file("data.jpg"), std::string(static_cast<std::size_t>(bytes), 'x'));
        auto entry = newEntry();
        EXPECT_ANY_THROW(entry->SetFilename("data.jpg"));
        EXPECT_EQ(entry->Size, kilobytes) << bytes;
        EXPECT_EQ(entry->SourceImage(), nullptr);
    }
}

TEST_F(ThumbTest, FilesThatCannotBeLoadedRaise) {
    writePhoto(photos.file("good.jpg"), 64, 48);
    const std::string good = readFile(photos.file("good.jpg"));
    writeFile(photos.file("empty.jpg"), "");
    // The first 100 bytes keep the start of a real JPEG, so this file fails later than the one
    // with plain text.
    writeFile(photos.file("cut.jpg"), good.substr(0, 100));
    writeFile(photos.file("text.jpg"), "this is not a JPEG file at all");
    std::filesystem::create_symlink(photos.file("gone.jpg"), photos.file("dangling.jpg"));
    std::filesystem::create_directory(photos.file("folder.jpg"));

    for (const char* name : {"empty.jpg", "cut.jpg", "text.jpg", "dangling.jpg", "folder.jpg", "missing.jpg"}) {
        SCOPED_TRACE(name);
        auto entry = newEntry();
        EXPECT_ANY_THROW(entry->SetFilename(name));
        // A failed load must not leave a half-read picture behind in the entry.
        EXPECT_EQ(entry->SourceImage(), nullptr);
    }
}

// The state is set from the name while loading. "xx-" is no mark, so that photo stays active.
TEST_F(ThumbTest, NamesWithTheInactiveMarkLoadInactive) {
    for (const auto& [name, active] : {std::pair{"007x-beach.jpg", false}, std::pair{"7X-beach.jpg", false},
                                       std::pair{"x-beach.jpg", false}, std::pair{"007-beach.jpg", true},
                                       std::pair{"xx-beach.jpg", true}}) {
        writePhoto(photos.file(name), 16, 16);
        EXPECT_EQ(load(name)->Active(), active) << name;
    }
}

// A suffix goes in front of the last dot only, so "IMG.1.JPG" becomes "IMG.1_th.JPG". A prefix
// goes in front of the whole name, with or without an extension.
TEST_F(ThumbTest, ThumbNameUsesTheMarkAsSuffixOrPrefix) {
    struct Case {
        bool useSuffix;
        std::string suffix;
        std::string filename;
        std::string expected;
    };
    const Case cases[] = {
        {true, "_th", "IMG.1.JPG", "IMG.1_th.JPG"},
        {false, "th_", "beach", "th_beach"},
        {true, "_small", "a.jpeg", "a_small.jpeg"},
        {false, "t-", "IMG.1.JPG", "t-IMG.1.JPG"},
        // A blank mark would make the thumbnail's name that of the photo.
        {true, "", "a.jpg", "a_th.jpg"},
        {false, "", "a.jpg", "th_a.jpg"},
        {true, "  ", "a.jpg", "a_th.jpg"},
        {false, " ", "a.jpg", "th_a.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filename + " " + c.suffix);
        writePhoto(photos.file(c.filename), 16, 16);
        auto entry = load(c.filename);
        // Changed after loading: the thumbnail's name is worked out at each call and not stored.
        preferences.UseSuffix = c.useSuffix;
        preferences.Suffix = c.suffix;
        EXPECT_EQ(entry->ThumbName(), c.expected);
    }
}

// Only text is put together here, so none of these directories has to exist. Each result ends in
// exactly one slash, whether or not the stored name had one, and an empty name means the image
// directory itself.
TEST_F(ThumbTest, SaveToDirNameIsRelativeToTheImageDirectoryUnlessAbsolute) {
    const std::pair<std::string, std::string> cases[] = {
        {"gallery", "/photos/gallery/"}, {"gallery/", "/photos/gallery/"}, {"/web", "/web/"},
        {"/srv/web/", "/srv/web/"},      {"", "/photos/"},                 {"a/b", "/photos/a/b/"},
    };
    auto entry = newEntry();
    entry->SetDirName("/photos");
    EXPECT_EQ(entry->DirName(), "/photos/");
    for (const auto& [stored, expected] : cases) {
        entry->SetSaveToDirName(stored);
        EXPECT_EQ(entry->SaveToDirName(), expected) << stored;
    }
}

TEST_F(ThumbTest, WidthAndHeightReadTheCanvasWhileFixedSizeIsActive) {
    writePhoto(photos.file("p.jpg"), 300, 200);
    auto entry = load("p.jpg");
    // The canvas of 160 x 120 is larger than the preview of 150 x 100, so each side shows which of
    // the two was read.
    preferences.ThumbConstrWidth = 160;
    preferences.ThumbConstrHeight = 120;
    preferences.ThumbFixSizeActive = true;
    EXPECT_EQ(entry->Width(), 160);
    EXPECT_EQ(entry->Height(), 120);
    EXPECT_EQ(entry->FittedWidth(), 150);
    EXPECT_EQ(entry->FittedHeight(), 100);
    // A canvas side without a limit is the fitted side, as the canvas is drawn.
    preferences.ThumbConstrHeight = 0;
    EXPECT_EQ(entry->Width(), 160);
    EXPECT_EQ(entry->Height(), 100);
    preferences.ThumbFixSizeActive = false;
    EXPECT_EQ(entry->Height(), 100);
}

// Both sides of the takeover are covered: the comparison of two entries, and the exception by
// which a load reports that the earlier entry can be used.
TEST_F(ThumbTest, UnchangedFileOfThePreviousScanIsTakenOver) {
    writePhoto(photos.file("p.jpg"), 64, 48);
    auto previous = load("p.jpg");
    EXPECT_TRUE(previous->CompareAsCached(load("p.jpg").get()));
    EXPECT_FALSE(previous->CompareAsCached(nullptr));

    auto again = newEntry();
    again->MaxWidth = 150;
    again->MaxHeight = 0;
    // Must be set before the name, since the comparison takes place during loading.
    again->CompareThumb = previous.get();
    EXPECT_THROW(again->SetFilename("p.jpg"), EThumbInCacheException);
    // Still 0 because the exception comes before the photo is decoded; sparing that work is the
    // point of the takeover.
    EXPECT_EQ(again->SourceWidth, 0);

    // The file is the same, but a preview made for a width of 32 cannot stand in for one of 150.
    auto otherLimit = load("p.jpg", 32);
    EXPECT_FALSE(previous->CompareAsCached(otherLimit.get()));
    // A different limit on the dimensions of the full image rules out the takeover too.
    previous->MaxOrigWidth = 800;
    EXPECT_FALSE(previous->CompareAsCached(load("p.jpg").get()));
}

TEST_F(ThumbTest, ReloadReadsTheFileAgainAndUsesAHeldSourceImage) {
    writePhoto(photos.file("p.jpg"), 64, 48);
    auto entry = load("p.jpg");
    auto previous = load("p.jpg");
    // The earlier entry matches the file, which would end a normal load with the exception.
    // Reload() must read the file all the same, and the comment set by hand gives way to that of
    // the file.
    entry->CompareThumb = previous.get();
    entry->SetComment("edited");
    entry->Reload();
    EXPECT_EQ(entry->Comment(), "");

    writePhoto(photos.file("turned.jpg"), 48, 64);
    // The held picture is 48 x 64 and the entry's own file 64 x 48, so the dimensions tell which
    // was used. After the reload it is let go like any other full picture.
    entry->HoldSourceImage().LoadJpegFile(photos.file("turned.jpg"));
    entry->Reload();
    EXPECT_EQ(entry->SourceWidth, 48);
    EXPECT_EQ(entry->SourceHeight, 64);
    EXPECT_EQ(entry->SourceImage(), nullptr);
}

// Setting the state notifies even when it stays the same, so a caller that counts changes must
// expect repeats. The comment notifies only when the text differs: the empty one equals the
// initial comment, and "new" counts once.
TEST_F(ThumbTest, ActiveAlwaysNotifiesCommentOnlyWhenItChanges) {
    auto entry = newEntry();
    int changes = 0;
    entry->OnChange = [&](TThumb&) { changes++; };
    entry->SetActive(true);
    entry->SetActive(true);
    EXPECT_EQ(changes, 2);
    entry->SetComment("");
    EXPECT_EQ(changes, 2);
    entry->SetComment("new");
    entry->SetComment("new");
    EXPECT_EQ(changes, 3);
}

TEST_F(ThumbTest, RenameNeverReplacesAnotherFile) {
    writePhoto(photos.file("a.jpg"), 16, 16);
    writePhoto(photos.file("b.jpg"), 24, 24);
    // The contents are compared as well, since a file that was replaced would still exist under
    // this name.
    const std::string bytesOfB = readFile(photos.file("b.jpg"));
    auto entry = load("a.jpg");

    EXPECT_FALSE(entry->RenameFile("b.jpg"));
    EXPECT_EQ(entry->Filename(), "a.jpg");
    EXPECT_EQ(readFile(photos.file("b.jpg")), bytesOfB);
    EXPECT_TRUE(std::filesystem::exists(photos.file("a.jpg")));

    EXPECT_TRUE(entry->RenameFile("01-a.jpg"));
    EXPECT_EQ(entry->Filename(), "01-a.jpg");
    EXPECT_FALSE(std::filesystem::exists(photos.file("a.jpg")));
    EXPECT_TRUE(std::filesystem::exists(photos.file("01-a.jpg")));
    // The new name has a number without an x and the entry stays active.
    EXPECT_TRUE(entry->Active());
}

TEST_F(ThumbTest, RenameRefusesNamesThatAreNoFileNames) {
    writePhoto(photos.file("a.jpg"), 16, 16);
    // The directory exists so that "sub/a.jpg" would be a possible target. It must be refused for
    // its slash and not because the move fails.
    std::filesystem::create_directory(photos.path() / "sub");
    auto entry = load("a.jpg");
    for (const char* name : {"", "sub/a.jpg", "../a.jpg", ".", ".."}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(entry->RenameFile(name));
        EXPECT_EQ(entry->Filename(), "a.jpg");
        EXPECT_TRUE(std::filesystem::exists(photos.file("a.jpg")));
    }
    EXPECT_FALSE(std::filesystem::exists(photos.path() / "sub" / "a.jpg"));
}

TEST_F(ThumbTest, RenamedFileCanStillHaveItsDateRewritten) {
    writeFile(photos.file("cam.jpg"), test::CameraJpeg(test::MakeCameraExif(), "", 32, 24));
    auto entry = load("cam.jpg");
    ASSERT_TRUE(entry->RenameFile("01-cam.jpg"));
    const double shotDate = entry->ShotDate();
    // Works on the file under its new name; the check below that cam.jpg is still gone shows that
    // nothing was written to the old path.
    entry->ShiftShotDate(1);
    // Read back by a separate reader, so the date comes from the file and not from the entry's
    // memory.
    TimgData written;
    ASSERT_TRUE(written.ReadMetadata(photos.file("01-cam.jpg")));
    EXPECT_DOUBLE_EQ(written.ExifData->ShotDateTime(), shotDate + 1);
    EXPECT_FALSE(std::filesystem::exists(photos.file("cam.jpg")));
}

// DateTime is the date of the last change; an edited photo sorts by when it was taken.
TEST_F(ThumbTest, SortingByShotDateFollowsTheCaptureDate) {
    const auto write = [&](const std::string& name, const std::string& changed, const std::string& taken) {
        test::CameraExifOptions exif;
        exif.dateTime = changed;
        exif.dateOriginal = exif.dateDigitized = taken;
        writeFile(photos.file(name), test::CameraJpeg(test::MakeCameraExif(exif), "", 16, 16));
    };
    // The two dates put the photos in opposite orders: by change the edited one is the later, by
    // capture the earlier.
    write("edited.jpg", "2010:05:05 12:00:00", "2001:01:01 08:00:00");
    write("later.jpg", "2004:06:06 12:00:00", "2004:06:06 12:00:00");
    auto edited = load("edited.jpg");
    auto later = load("later.jpg");
    EXPECT_EQ(edited->ShotDate(), test::localDateTime(2001, 1, 1, 8, 0, 0));
    EXPECT_LT(SortComparison(SortKey::ShotDate, SortDirection::Ascending)(*edited, *later), 0);
}

// Each key is tried in both directions, and descending must give exactly the opposite sign. The
// photo without a shot date has -1 and so comes before the dated one.
TEST_F(ThumbTest, SortComparisons) {
    test::CameraExifOptions exif;
    exif.dateTime = "2010:05:05 12:00:00";
    writeFile(photos.file("b.jpg"), test::CameraJpeg(test::MakeCameraExif(exif), "", 16, 16));
    writePhoto(photos.file("A.jpg"), 200, 200);
    // The file times run against the names, with A.jpg a year later than b.jpg, so a mix-up of the
    // two keys would show.
    test::setFileTimes(photos.file("A.jpg"), test::localSeconds(2020, 1, 1, 0, 0, 0), 0);
    test::setFileTimes(photos.file("b.jpg"), test::localSeconds(2019, 1, 1, 0, 0, 0), 0);
    auto a = load("A.jpg");
    auto b = load("b.jpg");
    // Sizes are whole kilobytes, so two small files could easily tie, and the expected sign would
    // then be wrong.
    ASSERT_NE(a->Size, b->Size);

    // Only the sign of a comparison counts, so its amount is reduced to -1, 0 or 1.
    const auto sign = [](int value) { return (value > 0) - (value < 0); };
    const int sizeOrder = a->Size < b->Size ? -1 : 1;
    struct Case {
        SortKey key;
        int ascending;  // sign of comparing a with b
    };
    const Case cases[] = {
        {SortKey::Name, -1}, {SortKey::Size, sizeOrder}, {SortKey::ShotDate, -1}, {SortKey::FileTimestamp, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        EXPECT_EQ(sign(SortComparison(c.key, SortDirection::Ascending)(*a, *b)), c.ascending);
        EXPECT_EQ(sign(SortComparison(c.key, SortDirection::Descending)(*a, *b)), -c.ascending);
        EXPECT_EQ(SortComparison(c.key, SortDirection::Ascending)(*a, *a), 0);
    }
    // Set by hand, because the time of creation cannot be chosen for a real file.
    a->FileCreationTime = 2;
    b->FileCreationTime = 1;
    EXPECT_EQ(sign(SortComparison(SortKey::CreationTime, SortDirection::Ascending)(*a, *b)), 1);
}

}  // namespace
}  // namespace kavel
