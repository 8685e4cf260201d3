/*
 * Turns JPEG photos a quarter right or left through RotateEntry and checks both the file on disk
 * and the list entry that stands for it. A test typically writes a synthetic photo with addFile,
 * which also enters it in the list, calls rotate, then reads the file back and looks at the
 * reloaded entry. The list, the preferences and the photo directory belong to the fixture, so
 * loops that reuse a file name remove the entry at the end of each round.
 */
#include "imaging/Rotation.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>
// jpeglib.h must come first.
#include <jerror.h>

#include "imaging/EJPEG.h"
#include "imaging/JPEGImage.h"
#include "imaging/SizeRules.h"
#include "metadata/TImageInfo.h"
#include "metadata/TimgData.h"
#include "model/Thumb.h"
#include "support/ExifSamples.h"
#include "support/GalleryFixture.h"
#include "support/JpegBuilder.h"
#include "support/JpegFixture.h"
#include "support/Jpegtran.h"
#include "support/PhotoFiles.h"

namespace kavel {
namespace {

using test::readFile;
using test::writeFile;

// 2x2 chroma subsampling, as cameras write: blocks of 16 pixels.
std::string cameraLike(int width, int height, const std::vector<test::Segment>& segments = {}) {
    // Luma at 2x2 against chroma at 1x1 makes a block of 2 x 8 = 16 pixels a side. A lossless turn
    // moves whole blocks, so sizes below are multiples of 16 unless trimming itself is tested.
    test::JpegOptions options;
    options.sampling = {{2, 2}, {1, 1}, {1, 1}};
    options.segments = segments;
    return test::encodeJpeg(test::photoLike(width, height), options);
}

Picture decoded(const std::string& path) {
    TJPEGImage image;
    image.LoadJpegFile(path);
    return image.Pixels();
}

class RotationTest : public test::GalleryFixture {
protected:
    // The file has to exist before AddFile loads it. Callers keep the returned reference while
    // they add further files, so the list must not move its entries.
    TThumb& addFile(const std::string& name, const std::string& bytes) {
        writeFile(photos.file(name), bytes);
        return list.AddFile(name);
    }
    TThumb* rotate(const std::string& name, RotateDirection direction) {
        return RotateEntry(list, preferences, name, direction);
    }
};

// Reads the tag afresh from the file, not from the entry; -1 means no EXIF data and lies outside
// the valid 1 to 8.
int orientationOf(const std::string& path) {
    TimgData metadata;
    metadata.ReadMetadata(path);
    return metadata.ExifData ? metadata.ExifData->Orientation : -1;
}

// While the orientation is honoured, a turn right turns the shown picture
// right: the shown picture of the turned file, made upright by jpegtran, is
// jpegtran's turn right of the shown picture before.
TEST_F(RotationTest, HonouredOrientationIsComposedWithTheTurn) {
    if (!test::JpegtranAvailable()) GTEST_SKIP() << "jpegtran is not installed (Debian package libjpeg-turbo-progs)";
    // Indexed by the old orientation; element 0 is filler. The rotations 1, 3, 6 and 8 commute
    // with the turn and stay. Mirrorings do not: for orientation 2, a left-right mirror, turning
    // the stored pixels right makes it a top-bottom mirror, which is 4. Likewise 4 becomes 2, and
    // 5 and 7 change places.
    const int composed[] = {0, 1, 4, 3, 2, 7, 6, 5, 8};
    for (const bool honour : {true, false}) {
        preferences.HonourOrientation = honour;
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(testing::Message() << "orientation " << orientation << (honour ? "" : ", not honoured"));
            test::CameraExifOptions exif;
            exif.orientation = orientation;
            // 48 x 32 is 3 x 2 whole blocks, so nothing is trimmed and the pixels can be compared
            // exactly.
            const std::string before = cameraLike(48, 32, {{0xE1, test::MakeCameraExif(exif).payload}});
            TThumb& entry = addFile("o.jpg", before);
            ASSERT_EQ(rotate("o.jpg", RotateDirection::Right), &entry);
            const std::string after = readFile(photos.file("o.jpg"));
            const int expected = honour ? composed[orientation] : orientation;
            EXPECT_EQ(orientationOf(photos.file("o.jpg")), expected);
            if (honour) {
                const std::string scratch = photos.path().string();
                const std::string shownBefore = test::JpegtranUpright(scratch, before, orientation);
                // Orientation 6 is made upright by a quarter turn right, so passing 6 for the
                // already upright picture turns it right.
                writeFile(photos.file("expected.jpg"), test::JpegtranUpright(scratch, shownBefore, 6));
                writeFile(photos.file("shown.jpg"), test::JpegtranUpright(scratch, after, expected));
                EXPECT_TRUE(decoded(photos.file("shown.jpg")) == decoded(photos.file("expected.jpg")));
                EXPECT_EQ(entry.ShownOrientation, expected);
            }
            list.Remove(entry);
        }
    }
}

// Partial blocks can sit only at the right or bottom edge of a JPEG. A right turn would bring the
// bottom edge to the left, so 2010 rows shrink to 125 x 16 = 2000. A left turn would bring the
// right edge to the top, so 100 columns shrink to 6 x 16 = 96, while the bottom edge becomes the
// right one and may stay partial: 2010 survives.
TEST_F(RotationTest, SizesAfterTurnsFollowTheWholeBlocks) {
    struct Row {
        int width, height;
        RotateDirection direction;
        int turnedWidth, turnedHeight;
    };
    const Row rows[] = {
        {3008, 2000, RotateDirection::Right, 2000, 3008},  // 2000 rows are whole blocks
        {3008, 2010, RotateDirection::Right, 2000, 3008},  // the bottom 10 rows go
        {3008, 2010, RotateDirection::Left, 2010, 3008},   // 3008 columns are whole blocks
        {100, 64, RotateDirection::Left, 64, 96},          // the right 4 columns go
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.height);
        TThumb& entry = addFile("p.jpg", cameraLike(row.width, row.height));
        ASSERT_EQ(rotate("p.jpg", row.direction), &entry);
        EXPECT_EQ(entry.SourceWidth, row.turnedWidth);
        EXPECT_EQ(entry.SourceHeight, row.turnedHeight);
        EXPECT_EQ(entry.DimensionX, row.turnedWidth);
        EXPECT_EQ(entry.DimensionY, row.turnedHeight);
        EXPECT_EQ(test::DecodeJpeg(readFile(photos.file("p.jpg"))), (test::PixelSize{row.turnedWidth, row.turnedHeight}));
        // The preview is fitted to the turned size (20 x 15 at most).
        const PixelSize fitted = FitThumbSize({row.turnedWidth, row.turnedHeight}, 20, 15);
        EXPECT_EQ(entry.FittedWidth(), fitted.width);
        EXPECT_EQ(entry.FittedHeight(), fitted.height);
        EXPECT_EQ(entry.SourceImage(), nullptr);
        list.Remove(entry);
    }
}

