/*
 * Writes small JPEG and TIFF files into a temporary directory, reads them with TimgData and checks
 * the result, the status text and the blocks kept. A table of byte layouts feeds one parameterised
 * test; the single tests after it cover segment limits, the choice of reader, unreadable paths,
 * reuse of an object and bare TIFF input. The last test compares a list read with a full read of
 * the same file. Result and blocks are checked separately because a failed read can still leave
 * blocks behind.
 */
#include "metadata/TimgData.h"

#include <gtest/gtest.h>

#include "support/ExifFile.h"
#include "support/ExifSamples.h"
#include "support/JpegBuilder.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"
#include "support/TiffBuilder.h"

namespace kavel {
namespace {

using test::JpegBuilder;
using test::TempDir;

const std::string kDqt(65, '\x01');
// The explicit length 29 keeps the zero byte that ends the 28-character namespace; without it the
// string would stop before that byte.
const std::string kXmp = std::string("http://ns.adobe.com/xap/1.0/\0", 29) + "<x:xmpmeta/>";

std::string iptc(const std::string& text) { return "Photoshop 3.0" + std::string(1, '\0') + text; }

std::string cameraPayload() { return test::MakeCameraExif().payload; }

// One file layout and what a read of it must leave in a fresh TimgData. shotDate is compared when
// hasExif is set, and 0 there stands for an Exif block that yielded no date.
struct LayoutCase {
    const char* name;
    std::string file;
    bool result;
    const char* status;
    bool hasExif;
    bool hasComment;
    std::string comment;
    double shotDate;
};

// One test below takes entry 1 by index, so new cases belong after it. In
// ExifInSixthPlaceIsNotTheExifBlock the early comment makes the read succeed, yet an Exif block in
// place six is no longer accepted. LengthBelowTwo gives length 1 although the field counts its own
// two bytes, and fails; a length that runs past the end of the file ends the read with success and
// the blocks found so far.
std::vector<LayoutCase> layoutCases() {
    const double cameraDate = test::DateValue(2004, 12, 31, 23, 59, 59);  // DateTimeOriginal
    const std::string body = test::EncodeJpeg(16, 16);
    // DamagedIfd0EndsTheScan points IFD0 at offset 0xF0, which is 240, in a TIFF part of 8 bytes:
    // the read fails, the Exif block stays and the comment after it is not reached. A wrong byte
    // order mark is milder: the block is kept without a date and the scan goes on to the comment.
    return {
        {"JfifExifComment", test::CameraJpeg(test::MakeCameraExif(), "hello"), true, "<none>", true, true, "hello",
         cameraDate},
        {"NoMetadataInFirstFive",
         JpegBuilder().Segment(0xE0, test::JfifPayload()).Segment(0xDB, kDqt).Segment(0xDB, kDqt)
             .Segment(0xC0, "frame").Segment(0xC4, "huffman").Segment(0xFE, "late").Build(),
         false, "Not an EXIF file", false, false, "", 0},
        {"ExifInSixthPlaceIsNotTheExifBlock",
         JpegBuilder().Segment(0xE0, test::JfifPayload()).Segment(0xFE, "early").Segment(0xDB, kDqt)
             .Segment(0xDB, kDqt).Segment(0xC0, "frame").Segment(0xE1, cameraPayload()).Body(body).Build(),
         true, "<none>", false, true, "early", 0},
        {"SecondCommentWins",
         JpegBuilder().Segment(0xFE, "first").Segment(0xFE, "second").Body(body).Build(), true, "<none>", false,
         true, "second", 0},
        {"XmpBeforeExif",
         JpegBuilder().Segment(0xE1, kXmp).Segment(0xE1, cameraPayload()).Body(body).Build(), true, "<none>", true,
         false, "", cameraDate},
        {"CommentKeepsItsZeroByte",
         JpegBuilder().Segment(0xFE, std::string("abc\0", 4)).Body(body).Build(), true, "<none>", false, true,
         std::string("abc\0", 4), 0},
        {"FillBytesBeforeMarkers",
         JpegBuilder().Raw("\xFF\xFF\xFF").Segment(0xFE, "filled").Raw("\xFF").Body(body).Build(), true, "<none>",
         false, true, "filled", 0},
        {"LengthBelowTwo",
         JpegBuilder().Segment(0xFE, "kept").Raw(std::string("\xFF\xE2\x00\x01", 4)).Build(), false,
         "Illegal Exif construction", false, true, "kept", 0},
        {"CutShortByEndOfFile",
         JpegBuilder().Segment(0xFE, "complete").Raw(std::string("\xFF\xE1\x10\x00Exif\0\0II", 12)).Build(), true,
         "<none>", false, true, "complete", 0},
        {"EndOfFileInsideLengthField",
         JpegBuilder().Segment(0xFE, "complete").Raw("\xFF\xE1\x10").Build(), true, "<none>", false, true,
         "complete", 0},
        {"NoStartOfImage", "\xFF\xD9" + body, false, "Not an EXIF file", false, false, "", 0},
        {"EmptyFile", "", false, "Not an EXIF file", false, false, "", 0},
        {"BadByteOrderMark",
         JpegBuilder().Segment(0xE1, std::string("Exif\0\0XX\0\x2A\0\0\0\x08", 14)).Segment(0xFE, "after")
             .Body(body).Build(),
         true, "<none>", true, true, "after", 0},
        {"DamagedIfd0EndsTheScan",
         JpegBuilder().Segment(0xE1, std::string("Exif\0\0II\x2A\0\xF0\0\0\0", 14)).Segment(0xFE, "unseen")
             .Body(body).Build(),
         false, "Not an EXIF file", true, false, "", 0},
    };
}

class ReadLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(ReadLayout, GivesResultStatusAndBlocks) {
    const LayoutCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("photo.jpg");
    test::writeFile(path, c.file);

