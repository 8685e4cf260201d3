/*
 * Saves TimgData containers into JPEG files, by ResaveSource for the file read earlier or by
 * SaveWithImage for a given stream, and compares the bytes written. The output has one order:
 * start marker, Exif segment or APP0, IPTC, comment, then the image's remaining segments as they
 * stood. Metadata has to be read or set before a save, which takes the leading segments from the
 * container. The later tests make saves fail and check that no file is changed or left behind.
 */
#include "metadata/TimgData.h"

#include <csignal>
#include <filesystem>
#include <sstream>
#include <system_error>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "imaging/EJPEG.h"
#include "support/ExifSamples.h"
#include "support/JpegBuilder.h"
#include "support/TempDir.h"
#include "support/TiffBuilder.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;
using test::JpegBuilder;
using test::SegmentsOf;
using test::TempDir;

// The APP0 written when the container has neither an Exif segment to write nor an APP0 of its own.
// Its length field, 0x0010, counts 16 of the 18 bytes, leaving out the two marker bytes.
const std::string kDefaultApp0("\xFF\xE0\x00\x10JFIF\x00\x01\x02\x01\x01\x2C\x01\x2C\x00\x00", 18);
const std::string kXmp = std::string("http://ns.adobe.com/xap/1.0/\0", 29) + "<x:xmpmeta/>";
const std::string kIcc = std::string("ICC_PROFILE\0\1\1", 14) + "profile";

std::string segment(int marker, const std::string& payload) {
    return JpegBuilder().Segment(static_cast<std::uint8_t>(marker), payload).Build().substr(2);
}