// 64 x 48 is 4 x 3 whole blocks, so the turns only rearrange coefficients; recompression or a
// trimmed edge would show in the pixels.
TEST_F(RotationTest, FourTurnsGiveBackTheDecodedPixels) {
    addFile("p.jpg", cameraLike(64, 48));
    const Picture before = decoded(photos.file("p.jpg"));
    for (int i = 0; i < 4; ++i) rotate("p.jpg", RotateDirection::Right);
    EXPECT_TRUE(decoded(photos.file("p.jpg")) == before);
    for (int i = 0; i < 4; ++i) rotate("p.jpg", RotateDirection::Left);
    EXPECT_TRUE(decoded(photos.file("p.jpg")) == before);
}

TEST_F(RotationTest, MarkersAndTheFilesCommentAreKept) {
    test::CameraExifOptions exifOptions;
    const test::CameraExif exif = test::MakeCameraExif(exifOptions);
    // The profile's length is given because the text holds a zero byte, which would otherwise end
    // it: 11 + 3 + 7 = 21 bytes.
    const std::vector<test::Segment> segments = {
        {0xE1, exif.payload}, {0xE2, std::string("ICC_PROFILE\0\1\1profile", 21)}, {0xFE, "stored comment"}};
    TThumb& entry = addFile("p.jpg", cameraLike(64, 48, segments));
    const auto markersOf = [](const std::string& jpeg) {
        std::vector<test::Segment> kept;
        for (const test::SegmentAt& at : test::listSegments(jpeg))
            if (at.marker == 0xFE || (at.marker >= 0xE0 && at.marker <= 0xEF)) kept.push_back({at.marker, at.payload});
        return kept;
    };
    const auto before = markersOf(readFile(photos.file("p.jpg")));
    const double shotDate = entry.ShotDate();
    // A comment edited but not stored gives way to the file's.
    entry.SetComment("edited, not stored");

    rotate("p.jpg", RotateDirection::Left);
    EXPECT_EQ(markersOf(readFile(photos.file("p.jpg"))), before);
    EXPECT_EQ(entry.Comment(), "stored comment");
    EXPECT_EQ(entry.ShotDate(), shotDate);
    EXPECT_EQ(entry.SourceWidth, 48);
    EXPECT_EQ(entry.SourceHeight, 64);
}

