/*
 * Checks that listed photos are rewritten upright on disk, and that a photo which needs no turn or
 * cannot be turned whole keeps its file as it was. The fixture writes a generated JPEG with a
 * chosen orientation value into the gallery directory and lists it; a test then turns it by entry,
 * by name or with the whole list, and reads the file back. Pixels are held against jpegtran's
 * result for the same bytes, metadata against the segments that went in.
 */
#include "imaging/UprightTurn.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "imaging/JPEGImage.h"
#include "support/ExifSamples.h"
#include "support/GalleryFixture.h"
#include "support/JpegFixture.h"
#include "support/Jpegtran.h"

namespace kavel {
namespace {

using test::readFile;
using test::writeFile;

// The Exif block is kept beside the finished file so that a test can work out which payload bytes
// a turn should leave.
struct Photo {
    std::string jpeg;
    test::CameraExif exif;
};

// A camera's 4:2:0 photo with its Exif block and a comment.
Photo cameraPhoto(int width, int height, int orientation) {
    test::CameraExifOptions options;
    options.orientation = orientation;
    Photo photo{{}, test::MakeCameraExif(options)};
    test::JpegOptions jpeg;
    // Luma at 2 x 2 makes the blocks that turn as a unit 16 x 16 pixels, so 64 and 48 divide
    // evenly while 61 and 43 leave a partial block.
    jpeg.sampling = {{2, 2}, {1, 1}, {1, 1}};
    jpeg.segments = {{0xE1, photo.exif.payload}, {0xFE, "stored comment"}};
    photo.jpeg = test::encodeJpeg(test::photoLike(width, height), jpeg);
    return photo;
}

Picture decoded(const std::string& jpeg, const test::TempDir& dir) {
    const std::string path = dir.file("decoded.jpg");
    writeFile(path, jpeg);
    TJPEGImage image;
    image.LoadJpegFile(path);
    return image.Pixels();
}

// Marker 0xE0 is left out, so a JFIF header does not count in the comparison; order and duplicates
// do.
std::vector<test::Segment> metadataSegments(const std::string& jpeg) {
    std::vector<test::Segment> kept;
    for (const test::SegmentAt& at : test::listSegments(jpeg))
        if (at.marker == 0xFE || (at.marker >= 0xE1 && at.marker <= 0xEF)) kept.push_back({at.marker, at.payload});
    return kept;
}

// A file replaced by a new one shows in the inode, one written in place in the modification time.
struct FileState {
    ino_t inode;
    timespec modified;
};

FileState stateOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return {status.st_ino, status.st_mtim};
}

class UprightTurnTest : public test::GalleryFixture {
protected:
    TThumb& addFile(const std::string& name, const std::string& bytes) {
        writeFile(photos.file(name), bytes);
        return list.AddFile(name);
    }
    // Kept apart from the photos directory, so the files made for comparison never lie among the
    // listed ones.
    test::TempDir scratch;
};

TEST_F(UprightTurnTest, PixelsEqualJpegtranAndOnlyTheOrientationEntryChanges) {
    if (!test::JpegtranAvailable()) GTEST_SKIP() << "jpegtran is not installed (Debian package libjpeg-turbo-progs)";
    for (int orientation = 2; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        // The bottom partial block row is cut where a transform mirrors the height.
        const Photo photo = cameraPhoto(64, 43, orientation);
        TThumb& entry = addFile("p.jpg", photo.jpeg);
        ASSERT_EQ(StoredOrientation(entry), orientation);
        ASSERT_TRUE(StoredTurned(entry));

        ASSERT_EQ(TurnEntryUpright(list, "p.jpg"), &entry);
        const std::string turned = readFile(photos.file("p.jpg"));
        // With orientation 3, 43 rows are two whole blocks and 11 rows over, so the size to expect
        // comes from jpegtran's picture and not from 64 x 43.
        const Picture expected = decoded(test::JpegtranUpright(scratch.path().string(), photo.jpeg, orientation),
                                         scratch);
        EXPECT_TRUE(decoded(turned, scratch) == expected);
        EXPECT_EQ(entry.SourceWidth, expected.width());
        EXPECT_EQ(entry.SourceHeight, expected.height());
        EXPECT_EQ(StoredOrientation(entry), 1);
        EXPECT_FALSE(StoredTurned(entry));
        EXPECT_EQ(entry.Comment(), "stored comment");
        EXPECT_EQ(entry.SourceImage(), nullptr);

        std::string exif = photo.exif.payload;
        // The two bytes become 01 00, the value 1 with its low byte first. The explicit length is
        // needed because the literal would otherwise end at its zero byte.
        exif.replace(static_cast<std::size_t>(photo.exif.orientationPos - 3), 2, std::string("\1\0", 2));
        const std::vector<test::Segment> segments = {{0xE1, exif}, {0xFE, "stored comment"}};
        EXPECT_EQ(metadataSegments(turned), segments);
        // The next round lists the same name with other bytes, so this entry has to go first.
        list.Remove(entry);
    }
}

TEST_F(UprightTurnTest, APhotoCutOnTwoEdgesIsRefusedAndStaysByteForByte) {
    // Both values mirror width and height, and 61 = 3 × 16 + 13 and 43 = 2 × 16 + 11 each leave a
    // partial block.
    for (const int orientation : {3, 7}) {
        SCOPED_TRACE(orientation);
        const Photo photo = cameraPhoto(61, 43, orientation);
        TThumb& entry = addFile("p.jpg", photo.jpeg);
        const FileState before = stateOf(photos.file("p.jpg"));
        EXPECT_THROW(TurnUpright(entry), std::runtime_error);
        EXPECT_EQ(readFile(photos.file("p.jpg")), photo.jpeg);
        EXPECT_EQ(stateOf(photos.file("p.jpg")).inode, before.inode);
        EXPECT_EQ(StoredOrientation(entry), orientation);
        EXPECT_EQ(entry.SourceImage(), nullptr);
        list.Remove(entry);
    }
}

TEST_F(UprightTurnTest, AnUprightPhotoOrOneWithoutTheEntryIsNotRewritten) {
    for (const int orientation : {0, 1}) {
        SCOPED_TRACE(orientation);
        TThumb& entry = addFile("p.jpg", cameraPhoto(61, 43, orientation).jpeg);
        const FileState before = stateOf(photos.file("p.jpg"));
        EXPECT_FALSE(StoredTurned(entry));
        EXPECT_EQ(TurnEntryUpright(list, "p.jpg"), nullptr);
        // The size is one that orientation 3 would have refused, yet no failure is listed because
        // no turn is needed.
        EXPECT_TRUE(TurnAllUpright(list).empty());
        const FileState after = stateOf(photos.file("p.jpg"));
        EXPECT_EQ(after.inode, before.inode);
        EXPECT_EQ(after.modified.tv_sec, before.modified.tv_sec);
        EXPECT_EQ(after.modified.tv_nsec, before.modified.tv_nsec);
        list.Remove(entry);
    }
}

TEST_F(UprightTurnTest, TurnAllTurnsTheActivePhotosAndNamesTheRefusedOnes) {
    // These references are read after more files are added and turned, so the list must not move
    // its entries.
    TThumb& portrait = addFile("portrait.jpg", cameraPhoto(64, 48, 6).jpeg);
    TThumb& refused = addFile("refused.jpg", cameraPhoto(61, 43, 3).jpeg);
    TThumb& landscape = addFile("landscape.jpg", cameraPhoto(64, 48, 8).jpeg);
    const std::string switchedOff = cameraPhoto(64, 48, 6).jpeg;
    TThumb& off = addFile("off.jpg", switchedOff);
    off.SetActive(false);

    const std::vector<std::string> failures = TurnAllUpright(list);
    // Stops the test here if the list is empty, since the next line reads its first element.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("refused.jpg"), std::string::npos);
    EXPECT_EQ(StoredOrientation(portrait), 1);
    EXPECT_EQ(portrait.SourceWidth, 48);
    EXPECT_EQ(StoredOrientation(landscape), 1);
    EXPECT_EQ(landscape.SourceHeight, 64);
    EXPECT_EQ(StoredOrientation(refused), 3);
    EXPECT_EQ(readFile(photos.file("off.jpg")), switchedOff);
}

}  // namespace
}  // namespace kavel