// Counts direct entries, which shows whether a save left a temporary file beside its target.
std::size_t entriesIn(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(TimgDataWrite, ResaveWithNewCommentReplacesTheLeadingSegments) {
    TempDir dir;
    const std::string path = dir.file("photo.jpg");
    const test::CameraExif exif = test::MakeCameraExif();
    const std::string original = test::CameraJpeg(exif, "old comment");
    test::writeFile(path, original);

    TimgData data;
    data.ReadMetadata(path);
    data.SetCommentText("new comment");
    data.ResaveSource(path, LinkAtTarget::Follow);

    const std::string written = test::readFile(path);
    // The original starts with three segments, JFIF, Exif and comment, and two come back: the Exif
    // segment takes the lead, so no APP0 is written. BodyAfter(original, 3) is the rest, copied
    // unchanged.
    EXPECT_EQ(written, "\xFF\xD8" + segment(0xE1, exif.payload) + segment(0xFE, "new comment") +
                           test::BodyAfter(original, 3));
    EXPECT_EQ(test::DecodeJpeg(written), (test::PixelSize{32, 24}));
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(TimgDataWrite, FreshImageWithOnlyACommentGetsTheDefaultApp0) {
    TempDir dir;
    const std::string image = test::EncodeJpeg(20, 10);
    TimgData data;
    data.SetCommentText("note");
    data.SaveWithImage({image, 20, 10}, dir.file("thumb.jpg"), true, LinkAtTarget::Replace);
    EXPECT_EQ(test::readFile(dir.file("thumb.jpg")),
              "\xFF\xD8" + kDefaultApp0 + segment(0xFE, "note") + test::BodyAfter(image, 1));
}

TEST(TimgDataWrite, EmptyCommentIsAnEmptyCommentSegment) {
    TempDir dir;
    const std::string path = dir.file("photo.jpg");
    test::writeFile(path, JpegBuilder().Segment(0xE0, test::JfifPayload()).Body(test::EncodeJpeg(8, 8)).Build());
    TimgData data;
    data.ReadMetadata(path);
    // An empty text sets a comment rather than removing it.
    data.SetCommentText("");
    data.ResaveSource(path, LinkAtTarget::Follow);
    const auto segments = SegmentsOf(test::readFile(path));
    ASSERT_GE(segments.size(), 2u);
    EXPECT_EQ(segments[0].payload(), test::JfifPayload());
    // Length 2 covers just the length field itself, so the payload is empty.
    EXPECT_EQ(segments[1].bytes, std::string("\xFF\xFE\x00\x02", 4));
}

TEST(TimgDataWrite, ReplacesMetadataSegmentsInAnyOrderAndKeepsTheOthers) {
    const test::CameraExif exif = test::MakeCameraExif();
    const std::string image = test::EncodeJpeg(16, 16);
    const std::string iptc = "Photoshop 3.0 after twenty";
    JpegBuilder exifAfterFive;
    exifAfterFive.Segment(0xE0, test::JfifPayload()).Segment(0xFE, "old");
    // APP0, comment and three ICC segments fill the first five places; the Exif segment appended
    // in the table is the sixth and is not picked up by the read.
    for (int i = 0; i < 3; ++i) exifAfterFive.Segment(0xE2, kIcc);
    JpegBuilder iptcAfterTwenty;
    // Two segments here and 18 ICC ones make 20, so the IPTC segment added in the table comes
    // twenty-first.
    iptcAfterTwenty.Segment(0xE1, exif.payload).Segment(0xFE, "old");
    std::string eighteenIcc;
    for (int i = 0; i < 18; ++i) {
        iptcAfterTwenty.Segment(0xE2, kIcc);
        eighteenIcc += segment(0xE2, kIcc);
    }
    // The expected heads show what leads: the Exif block if one was read, else the file's own
    // APP0, else the default. IPTC comes next, then the comment, and last the segments that are
    // not in the container, in their old order. XMP that stood before the comment therefore ends
    // up behind it.
    struct Case {
        const char* name;
        std::string file;
        std::string expectedHead;  // after SOI, up to the image's tables
    } cases[] = {
        // Segments the read did not reach are no part of the container and
        // stay where they stood.
        {"ExifAfterFiveSegmentsStays", exifAfterFive.Segment(0xE1, exif.payload).Body(image).Build(),
         segment(0xE0, test::JfifPayload()) + segment(0xFE, "new") + segment(0xE2, kIcc) + segment(0xE2, kIcc) +
             segment(0xE2, kIcc) + segment(0xE1, exif.payload)},
        {"IptcAfterTwentySegmentsStays", iptcAfterTwenty.Segment(0xED, iptc).Body(image).Build(),
         segment(0xE1, exif.payload) + segment(0xFE, "new") + eighteenIcc + segment(0xED, iptc)},
        {"XmpBeforeComment",
         JpegBuilder().Segment(0xE1, kXmp).Segment(0xFE, "old").Segment(0xE2, kIcc).Body(image).Build(),
         kDefaultApp0 + segment(0xFE, "new") + segment(0xE1, kXmp) + segment(0xE2, kIcc)},
        {"XmpBeforeExif",
         JpegBuilder().Segment(0xE1, kXmp).Segment(0xE1, exif.payload).Segment(0xFE, "old").Body(image).Build(),
         segment(0xE1, exif.payload) + segment(0xFE, "new") + segment(0xE1, kXmp)},
        {"CommentBeforeApp0",
         JpegBuilder().Segment(0xFE, "old").Segment(0xE0, test::JfifPayload()).Body(image).Build(),
         segment(0xE0, test::JfifPayload()) + segment(0xFE, "new")},
        {"SecondIptcSegmentStays",
         JpegBuilder().Segment(0xED, "Photoshop 3.0 one").Segment(0xED, "Photoshop 3.0 two").Body(image).Build(),
         kDefaultApp0 + segment(0xED, "Photoshop 3.0 one") + segment(0xFE, "new") +
             segment(0xED, "Photoshop 3.0 two")},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.file("photo.jpg");
        test::writeFile(path, c.file);
        TimgData data;
        data.ReadMetadata(path);
        data.SetCommentText("new");
        data.ResaveSource(path, LinkAtTarget::Follow);

        const std::string written = test::readFile(path);
        EXPECT_EQ(written, "\xFF\xD8" + c.expectedHead + test::BodyAfter(image, 1)) << c.name;
        // A second object reads the result, so the comment has to come from the file and not from
        // memory.
        TimgData again;
        again.ReadMetadata(path);
        EXPECT_EQ(again.GetCommentText(), "new") << c.name;
    }
}

TEST(TimgDataWrite, ContainerReadFromNoFileLeavesOutTheStreamsOwnMetadata) {
    // As when the original's metadata is not to be copied: its Exif segments
    // go, whatever their number, with its comments and first APP13.
    const test::CameraExif exif = test::MakeCameraExif();
    const std::string image = test::EncodeJpeg(16, 16);
    const std::string stream = JpegBuilder()
                                   .Segment(0xE0, test::JfifPayload())
                                   .Segment(0xE1, exif.payload)
                                   .Segment(0xE1, kXmp)
                                   .Segment(0xE1, exif.payload)
                                   .Segment(0xED, "Photoshop 3.0 one")
                                   .Segment(0xFE, "old")
                                   .Segment(0xED, "Photoshop 3.0 two")
                                   .Segment(0xFE, "older")
                                   .Body(image)
                                   .Build();
    TempDir dir;
    TimgData data;
    // No ReadMetadata call comes first, so the comment is the container's one block and the lead
    // falls to the default APP0.
    data.SetCommentText("new");
    data.SaveWithImage({stream, 16, 16}, dir.file("copy.jpg"), false, LinkAtTarget::Replace);
    // Of the eight segments put before the image two remain. The XMP is an APP1 too, but stays
    // because it lacks the Exif signature.
    EXPECT_EQ(test::readFile(dir.file("copy.jpg")), "\xFF\xD8" + kDefaultApp0 + segment(0xFE, "new") +
                                                        segment(0xE1, kXmp) + segment(0xED, "Photoshop 3.0 two") +
                                                        test::BodyAfter(image, 1));
}

TEST(TimgDataWrite, DamagedImageStreamIsCopiedFromWhereItStopsMakingSense) {
    TempDir dir;
    // A length that runs past the end: nothing after SOI is taken for a segment.
    const std::string stream = std::string("\xFF\xD8\xFF\xFE\x40\x00tail", 10);
    TimgData data;
    data.SaveWithImage({stream, 1, 1}, dir.file("out.jpg"), false, LinkAtTarget::Replace);
    // The length 0x4000 claims 16384 bytes where 6 follow the marker. The FF FE is therefore not
    // dropped as a comment but copied with the tail, right behind the default APP0.
    EXPECT_EQ(test::readFile(dir.file("out.jpg")), "\xFF\xD8" + kDefaultApp0 + stream.substr(2));
}

TEST(TimgDataWrite, AdjustsTheExifSizeToTheImageWritten) {
    TempDir dir;
    const std::string path = dir.file("photo.jpg");
    test::CameraExifOptions options;
    // Big-endian puts the high byte first, so 160 is stored as 00 A0 and 107 as 00 6B.
    options.bigEndian = true;
    const test::CameraExif exif = test::MakeCameraExif(options);
    test::writeFile(path, test::CameraJpeg(exif, "c"));
    TimgData data;
    data.ReadMetadata(path);
    data.SaveWithImage({test::EncodeJpeg(160, 107), 160, 107}, dir.file("thumb.jpg"), true, LinkAtTarget::Replace);

    const auto segments = SegmentsOf(test::readFile(dir.file("thumb.jpg")));
    ASSERT_EQ(segments[0].marker, 0xE1);
    const std::string& bytes = segments[0].bytes;  // marker first, then the segment as positions count it
    // Positions count from 1 at the length field and the marker takes two bytes, so position p is
    // at index p + 1: position 1 is index 2.
    EXPECT_EQ(bytes.substr(static_cast<std::size_t>(exif.widthPos + 1), 2), std::string("\0\xA0", 2));
    EXPECT_EQ(bytes.substr(static_cast<std::size_t>(exif.heightPos + 1), 2), std::string("\0\x6B", 2));
}

TEST(TimgDataWrite, BlockOfABareTiffFileIsNotWrittenAsASegment) {
    TempDir dir;
    test::TiffBuilder tiff(false);
    tiff.Ascii(0, 0x0132, "2006:07:08 09:10:11");
    test::writeFile(dir.file("scan.tif"), tiff.Build());
    TimgData data;
    ASSERT_TRUE(data.ReadMetadata(dir.file("scan.tif")));
    std::ostringstream out;
    // The count covers the 18 bytes of the APP0 and leaves out the start marker, though that is
    // written too: the stream holds 20 bytes.
    EXPECT_EQ(data.WriteHeaderSegments(out), kDefaultApp0.size());
    EXPECT_EQ(out.str(), "\xFF\xD8" + kDefaultApp0);
}

TEST(TimgDataWrite, OverlongCommentIsCutAtACharacterBoundary) {
    std::string text;
    while (text.size() < 70000) text += "\xC3\xA9";  // é
    TimgData data;
    data.SetCommentText(text);
    const std::string stored = data.GetCommentText();
    // The length field reaches 65535 and counts its own two bytes, so 65533 are left for text.
    // That is odd and would split a two-byte character, so the cut falls at 65532, and the length
    // becomes 65532 + 2 = 65534.
    EXPECT_EQ(stored.size(), 65532u);
    EXPECT_EQ(stored, text.substr(0, 65532));
    EXPECT_EQ(data.CommentBlock->Length, 65534);
}

TEST(TimgDataWrite, NonJpegSourceOrStreamIsRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    const std::string path = dir.file("photo.jpg");
    test::writeFile(path, "not a jpeg at all");
    TimgData data;
    data.ReadMetadata(path);
    // The first call refuses the file on disk, the second the stream it is given. Both aim at the
    // existing file, so opening it for writing too early would show as lost content.
    EXPECT_THROW(data.ResaveSource(path, LinkAtTarget::Follow), EJPEG);
    EXPECT_THROW(data.SaveWithImage({"not a jpeg at all", 1, 1}, path, false, LinkAtTarget::Replace), std::runtime_error);
    EXPECT_EQ(test::readFile(path), "not a jpeg at all");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(TimgDataWrite, VanishedSourceOrMissingDirectoryLeavesEverythingAsItWas) {
    TempDir dir;
    const std::string path = dir.file("photo.jpg");
    test::writeFile(path, test::CameraJpeg(test::MakeCameraExif(), "c"));
    TimgData data;
    data.ReadMetadata(path);

    EXPECT_THROW(data.ResaveSource(dir.file("missing/photo.jpg"), LinkAtTarget::Follow), std::system_error);
    // With the source gone there are no segments to copy, and the failed save must not leave an
    // empty copy.jpg.
    fs::remove(path);
    EXPECT_THROW(data.ResaveSource(dir.file("copy.jpg"), LinkAtTarget::Follow), std::system_error);
    EXPECT_EQ(entriesIn(dir.path()), 0u);

    TimgData empty;
    EXPECT_THROW(empty.ResaveSource(dir.file("copy.jpg"), LinkAtTarget::Follow), std::system_error);
}

// Writes fail with EFBIG past this size, the way a full disk makes them fail.
class FileSizeLimit {
public:
    // The signal is ignored before the limit falls: by default SIGXFSZ ends the process, and the
    // write would not get to return an error.
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        // Lowers the soft limit alone, since an unprivileged process could not raise a lowered
        // hard limit again.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Lifts the limit before the old signal handling returns, so there is no moment when a long
    // write could end the process.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int);
};

TEST(TimgDataWrite, FailedWriteLeavesTheOriginalByteForByte) {
    TempDir dir;
    const std::string path = dir.file("photo.jpg");
    const std::string original = test::CameraJpeg(test::MakeCameraExif(), "old", 64, 64);
    test::writeFile(path, original);
    TimgData data;
    data.ReadMetadata(path);
    // The 4000-byte comment makes the new file longer than the original, so a limit of half the
    // original's size must stop the write partway.
    data.SetCommentText(std::string(4000, 'x'));
    {
        // The limit holds for the whole process, so this block ends before the checks below run.
        FileSizeLimit limit(original.size() / 2);
        EXPECT_THROW(data.ResaveSource(path, LinkAtTarget::Follow), std::system_error);
    }
    EXPECT_EQ(test::readFile(path), original);
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

}  // namespace
}  // namespace kavel