TEST_F(RotationTest, ThePreviewComesFromTheTurnedImageInFullDecoding) {
    // No limits and the plain stretch: the preview is the decoded picture itself.
    list.SetMaxWidth(0);
    list.SetMaxHeight(0);
    preferences.ThumbsQuality = 0;
    TThumb& entry = addFile("p.jpg", cameraLike(64, 48));
    rotate("p.jpg", RotateDirection::Right);

    const Picture full = decoded(photos.file("p.jpg"));
    TJPEGImage fast;
    fast.SetFastDecode(true);
    fast.LoadJpegFile(photos.file("p.jpg"));
    ASSERT_FALSE(fast.Pixels() == full);  // the test tells the two decodings apart
    EXPECT_TRUE(entry.ExactPreview() == full);
}

TEST_F(RotationTest, ActiveStateFollowsTheNameOrStaysSwitchedOff) {
    // The reload after a turn sets x-beach.jpg back to inactive, as its name demands, although
    // SetActive(true) had overridden that. It must not switch house.jpg on again, and tree.jpg
    // shows that an ordinary entry stays active.
    TThumb& marked = addFile("x-beach.jpg", cameraLike(32, 32));
    TThumb& switchedOff = addFile("house.jpg", cameraLike(32, 32));
    TThumb& active = addFile("tree.jpg", cameraLike(32, 32));
    marked.SetActive(true);
    switchedOff.SetActive(false);
    for (const char* name : {"x-beach.jpg", "house.jpg", "tree.jpg"}) rotate(name, RotateDirection::Right);
    EXPECT_FALSE(marked.Active());
    EXPECT_FALSE(switchedOff.Active());
    EXPECT_TRUE(active.Active());
}

TEST_F(RotationTest, ALinkToThePhotoStaysALink) {
    writeFile(photos.file("real.jpg"), cameraLike(64, 48));
    std::filesystem::create_directory(photos.path() / "elsewhere");
    // Only the link remains in the photo directory. The size is read from the target itself,
    // because a new file put in the link's place would have the right size too.
    std::filesystem::rename(photos.file("real.jpg"), photos.path() / "elsewhere" / "real.jpg");
    std::filesystem::create_symlink(photos.path() / "elsewhere" / "real.jpg", photos.file("link.jpg"));
    list.AddFile("link.jpg");
    rotate("link.jpg", RotateDirection::Right);
    EXPECT_TRUE(std::filesystem::is_symlink(photos.file("link.jpg")));
    EXPECT_EQ(test::DecodeJpeg(readFile((photos.path() / "elsewhere" / "real.jpg").string())),
              (test::PixelSize{48, 64}));
}

TEST_F(RotationTest, NothingForAnEmptyOrUnknownName) {
    addFile("p.jpg", cameraLike(64, 48));
    const std::string bytes = readFile(photos.file("p.jpg"));
    EXPECT_EQ(rotate("", RotateDirection::Right), nullptr);
    EXPECT_EQ(rotate("P.jpg", RotateDirection::Right), nullptr);
    EXPECT_EQ(readFile(photos.file("p.jpg")), bytes);
}

TEST_F(RotationTest, AFileTheCodecRejectsStaysAsItWasAndTheEntryIsNotReloaded) {
    TThumb& entry = addFile("p.jpg", cameraLike(64, 48));
    // The bytes begin with the start-of-image marker but hold no segment. They replace the file
    // only after the entry was loaded, so the old width and the edited comment show that no reload
    // took place.
    const std::string damaged = "\xFF\xD8 no image follows";
    writeFile(photos.file("p.jpg"), damaged);
    entry.SetComment("kept");
    EXPECT_THROW(rotate("p.jpg", RotateDirection::Right), EJPEG);
    EXPECT_EQ(readFile(photos.file("p.jpg")), damaged);
    EXPECT_EQ(entry.Comment(), "kept");
    EXPECT_EQ(entry.SourceWidth, 64);
    EXPECT_EQ(entry.SourceImage(), nullptr);
}