    TimgData data;
    EXPECT_EQ(data.ReadMetadata(path), c.result);
    EXPECT_EQ(data.StatusText, c.status);
    EXPECT_EQ(data.HasExifBlock(), c.hasExif);
    EXPECT_EQ(data.HasCommentBlock(), c.hasComment);
    EXPECT_EQ(data.GetCommentText(), c.comment);
    if (c.hasExif) {
        ASSERT_TRUE(data.ExifData);
        EXPECT_DOUBLE_EQ(data.ExifData->ShotDateTime(), c.shotDate);
        // Bytes starts with the two-byte length field, without the marker, so the signature is at
        // offset 2.
        EXPECT_EQ(data.ExifBlock->Bytes.substr(2, 4), "Exif");
    }
}

// The generator puts the case name into the test name; GoogleTest accepts letters, digits and
// underscores there and needs the names to be unique.
INSTANTIATE_TEST_SUITE_P(Layouts, ReadLayout, testing::ValuesIn(layoutCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TimgDataRead, StopsAfterFiveSegmentsWithoutMetadataKeepingTheApp0) {
    TempDir dir;
    const std::string path = dir.file("a.jpg");
    // Entry 1 is NoMetadataInFirstFive: APP0, two DQT, the frame and the Huffman segment make
    // five, and the comment is the sixth.
    test::writeFile(path, layoutCases()[1].file);
    TimgData data;
    data.ReadMetadata(path);
    EXPECT_EQ(data.SegmentCount, 5);
    ASSERT_TRUE(data.JfifBlock);
    EXPECT_EQ(data.JfifBlock->Bytes.substr(2), test::JfifPayload());
}

TEST(TimgDataRead, KeepsTheFirstOfTwoIptcSegments) {
    TempDir dir;
    const std::string path = dir.file("a.jpg");
    // Both segments carry the same signature, so their order alone decides. Comments go the other
    // way: there the second replaces the first.
    test::writeFile(path, JpegBuilder().Segment(0xED, iptc("one")).Segment(0xED, iptc("two")).Build());
    TimgData data;
    ASSERT_TRUE(data.ReadMetadata(path));
    ASSERT_TRUE(data.IptcBlock);
    EXPECT_TRUE(data.IptcData);
    EXPECT_EQ(data.IptcBlock->Bytes.substr(2), iptc("one"));
}

TEST(TimgDataRead, SeesNoSegmentAfterTheTwentieth) {
    JpegBuilder file;
    file.Segment(0xE0, test::JfifPayload()).Segment(0xFE, "second");
    // Two segments before the loop and 18 in it make 20. The next comment is number 21 and would
    // replace "second" if the scan reached it.
    for (int i = 0; i < 18; ++i) file.Segment(0xE2, "profile chunk");
    file.Segment(0xFE, "twenty-first").Body(test::EncodeJpeg(8, 8));
    TempDir dir;
    const std::string path = dir.file("a.jpg");
    test::writeFile(path, file.Build());
    TimgData data;
    ASSERT_TRUE(data.ReadMetadata(path));
    EXPECT_EQ(data.SegmentCount, 20);
    EXPECT_EQ(data.GetCommentText(), "second");
}

TEST(TimgDataRead, ChoosesTheReaderByExtension) {
    const std::string jpeg = JpegBuilder().Segment(0xFE, "x").Build();
    struct Case {
        const char* name;
        bool result;
        const char* status;
    } cases[] = {{"a.JPG", true, "<none>"}, {"a.jpeg", true, "<none>"}, {"a.Jpe", true, "<none>"},
                 {"a.png", false, "Not an EXIF file"}, {"noextension", false, "Not an EXIF file"},
                 {"dir.jpg/a", false, "Not an EXIF file"}};
    TempDir dir;
    std::filesystem::create_directory(dir.file("dir.jpg"));
    // The match ignores case and looks at the last path component: in dir.jpg/a the dot belongs to
    // the directory, so the file has no extension.
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        test::writeFile(path, jpeg);
        TimgData data;
        EXPECT_EQ(data.ReadMetadata(path), c.result) << c.name;
        EXPECT_EQ(data.StatusText, c.status) << c.name;
        EXPECT_EQ(data.SourcePath, path) << c.name;
        EXPECT_EQ(data.SourceSize, static_cast<std::int64_t>(jpeg.size())) << c.name;
        EXPECT_GT(data.SourceTime, 0) << c.name;
    }
}

// The empty status sets these paths apart from an existing file that is turned down, which gets a
// text.
TEST(TimgDataRead, MissingFileOrDirectoryLeavesStatusEmpty) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("folder.jpg"));
    for (const std::string& path : {dir.file("absent.jpg"), dir.file("folder.jpg")}) {
        TimgData data;
        EXPECT_FALSE(data.ReadMetadata(path));
        EXPECT_EQ(data.StatusText, "");
        EXPECT_EQ(data.SourcePath, "");
    }
}

