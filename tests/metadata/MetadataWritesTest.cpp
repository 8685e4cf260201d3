/*
 * Writes photos with their metadata and reads the results back: thumbnails, copies, stored
 * comments and corrected shot dates. The base fixture puts a camera JPEG into a temporary
 * directory for each test, and the fixtures derived from it replace that photo with layouts whose
 * colour profile, Exif or IPTC segments may stand late in the file. The checks go by segment
 * order, exact bytes and decoded size. For an edit in place, the TimgData entry and the
 * InPlacePhoto are both read first and then handed to the write.
 */
#include "metadata/MetadataWrites.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/InPlacePhoto.h"
#include "imaging/JPEGImage.h"

#include "metadata/TimgData.h"
#include "support/ExifFile.h"
#include "support/ExifSamples.h"
#include "support/JpegBuilder.h"
#include "support/JpegFixture.h"
#include "support/TempDir.h"

namespace kavel {
namespace {

using test::JpegBuilder;
using test::SegmentsOf;

// The length is given because the payload holds zero bytes, at which a plain C string would end.
const std::string kDefaultApp0Payload("JFIF\x00\x01\x02\x01\x01\x2C\x01\x2C\x00\x00", 14);

// A freshly drawn picture as the writers hand it over, encoded on demand.
TJPEGImage drawnImage(int width, int height) {
    Picture picture(width, height);
    picture.fill(0x336699);
    TJPEGImage image;
    image.TakePicture(picture);
    return image;
}

// Gives the encoder's own stream, which the tests compare with the written file byte by byte.
std::string streamOf(TJPEGImage& image) {
    std::ostringstream out;
    image.SaveJpegStream(out);
    return out.str();
}

// Each test gets a new directory with a photo of 48 x 32 pixels that has an Exif block and the
// comment "old comment". Writes that make a second file send it to target().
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
    // The Exif segment comes first, without an APP0 in front of it.
    EXPECT_EQ(segments[0].marker, 0xE1);
    TimgData read;
    read.ReadMetadata(target());
    // The Exif block is a copy of the photo's, but its pixel size must be that of the thumbnail
    // and not the 48 x 32 of the photo.
    EXPECT_EQ(read.ExifData->PixelWidth, 160);
    EXPECT_EQ(read.ExifData->PixelHeight, 107);
    // The program's line follows the given comment after a line break. The photo's own comment is
    // not carried over.
    EXPECT_EQ(read.GetCommentText(), "Beach\r\ncreated with Kavel 1.2.3");
    EXPECT_EQ(test::DecodeJpeg(written), (test::PixelSize{160, 107}));
}

TEST_F(MetadataWrites, ThumbnailWithoutCopyHasTheDefaultApp0AndOnlyTheProgramComment) {
    TJPEGImage thumbnail = drawnImage(16, 16);
    SaveThumbnailWithMetadata(originalPath(), false, "", "1.2.3", thumbnail, target());

    const auto segments = SegmentsOf(test::readFile(target()));
    ASSERT_GE(segments.size(), 3u);
    EXPECT_EQ(segments[0].payload(), kDefaultApp0Payload);
    // With an empty comment the program's line stands alone, without a line break before it.
    EXPECT_EQ(segments[1].payload(), "created with Kavel 1.2.3");
    EXPECT_EQ(segments[2].marker, 0xDB);  // the image's own tables follow
    // Exactly the encoder's own APP0 is left out.
    EXPECT_EQ(test::readFile(target()).substr(2 + 18 + segments[1].bytes.size()), test::BodyAfter(streamOf(thumbnail), 1));
}

TEST_F(MetadataWrites, UnchangedOriginalIsCopiedWithItsImageDataUntouched) {
    for (const bool copyExif : {true, false}) {
        TJPEGImage source;
        source.LoadJpegFile(originalPath());
        SaveOriginalWithMetadata(originalPath(), copyExif, "", source, target(), LinkAtTarget::Replace);
        const std::string written = test::readFile(target());
        const auto segments = SegmentsOf(written);
        EXPECT_EQ(segments[0].marker, copyExif ? 0xE1 : 0xE0);
        // An empty comment is still written as a segment. Its length field says 2 because it
        // counts its own two bytes.
        EXPECT_EQ(segments[1].bytes, std::string("\xFF\xFE\x00\x02", 4));
        // Skips the start marker, the first segment and the 4-byte comment, and on the other side
        // the photo's three leading segments. Equal bytes show that the picture was not encoded
        // again.
        EXPECT_EQ(written.substr(2 + segments[0].bytes.size() + 4), test::BodyAfter(original_, 3));
    }
}

TEST_F(MetadataWrites, CommentAfterAnExternalProgramKeepsWhatTheProgramLeft) {
    // Stands for the output of an external program, with an APP0, a profile segment and a comment
    // of its own.
    const std::string made = JpegBuilder()
                                 .Segment(0xE0, test::JfifPayload())
                                 .Segment(0xE2, "ICC_PROFILE")
                                 .Segment(0xFE, "program")
                                 .Body(test::EncodeJpeg(8, 8))
                                 .Build();
    test::writeFile(target(), made);
    // An empty comment means that the file is not touched at all, not that its comment is cleared.
    StoreCommentAfterExternalProgram(target(), "");
    EXPECT_EQ(test::readFile(target()), made);

    StoreCommentAfterExternalProgram(target(), "mine");
    const auto segments = SegmentsOf(test::readFile(target()));
    EXPECT_EQ(segments[0].payload(), test::JfifPayload());
    // The new comment goes right behind the first segment, ahead of the profile segment that was
    // second before.
    EXPECT_EQ(segments[1].payload(), "mine");
    EXPECT_EQ(segments[2].payload(), "ICC_PROFILE");
}

TEST_F(MetadataWrites, StoredCommentSurvivesALaterDateCorrection) {
    TimgData entry;
    entry.ReadMetadata(originalPath());
    // Copied before the first write, as the reference for the bytes that must not change.
    const std::string exifSegment = entry.ExifBlock->Bytes;
    InPlacePhoto photo = InPlacePhoto::Read(originalPath());

    // The same entry and photo serve both writes with no fresh read in between. What this write
    // stores must therefore reach them, or the date correction would start from the old state and
    // bring the old comment back.
    StoreCommentInFile(entry, originalPath(), photo, "two\r\nlines");
    TimgData afterStore;
    afterStore.ReadMetadata(originalPath());
    EXPECT_EQ(afterStore.GetCommentText(), "two\r\nlines");
    EXPECT_EQ(afterStore.ExifBlock->Bytes, exifSegment);
    EXPECT_EQ(afterStore.JfifBlock, nullptr);  // APP0 goes when an Exif segment is written

    // Shifts are in days, so 1.0 / 24 is one hour. It takes 23:59:59 on 31 December 2004 to
    // 0:59:59 on 1 January 2005, which changes every part of the date down to the hour.
    ASSERT_TRUE(ShiftShotDates(entry, 1.0 / 24, originalPath(), photo));
    TimgData afterShift;
    afterShift.ReadMetadata(originalPath());
    EXPECT_EQ(afterShift.GetCommentText(), "two\r\nlines");
    EXPECT_DOUBLE_EQ(afterShift.ExifData->ShotDateTime(), test::DateValue(2005, 1, 1, 0, 59, 59));
    // Dates are overwritten in place with texts of the same length, so the block neither grows nor
    // moves its offsets.
    EXPECT_EQ(afterShift.ExifBlock->Length, static_cast<int>(exifSegment.size()));
    EXPECT_EQ(test::DecodeJpeg(test::readFile(originalPath())), (test::PixelSize{48, 32}));
}

TEST_F(MetadataWrites, PhotoEditedThroughALinkKeepsTheLinkAndChangesTheFileItLeadsTo) {
    const std::string link = dir_.file("link.jpg");
    std::filesystem::create_symlink(originalPath(), link);
    TimgData entry;
    entry.ReadMetadata(link);
    InPlacePhoto photo = InPlacePhoto::Read(link);
    // Kept before the edits, so that the expected dates do not depend on what a write does to the
    // entry.
    const double shotDate = entry.ExifData->ShotDateTime();
    struct Step {
        std::string name;
        std::function<void()> edit;
        std::string comment;
        double shotDate;
    };
    // The steps run in order on the same entry and photo, and the second expects the comment
    // stored by the first. A new step has to state the comment and date left by those before it.
    const Step steps[] = {
        {"comment store", [&] { StoreCommentInFile(entry, link, photo, "new comment"); }, "new comment", shotDate},
        {"date correction", [&] { ShiftShotDates(entry, 1, link, photo); }, "new comment", shotDate + 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.edit();
        // A write that puts a new file in place of the path would turn the link into a plain file
        // and leave the real photo as it was.
        ASSERT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(std::filesystem::read_symlink(link), originalPath());
        TimgData written;
        // Read through the real path, to show that the change has arrived in the file behind the
        // link.
        ASSERT_TRUE(written.ReadMetadata(originalPath()));
        EXPECT_EQ(written.GetCommentText(), step.comment);
        EXPECT_DOUBLE_EQ(written.ExifData->ShotDateTime(), step.shotDate);
        EXPECT_EQ(test::DecodeJpeg(test::readFile(originalPath())), (test::PixelSize{48, 32}));
    }
}

TEST_F(MetadataWrites, DateCorrectionOfAFileWithoutExifLeavesItAlone) {
    const std::string plain = JpegBuilder().Segment(0xFE, "no exif").Body(test::EncodeJpeg(8, 8)).Build();
    test::writeFile(originalPath(), plain);
    TimgData entry;
    entry.ReadMetadata(originalPath());
    InPlacePhoto photo = InPlacePhoto::Read(originalPath());
    // False tells the caller that there was no date to shift. The file must then be identical to
    // the byte, not merely equal in content.
    EXPECT_FALSE(ShiftShotDates(entry, 1, originalPath(), photo));
    EXPECT_EQ(test::readFile(originalPath()), plain);
}

// Photos with a colour profile in two ICC_PROFILE segments, once right after
// the metadata and once beyond the segments a read looks at.
class ColourProfiles : public MetadataWrites {
protected:
    struct Layout {
        const char* name;
        std::string file;
    };

    // In the first layout the profile segments are second and third. In the second, the Exif
    // segment, the comment and 19 others make 21 segments, so the profile starts at the 22nd.
    std::vector<Layout> layouts() const {
        const std::string body = test::EncodeJpeg(48, 32);
        JpegBuilder leading;
        leading.Segment(0xE1, exif_.payload);
        for (const test::Segment& segment : profile_) leading.Segment(0xE2, segment.payload);
        leading.Segment(0xFE, "old");
        JpegBuilder late;
        late.Segment(0xE1, exif_.payload).Segment(0xFE, "old");
        // These fillers share the marker 0xE2 with the profile but begin with another signature,
        // so a search by marker alone would take them for parts of the profile.
        for (int i = 0; i < 19; ++i) late.Segment(0xE2, std::string("FPXR\0\0", 6) + "flashpix");
        for (const test::Segment& segment : profile_) late.Segment(0xE2, segment.payload);
        return {{"after the metadata", leading.Body(body).Build()},
                {"after twenty segments", late.Body(body).Build()}};
    }

    // The writes that make a new picture of the photo's pixels.
    void writeNewPicture(bool thumbnail, bool copyExif) {
        // The picture is drawn and not loaded from the photo, so both writes have to encode it.
        // Its size differs from the 48 x 32 of the photo, which lets the test tell them apart.
        TJPEGImage picture = drawnImage(24, 16);
        if (thumbnail)
            SaveThumbnailWithMetadata(originalPath(), copyExif, "", "1.2.3", picture, target());
        else
            SaveOriginalWithMetadata(originalPath(), copyExif, "", picture, target(), LinkAtTarget::Replace);
    }

    // Looks through the segments of the file and gives the profile parts in file order. The
    // signature includes its closing zero byte, hence the explicit length of 12.
    static std::vector<std::string> iccSegments(const std::string& jpeg) {
        std::vector<std::string> found;
        for (const auto& segment : SegmentsOf(jpeg))
            if (segment.marker == 0xE2 && segment.payload().starts_with(std::string("ICC_PROFILE\0", 12)))
                found.push_back(segment.payload());
        return found;
    }

    std::vector<std::string> profilePayloads() const {
        std::vector<std::string> payloads;
        for (const test::Segment& segment : profile_) payloads.push_back(segment.payload);
        return payloads;
    }

    // Two parts, so that a write which carries over only the first or swaps them is noticed. The
    // colour space name has four characters, hence the blank after RGB.
    const std::vector<test::Segment> profile_ = test::iccProfileSegments("RGB ", 3000, 2);
};

TEST_F(ColourProfiles, NewPicturesCarryTheProfileAfterTheirFirstSegment) {
    for (const Layout& layout : layouts()) {
        for (const bool thumbnail : {true, false}) {
            for (const bool copyExif : {true, false}) {
                SCOPED_TRACE(std::string(layout.name) + (thumbnail ? ", thumbnail" : ", scaled original") +
                             (copyExif ? ", with Exif" : ", without Exif"));
                test::writeFile(originalPath(), layout.file);
                writeNewPicture(thumbnail, copyExif);
                const std::string written = test::readFile(target());
                const auto segments = SegmentsOf(written);
                // Exif or APP0, two profile parts, the comment and the first table make five. The
                // indexes below rely on that many.
                ASSERT_GE(segments.size(), 5u);
                EXPECT_EQ(segments[0].marker, copyExif ? 0xE1 : 0xE0);
                // Comparing inside EXPECT_TRUE keeps the binary payload out of the failure
                // message.
                EXPECT_TRUE(segments[1].payload() == profile_[0].payload);
                EXPECT_TRUE(segments[2].payload() == profile_[1].payload);
                EXPECT_EQ(segments[3].marker, 0xFE);
                EXPECT_EQ(segments[4].marker, 0xDB);
                // Compares the whole list, so a part that is missing, doubled or out of order
                // anywhere in the file fails here.
                EXPECT_TRUE(iccSegments(written) == profilePayloads());
                EXPECT_EQ(test::DecodeJpeg(written), (test::PixelSize{24, 16}));
            }
        }
    }
}

TEST_F(ColourProfiles, UnchangedOriginalKeepsItsProfileOnce) {
    for (const Layout& layout : layouts()) {
        for (const bool copyExif : {true, false}) {
            SCOPED_TRACE(std::string(layout.name) + (copyExif ? ", with Exif" : ", without Exif"));
            test::writeFile(originalPath(), layout.file);
            TJPEGImage source;
            source.LoadJpegFile(originalPath());
            SaveOriginalWithMetadata(originalPath(), copyExif, "", source, target(), LinkAtTarget::Replace);
            // The unchanged original brings its remaining segments along. A profile that was also
            // inserted at the front would give four parts here instead of two.
            EXPECT_TRUE(iccSegments(test::readFile(target())) == profilePayloads());
        }
    }
}

// Grey and CMYK photos give RGB pictures, which their profiles do not
// describe: those pictures are written as if the photo had no profile.
TEST_F(ColourProfiles, ProfileOfOtherPixelsThanRgbStaysBehind) {
    const std::string body = test::EncodeJpeg(48, 32);
    // The photos differ only in their profile segments; Exif block, comment and picture are the
    // same.
    const auto photo = [&](const std::vector<test::Segment>& profile) {
        JpegBuilder file;
        file.Segment(0xE1, exif_.payload);
        for (const test::Segment& segment : profile) file.Segment(0xE2, segment.payload);
        return file.Segment(0xFE, "old").Body(body).Build();
    };
    // The pixels are the same for both names, so the decision must come from the colour space
    // written in the profile.
    for (const char* colourSpace : {"CMYK", "GRAY"}) {
        for (const bool thumbnail : {true, false}) {
            SCOPED_TRACE(std::string(colourSpace) + (thumbnail ? ", thumbnail" : ", scaled original"));
            test::writeFile(originalPath(), photo({}));
            writeNewPicture(thumbnail, true);
            // The reference is written first, from the photo without a profile, by the same kind
            // of write.
            const std::string withoutProfile = test::readFile(target());
            test::writeFile(originalPath(), photo(test::iccProfileSegments(colourSpace, 600, 2)));
            writeNewPicture(thumbnail, true);
            // Equality of the whole file also shows that no part of the profile is left further
            // back.
            EXPECT_TRUE(test::readFile(target()) == withoutProfile);
        }
    }
}

// An APP13 payload as Photoshop writes it: one IPTC resource holding the
// object name.
std::string iptcPayload(const std::string& objectName) {
    // Writes a number high byte first in the given count of bytes: bigEndian(12, 2) is 00 0C.
    const auto bigEndian = [](std::size_t value, int bytes) {
        std::string out;
        for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
        return out;
    };
    std::string record = "\x1C\x02\x05" + bigEndian(objectName.size(), 2) + objectName;
    // The data must have an even length. For "Dune at dawn" it is 5 + 12 = 17 bytes, so one zero
    // byte is added.
    if (record.size() % 2 != 0) record += '\0';
    return std::string("Photoshop 3.0\0", 14) + "8BIM" + std::string("\x04\x04\0\0", 4) +
           bigEndian(record.size(), 4) + record;
}

// Photos whose Exif or IPTC segment stands where the read of the leading
// segments does not reach, written by each of the writes that start from the
// photo's own bytes.
class UnreadMetadata : public MetadataWrites {
protected:
    struct Layout {
        const char* name;
        std::string file;
        bool exifRead;  // whether the container reaches the Exif segment
    };

    std::vector<Layout> layouts() const {
        // One complete profile part, repeated as filler to push the segments of interest back.
        const std::string icc = std::string("ICC_PROFILE\0\1\1", 14) + "profile";
        const std::string body = test::EncodeJpeg(48, 32);
        const auto iccSegments = [&](JpegBuilder& file, int count) {
            for (int i = 0; i < count; ++i) file.Segment(0xE2, icc);
        };
        // APP0, COM and three APP2 before the Exif segment, as some editors write them.
        JpegBuilder exifSixth;
        // APP0, the comment and three fillers are five segments, so Exif is the sixth and APP13
        // the seventh.
        exifSixth.Segment(0xE0, test::JfifPayload()).Segment(0xFE, "old");
        iccSegments(exifSixth, 3);
        exifSixth.Segment(0xE1, exif_.payload).Segment(0xED, iptc_);
        JpegBuilder iptcTwentyFirst;
        // Exif, the comment and 18 fillers are 20 segments. Exif is within reach here, and only
        // APP13 is not.
        iptcTwentyFirst.Segment(0xE1, exif_.payload).Segment(0xFE, "old");
        iccSegments(iptcTwentyFirst, 18);
        iptcTwentyFirst.Segment(0xED, iptc_);
        JpegBuilder both;
        // Combines both: 2 + 3 segments stand before Exif, and 14 more fillers bring the count to
        // 20 before APP13.
        both.Segment(0xE0, test::JfifPayload()).Segment(0xFE, "old");
        iccSegments(both, 3);
        both.Segment(0xE1, exif_.payload);
        iccSegments(both, 14);
        both.Segment(0xED, iptc_);
        return {{"Exif sixth", exifSixth.Body(body).Build(), false},
                {"APP13 twenty-first", iptcTwentyFirst.Body(body).Build(), true},
                {"both", both.Body(body).Build(), false}};
    }

    // One way of writing a photo, with what must be true afterwards. The written file is the photo
    // itself or a copy, so checks have to use the path that write returns.
    struct Operation {
        const char* name;
        std::function<std::string(const std::string& photo)> write;  // gives the written file
        // The comment expected after the write, which is the old one if the operation sets none.
        const char* comment;
        bool setsDate;
    };

    std::vector<Operation> operations() const {
        // Captured by value below, because the lambdas are called after this function has
        // returned.
        const std::string copy = target();
        return {
            {"comment store",
             [](const std::string& photo) {
                 // The entry and the photo are read from the same state of the file, before
                 // anything is written.
                 TimgData entry;
                 entry.ReadMetadata(photo);
                 InPlacePhoto read = InPlacePhoto::Read(photo);
                 StoreCommentInFile(entry, photo, read, "new");
                 return photo;
             },
             "new", false},
            {"rewrite in place",
             [](const std::string& photo) {
                 TJPEGImage source;
                 // Source and target are the same path here, so the picture is loaded before the
                 // write replaces the file.
                 source.LoadJpegFile(photo);
                 InPlacePhoto read = InPlacePhoto::Read(photo);
                 SaveOriginalWithMetadata(photo, true, "new", source, photo, WriteTarget::Photo(read));
                 return photo;
             },
             "new", false},
            {"gallery copy",
             [copy](const std::string& photo) {
                 // The only operation that leaves the photo alone and writes to a second path.
                 TJPEGImage source;
                 source.LoadJpegFile(photo);
                 SaveOriginalWithMetadata(photo, true, "new", source, copy, LinkAtTarget::Replace);
                 return copy;
             },
             "new", false},
            {"date correction",
             [](const std::string& photo) {
                 TimgData entry;
                 entry.ReadMetadata(photo);
                 InPlacePhoto read = InPlacePhoto::Read(photo);
                 // The shift is the wanted date minus the sample's own date, so that the corrected
                 // photo shows exactly 2010:01:02 03:04:05.
                 ShiftShotDates(entry, test::DateValue(2010, 1, 2, 3, 4, 5) - test::DateValue(2004, 12, 31, 23, 59, 59),
                                photo, read);
                 return photo;
             },
             "old", true},
        };
    }

    // Runs every write on a fresh copy of every layout.
    template <class Check>
    void forEachWrite(Check check) {
        for (const Layout& layout : layouts()) {
            for (const Operation& operation : operations()) {
                SCOPED_TRACE(std::string(layout.name) + ", " + operation.name);
                // Three of the four operations change the photo, so it is written anew before each
                // one.
                test::writeFile(originalPath(), layout.file);
                const std::string written = operation.write(originalPath());
                // A correction can shift only dates it has read. If the Exif segment is out of
                // reach, the old date must still be there unchanged.
                const std::string expectedDate =
                    operation.setsDate && layout.exifRead ? "2010:01:02 03:04:05" : "2004:12:31 23:59:59";
                check(written, operation.comment, expectedDate);
            }
        }
    }

    // The object name is also what the exiftool test expects to read back.
    const std::string iptc_ = iptcPayload("Dune at dawn");
};

TEST_F(UnreadMetadata, OurReaderFindsExifIptcAndTheNewComment) {
    forEachWrite([&](const std::string& path, const std::string& comment, const std::string& date) {
        const std::string written = test::readFile(path);
        std::vector<std::string> exifSegments;
        std::vector<std::string> iptcSegments;
        // Goes through the segments of the written file directly and not through TimgData, which
        // does not reach the late ones.
        for (const auto& segment : SegmentsOf(written)) {
            if (segment.marker == 0xE1 && segment.payload().starts_with(std::string("Exif\0", 5)))
                exifSegments.push_back(segment.payload());
            if (segment.marker == 0xED) iptcSegments.push_back(segment.payload());
        }
        // Exactly one: none means that a write lost the segment it could not read, two that it
        // added a second. A failure leaves only this call of the lambda, and the remaining writes
        // are still checked.
        ASSERT_EQ(exifSegments.size(), 1u);
        test::ExifFile exif(exifSegments[0]);
        ASSERT_TRUE(exif.result());
        EXPECT_EQ(exif.info().MakeText, "NIKON CORPORATION");
        // A date text such as "2004:12:31 23:59:59" has 19 characters.
        EXPECT_EQ(exif.at(exif.info().DateOriginalPos, 19), date);
        EXPECT_EQ(iptcSegments, std::vector<std::string>{iptc_});

        TimgData read;
        read.ReadMetadata(path);
        // Read with TimgData this time, so the new comment must stand among the leading segments.
        EXPECT_EQ(read.GetCommentText(), comment);
        EXPECT_EQ(test::DecodeJpeg(written), (test::PixelSize{48, 32}));
    });
}

using Tags = std::map<std::string, std::string>;

// The "Tag: value" lines that one run of exiftool prints for each file.
std::map<std::string, Tags> exiftoolTags(const std::vector<std::string>& paths) {
    std::string command = "exiftool -S -Make -DateTimeOriginal -ObjectName -Comment";
    for (const std::string& path : paths) command += " '" + path + "'";
    std::map<std::string, Tags> tags;
    // Error output is mixed in, so a message with a colon and a blank becomes a tag of its own and
    // makes the comparison fail.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    // An empty result cannot equal the expected tags, so a failed start shows up as a failure.
    if (!pipe) return tags;
    // With several files each one's lines follow a line "======== path".
    std::string current;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (text.starts_with("======== ")) {
            // Nine characters are the eight equals signs and the blank. The lines that follow
            // belong to this path.
            current = text.substr(9);
            continue;
        }
        // The first colon followed by a blank ends the tag name. The colons inside dates have no
        // blank after them and do not split the value.
        const std::size_t colon = text.find(": ");
        if (colon != std::string::npos) tags[current][text.substr(0, colon)] = text.substr(colon + 2);
    }
    pclose(pipe);
    return tags;
}

TEST_F(UnreadMetadata, ExiftoolFindsExifIptcAndTheNewComment) {
    // The shell gives a non-zero status if the program is missing, and the test is then skipped,
    // not failed.
    if (std::system("exiftool -ver >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "exiftool is not installed (Debian package libimage-exiftool-perl)";
    std::vector<std::string> paths;
    std::map<std::string, Tags> expected;
    forEachWrite([&](const std::string& path, const std::string& comment, const std::string& date) {
        // The next write overwrites the photo or the copy, so each result is kept under a number
        // of its own. The 3 layouts and 4 operations give 12 files.
        const std::string kept = dir_.file("written-" + std::to_string(paths.size()) + ".jpg");
        test::writeFile(kept, test::readFile(path));
        paths.push_back(kept);
        expected[kept] = {{"Make", "NIKON CORPORATION"},
                          {"DateTimeOriginal", date},
                          {"ObjectName", "Dune at dawn"},
                          {"Comment", comment}};
    });
    // Comparing the whole map also catches a file without output and a tag that was not expected.
    EXPECT_EQ(exiftoolTags(paths), expected);
}

}  // namespace
}  // namespace kavel