// The file cut off halfway through its entropy-coded data.
std::string cutMidScan(const std::string& jpeg) {
    // Zero can mean "not found yet", since a JPEG starts with its start-of-image marker and no
    // scan lies there. With the first scan at 600 of 1000 bytes, 600 + 400 / 2 = 800 bytes are
    // kept.
    std::size_t scan = 0;
    for (const test::SegmentAt& at : test::listSegments(jpeg))
        if (at.marker == 0xDA && scan == 0) scan = at.offset;
    return jpeg.substr(0, scan + (jpeg.size() - scan) / 2);
}

TEST_F(RotationTest, ACutOffFileIsRefusedAndStaysAsItWas) {
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        test::JpegOptions options;
        options.sampling = {{2, 2}, {1, 1}, {1, 1}};
        options.progressive = progressive;
        const std::string cut = cutMidScan(test::encodeJpeg(test::photoLike(64, 48), options));
        TThumb& entry = addFile("p.jpg", cameraLike(64, 48));
        writeFile(photos.file("p.jpg"), cut);
        // JWRN_JPEG_EOF is only a warning in libjpeg, which carries on with missing data. Here it
        // has to stop the turn, or an incomplete picture would replace the photo. Catching by hand
        // gives access to the code and the text built from it.
        try {
            rotate("p.jpg", RotateDirection::Left);
            ADD_FAILURE() << "the cut-off file was turned";
        } catch (const EJPEG& error) {
            EXPECT_EQ(error.MessageCode, JWRN_JPEG_EOF);
            EXPECT_EQ(TurnFailureText("p.jpg", error),
                      "Could not turn p.jpg: JPEG error #" + std::to_string(JWRN_JPEG_EOF) +
                          " (Premature end of JPEG file)");
        }
        EXPECT_TRUE(readFile(photos.file("p.jpg")) == cut) << "the file changed";
        EXPECT_EQ(entry.SourceWidth, 64);
        EXPECT_EQ(entry.SourceImage(), nullptr);
        list.Remove(entry);
    }
}

TEST_F(RotationTest, AVanishedFileIsAnErrorAndNothingTakesItsPlace) {
    TThumb& entry = addFile("p.jpg", cameraLike(64, 48));
    std::filesystem::remove(photos.file("p.jpg"));
    EXPECT_THROW(rotate("p.jpg", RotateDirection::Left), std::system_error);
    EXPECT_TRUE(std::filesystem::is_empty(photos.path()));
    EXPECT_EQ(entry.SourceWidth, 64);
    EXPECT_EQ(entry.SourceImage(), nullptr);
}

TEST_F(RotationTest, TheProgrammeTurnsTheFileAndTheEntryIsReloadedWhateverItReturns) {
    TThumb& entry = addFile("my photo.jpg", cameraLike(64, 48));
    preferences.UseRotRProgramme = true;
    preferences.RotateRightCommand = KAVEL_TEST_PROGRAMME;
    // The requested 48 x 64 is also what the built-in turn would give, so these sizes show the
    // reload but not which way was taken. The second call tells them apart: the width stays 48,
    // where the built-in turn would make it 64.
    preferences.RotateRightParam = "$$NAME$$ /resize=(48,64) /resample";
    EXPECT_TRUE(RotatesWithProgramme(preferences, RotateDirection::Right));
    EXPECT_FALSE(RotatesWithProgramme(preferences, RotateDirection::Left));
    rotate("my photo.jpg", RotateDirection::Right);
    EXPECT_EQ(entry.SourceWidth, 48);
    EXPECT_EQ(entry.SourceHeight, 64);

    // A failing programme that changed nothing: the entry is reloaded all the same.
    preferences.RotateRightParam = "$$NAME$$";
    // The programme inherits this variable from the test's environment; it is removed right after
    // the call so that later runs do not see it.
    setenv("KAVEL_TEST_EXIT", "3", 1);
    entry.SetComment("edited");
    rotate("my photo.jpg", RotateDirection::Right);
    unsetenv("KAVEL_TEST_EXIT");
    EXPECT_EQ(entry.Comment(), "");
    EXPECT_EQ(entry.SourceWidth, 48);

    // Without a command the switch does not count.
    preferences.RotateRightCommand.clear();
    EXPECT_FALSE(RotatesWithProgramme(preferences, RotateDirection::Right));
    // The built-in turn takes over: the file is still 48 x 64, so a right turn gives 64 x 48.
    rotate("my photo.jpg", RotateDirection::Right);
    EXPECT_EQ(entry.SourceWidth, 64);
    EXPECT_EQ(entry.SourceHeight, 48);
}

}  // namespace
}  // namespace kavel