TEST(TimgDataRead, UnreadableFileIsAnIllegalConstruction) {
    TempDir dir;
    const std::string path = dir.file("locked.jpg");
    test::writeFile(path, test::CameraJpeg(test::MakeCameraExif(), "c"));
    // Opens the directory to the other user, so that the file's own mode is what stops the read
    // and not a path that cannot be reached.
    test::OpenToEveryone(dir.path());
    std::filesystem::permissions(path, std::filesystem::perms::none);
    // Root ignores permission bits, so the read has to run without privileges. The lambda returns
    // 0 when the read failed with the expected status.
    EXPECT_EQ(test::RunUnprivileged([&] {
                  TimgData data;
                  return !data.ReadMetadata(path) && data.StatusText == "Illegal Exif construction" ? 0 : 1;
              }),
              0);
}

TEST(TimgDataRead, ReadingAgainForgetsTheEarlierFile) {
    TempDir dir;
    test::writeFile(dir.file("a.jpg"), test::CameraJpeg(test::MakeCameraExif(), "first"));
    // This file has neither Exif nor a comment, so either of those found after the second read
    // would be left over from a.jpg.
    test::writeFile(dir.file("b.jpg"), JpegBuilder().Segment(0xED, iptc("x")).Build());
    TimgData data;
    ASSERT_TRUE(data.ReadMetadata(dir.file("a.jpg")));
    ASSERT_TRUE(data.ReadMetadata(dir.file("b.jpg")));
    EXPECT_FALSE(data.HasExifBlock());
    EXPECT_FALSE(data.HasCommentBlock());
    EXPECT_FALSE(data.ExifData);
    EXPECT_TRUE(data.IptcBlock);
    EXPECT_EQ(data.SourcePath, dir.file("b.jpg"));
}

