#include "metadata/MetadataWrites.h"

#include <sstream>

#include <gtest/gtest.h>

#include "imaging/JPEGImage.h"

#include "metadata/TimgData.h"
#include "support/ExifFile.h"
#include "support/ExifSamples.h"
#include "support/JpegBuilder.h"
#include "support/TempDir.h"

namespace kavel {
namespace {

using test::JpegBuilder;
using test::SegmentsOf;

const std::string kDefaultApp0Payload("JFIF\x00\x01\x02\x01\x01\x2C\x01\x2C\x00\x00", 14);

// A freshly drawn picture as the writers hand it over, encoded on demand.
TJPEGImage drawnImage(int width, int height) {
    Picture picture(width, height);
    picture.fill(0x336699);
    TJPEGImage image;
    image.TakePicture(picture);
    return image;
}

std::string streamOf(TJPEGImage& image) {
    std::ostringstream out;
    image.SaveJpegStream(out);
    return out.str();
}

class MetadataWrites : public testing::Test {
protected:
    void SetUp() override {
        exif_ = test::MakeCameraExif();
        original_ = test::CameraJpeg(exif_, "old comment", 48, 32);
        test::writeFile(originalPath(), original_);
    }
    std::string originalPath() const { return dir_.file("photo.jpg"); }
    std::string target() const { return dir_.file("out.jpg"); }

    test::TempDir dir_;
    test::CameraExif exif_;
    std::string original_;
};

TEST_F(MetadataWrites, ThumbnailCarriesTheOriginalsExifWithItsOwnSize) {
    TJPEGImage thumbnail = drawnImage(160, 107);
    SaveThumbnailWithMetadata(originalPath(), true, "Beach", "1.2.3", thumbnail, target());

    const std::string written = test::readFile(target());
    const auto segments = SegmentsOf(written);
    ASSERT_GE(segments.size(), 2u);
    EXPECT_EQ(segments[0].marker, 0xE1);
    TimgData read;
    read.ReadMetadata(target());
    EXPECT_EQ(read.ExifData->PixelWidth, 160);
    EXPECT_EQ(read.ExifData->PixelHeight, 107);
    EXPECT_EQ(read.GetCommentText(), "Beach\r\ncreated with Kavel 1.2.3");
    EXPECT_EQ(test::DecodeJpeg(written), (test::PixelSize{160, 107}));
}

TEST_F(MetadataWrites, ThumbnailWithoutCopyHasTheDefaultApp0AndOnlyTheProgramComment) {
    TJPEGImage thumbnail = drawnImage(16, 16);
    SaveThumbnailWithMetadata(originalPath(), false, "", "1.2.3", thumbnail, target());

    const auto segments = SegmentsOf(test::readFile(target()));
    ASSERT_GE(segments.size(), 3u);
    EXPECT_EQ(segments[0].payload(), kDefaultApp0Payload);
    EXPECT_EQ(segments[1].payload(), "created with Kavel 1.2.3");
    EXPECT_EQ(segments[2].marker, 0xDB);  // the image's own tables follow
    // Exactly the encoder's own APP0 is left out.
    EXPECT_EQ(test::readFile(target()).substr(2 + 18 + segments[1].bytes.size()), test::BodyAfter(streamOf(thumbnail), 1));
}

TEST_F(MetadataWrites, UnchangedOriginalIsCopiedWithItsImageDataUntouched) {
    for (const bool copyExif : {true, false}) {
        TJPEGImage source;
        source.LoadJpegFile(originalPath());
        SaveOriginalWithMetadata(originalPath(), copyExif, "", source, target());
        const std::string written = test::readFile(target());
        const auto segments = SegmentsOf(written);
        EXPECT_EQ(segments[0].marker, copyExif ? 0xE1 : 0xE0);
        EXPECT_EQ(segments[1].bytes, std::string("\xFF\xFE\x00\x02", 4));
        EXPECT_EQ(written.substr(2 + segments[0].bytes.size() + 4), test::BodyAfter(original_, 3));
    }
}

TEST_F(MetadataWrites, CommentAfterAnExternalProgramKeepsWhatTheProgramLeft) {
    const std::string made = JpegBuilder()
                                 .Segment(0xE0, test::JfifPayload())
                                 .Segment(0xE2, "ICC_PROFILE")
                                 .Segment(0xFE, "program")
                                 .Body(test::EncodeJpeg(8, 8))
                                 .Build();
    test::writeFile(target(), made);
    StoreCommentAfterExternalProgram(target(), "");
    EXPECT_EQ(test::readFile(target()), made);

    StoreCommentAfterExternalProgram(target(), "mine");
    const auto segments = SegmentsOf(test::readFile(target()));
    EXPECT_EQ(segments[0].payload(), test::JfifPayload());
    EXPECT_EQ(segments[1].payload(), "mine");
    EXPECT_EQ(segments[2].payload(), "ICC_PROFILE");
}

TEST_F(MetadataWrites, StoredCommentSurvivesALaterDateCorrection) {
    TimgData entry;
    entry.ReadMetadata(originalPath());
    const std::string exifSegment = entry.ExifBlock->Bytes;

    StoreCommentInFile(entry, originalPath(), "two\r\nlines");
    TimgData afterStore;
    afterStore.ReadMetadata(originalPath());
    EXPECT_EQ(afterStore.GetCommentText(), "two\r\nlines");
    EXPECT_EQ(afterStore.ExifBlock->Bytes, exifSegment);
    EXPECT_EQ(afterStore.JfifBlock, nullptr);  // APP0 goes when an Exif segment is written

    RewriteShotDate(entry, entry.ExifData->ShotDateTime() + 1.0 / 24, originalPath());
    TimgData afterShift;
    afterShift.ReadMetadata(originalPath());
    EXPECT_EQ(afterShift.GetCommentText(), "two\r\nlines");
    EXPECT_DOUBLE_EQ(afterShift.ExifData->ShotDateTime(), test::DateValue(2005, 1, 2, 4, 4, 5));
    EXPECT_EQ(afterShift.ExifBlock->Length, static_cast<int>(exifSegment.size()));
    EXPECT_EQ(test::DecodeJpeg(test::readFile(originalPath())), (test::PixelSize{48, 32}));
}

TEST_F(MetadataWrites, DateCorrectionOfAFileWithoutExifRewritesItUnchanged) {
    const std::string plain = JpegBuilder().Segment(0xFE, "no exif").Body(test::EncodeJpeg(8, 8)).Build();
    test::writeFile(originalPath(), plain);
    TimgData entry;
    entry.ReadMetadata(originalPath());
    RewriteShotDate(entry, test::DateValue(2010, 1, 1, 0, 0, 0), originalPath());
    const std::string written = test::readFile(originalPath());
    const auto segments = SegmentsOf(written);
    EXPECT_EQ(segments[0].payload(), kDefaultApp0Payload);
    EXPECT_EQ(segments[1].payload(), "no exif");
    EXPECT_EQ(written.substr(2 + 18 + segments[1].bytes.size()), test::BodyAfter(plain, 1));
}

}  // namespace
}  // namespace kavel