TEST(TimgDataRead, ReadsABareTiffFile) {
    test::TiffBuilder tiff(true);
    // The shot date comes from DateTime, tag 0x0132, as no DateTimeOriginal is present; tag 0x0100
    // is the image width.
    tiff.Ascii(0, 0x0132, "2006:07:08 09:10:11").Short(0, 0x0100, 640);
    TempDir dir;
    const std::string path = dir.file("scan.TIF");
    test::writeFile(path, tiff.Build());
    TimgData data;
    ASSERT_TRUE(data.ReadMetadata(path));
    EXPECT_EQ(data.StatusText, "<none>");
    ASSERT_TRUE(data.ExifData);
    // The flag is set on the parsed Exif data, while the member of the same name on TimgData stays
    // false.
    EXPECT_FALSE(data.FromTiff);
    EXPECT_TRUE(data.ExifData->FromTiff);
    EXPECT_TRUE(data.IsBigEndian);
    EXPECT_DOUBLE_EQ(data.ExifData->ShotDateTime(), test::DateValue(2006, 7, 8, 9, 10, 11));
    EXPECT_EQ(data.ExifData->PixelWidth, 640);
}

TEST(TimgDataRead, TiffWithoutByteOrderOrDirectoryIsNotRead) {
    TempDir dir;
    // The first has no valid byte order mark. The second is a complete header whose directory
    // offset, 8, is exactly where the 8-byte file ends. The explicit lengths keep the zero bytes.
    for (const std::string& bytes : {std::string("XX\x2A\0", 4), std::string("II\x2A\0\x08\0\0\0", 8)}) {
        const std::string path = dir.file("a.nef");
        test::writeFile(path, bytes);
        TimgData data;
        EXPECT_FALSE(data.ReadMetadata(path));
        EXPECT_EQ(data.StatusText, "Not an EXIF file");
    }
}

// A folder's list keeps thousands of these, so a list read lets go of the
// listing's copies and of the tags not asked for, and keeps every value the
// program reads afterwards.
TEST(TimgDataRead, AListReadKeepsTheValuesAndLetsGoOfTheListing) {
    const TempDir dir;
    test::CameraExifOptions options;
    options.orientation = 6;
    const std::string path = dir.file("cam.jpg");
    test::writeFile(path, test::CameraJpeg(test::MakeCameraExif(options), "hello"));
    TimgData full;
    TimgData listed;
    // Names are matched without regard to case, and their order here does not decide the order of
    // the tags kept.
    const std::string_view kept[] = {"usercomment", "ExifImageWidth", "Make"};
    ASSERT_TRUE(full.ReadMetadata(path));
    ASSERT_TRUE(listed.ReadMetadataForList(path, kept));
    const TImageInfo& a = *full.ExifData;
    const TImageInfo& b = *listed.ExifData;

    EXPECT_EQ(listed.GetCommentText(), "hello");
    EXPECT_EQ(b.ShotDateTime(), a.ShotDateTime());
    // The date tags are not among the names kept, so these positions and bytes have to survive
    // outside Tags.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(b.DateValues()[i].Pos, a.DateValues()[i].Pos);
        EXPECT_EQ(b.DateValues()[i].Bytes, a.DateValues()[i].Bytes);
    }
    EXPECT_EQ(b.Orientation, 6);
    EXPECT_EQ(b.OrientationPos, a.OrientationPos);
    EXPECT_EQ(b.HasLocation, a.HasLocation);
    EXPECT_EQ(b.MakeText, a.MakeText);
    EXPECT_EQ(b.ModelText, a.ModelText);

    std::vector<std::string> names;
    for (const TTagEntry& entry : b.Tags) names.push_back(entry.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Make", "ExifImageWidth", "UserComment"}));
    for (const TTagEntry& entry : b.Tags) {
        SCOPED_TRACE(entry.Name);
        EXPECT_EQ(b.TextOfName(entry.Name), a.TextOfName(entry.Name));
        EXPECT_EQ(b.ValueOfName(entry.Name), a.ValueOfName(entry.Name));
        EXPECT_TRUE(entry.Caption.empty());
    }
    // The loop above would also pass if both reads gave 0; this rules that out for the width.
    EXPECT_NE(b.ValueOfName("ExifImageWidth"), 0);
    // The raw bytes are gone while TextOfName still gives the same text as the full read, so after
    // a list read the text cannot depend on RawBytes.
    EXPECT_TRUE(b.Tags[static_cast<std::size_t>(b.IndexOfName("UserComment"))].RawBytes.empty());
    EXPECT_FALSE(a.TraceText.empty());
    EXPECT_TRUE(b.TraceText.empty());
}

}  // namespace
}  // namespace kavel
