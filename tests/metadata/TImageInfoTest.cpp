/*
 * Checks how an Exif block is read, from the directory walk to the conversion of single values.
 * The walk tests build a block in memory, pass it through ExifFile and then inspect the TImageInfo
 * it exposes; positions, texts, tag list and trace are results of that one walk. The tests of
 * ParseExifDate, NumericValue and FormatValue bypass the file and hand raw input straight to the
 * conversion. Damage has two outcomes: a bad nested directory is skipped and reading goes on,
 * while a value lying outside the block fails the read.
 */
#include "metadata/TImageInfo.h"

#include <gtest/gtest.h>

#include "metadata/TimgData.h"
#include "support/ExifFile.h"
#include "support/ExifSamples.h"
#include "support/TiffBuilder.h"

namespace kavel {
namespace {

using test::ExifFile;
using test::TiffBuilder;

struct DateCase {
    const char* name;
    std::string dateTime, original, digitized;
    // Days counted from 1899-12-30 with the time of day as the fraction; 0 means that no date
    // could be read.
    double expected;
};

class ShotDate : public testing::TestWithParam<DateCase> {};

// A date that is present but unreadable must not end the search: the next candidate is tried, and
// 0 comes back only when none of the three parses.
TEST_P(ShotDate, TakesTheFirstReadableOfOriginalDigitizedAndDateTime) {
    const DateCase& c = GetParam();
    test::CameraExifOptions options;
    options.dateTime = c.dateTime;
    options.dateOriginal = c.original;
    options.dateDigitized = c.digitized;
    ExifFile file(test::MakeCameraExif(options).payload);
    ASSERT_TRUE(file.result());
    EXPECT_DOUBLE_EQ(file.info().ShotDateTime(), c.expected);
}

// The unreadable samples fail for different reasons: blanks between the separators, month 13,
// February 30, the letter O in place of zeros, and all zeros.
INSTANTIATE_TEST_SUITE_P(
    Dates, ShotDate,
    testing::Values(
        // DateTime is the date of the last change, as after an edit.
        DateCase{"OriginalBeforeDateTime", "2005:01:02 03:04:05", "2004:12:31 23:59:59", "",
                 test::DateValue(2004, 12, 31, 23, 59, 59)},
        DateCase{"DigitizedBeforeDateTime", "2005:01:02 03:04:05", "", "2003:03:03 13:14:15",
                 test::DateValue(2003, 3, 3, 13, 14, 15)},
        DateCase{"OnlyDigitized", "", "", "2003:03:03 13:14:15", test::DateValue(2003, 3, 3, 13, 14, 15)},
        DateCase{"OnlyDateTime", "2005:01:02 03:04:05", "", "", test::DateValue(2005, 1, 2, 3, 4, 5)},
        DateCase{"ZeroDateTimeBesideOriginal", "0000:00:00 00:00:00", "2004:12:31 23:59:59", "",
                 test::DateValue(2004, 12, 31, 23, 59, 59)},
        DateCase{"UnreadableOriginalAndDigitizedLeaveDateTime", "2005:01:02 03:04:05", "    :  :     :  :  ",
                 "2004:13:01 00:00:00", test::DateValue(2005, 1, 2, 3, 4, 5)},
        DateCase{"OriginalWithoutDateTime", "", "2004:12:31 23:59:59", "2001:01:01 00:00:00",
                 test::DateValue(2004, 12, 31, 23, 59, 59)},
        DateCase{"NothingReadable", "2004:02:30 10:00:00", "2OO4:O1:O1 1O:OO:OO", "0000:00:00 00:00:00", 0},
        DateCase{"NoDates", "", "", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The same content is built in both byte orders, so a field decoded with the wrong order shows up
// as a wrong number or position. The expected positions come from the builder, not from the
// reader.
TEST(TImageInfo, IntelAndMotorolaBlocksGiveTheSamePositionsAndValues) {
    for (const bool bigEndian : {false, true}) {
        test::CameraExifOptions options;
        options.bigEndian = bigEndian;
        options.width = 640;
        options.height = 480;
        const test::CameraExif exif = test::MakeCameraExif(options);
        ExifFile file(exif.payload);
        ASSERT_TRUE(file.result());
        const TImageInfo& info = file.info();
        EXPECT_EQ(info.IsBigEndian, bigEndian);
        EXPECT_EQ(info.DateTimePos, exif.dateTimePos);
        EXPECT_EQ(info.DateOriginalPos, exif.dateOriginalPos);
        EXPECT_EQ(info.DateDigitizedPos, exif.dateDigitizedPos);
        // The Exif directory is walked after IFD0, so its size entries win.
        EXPECT_EQ(info.WidthPos, exif.widthPos);
        EXPECT_EQ(info.HeightPos, exif.heightPos);
        EXPECT_EQ(info.PixelWidth, 640);
        EXPECT_EQ(info.PixelHeight, 480);
        EXPECT_EQ(info.DateText, "2004:12:31 23:59:59");
        EXPECT_EQ(info.MakeText, "NIKON CORPORATION");
        EXPECT_EQ(info.ModelText, "NIKON D70");
        EXPECT_EQ(info.ExifVersionText, "0221");
        EXPECT_EQ(info.UserCommentText, "Beach at dawn");
    }
}

// The four directories are IFD0, Exif, GPS and Interop. Finding a GPS text and an Exif date in one
// list shows that nested entries join the same tag list as those of IFD0.
TEST(TImageInfo, WalksNestedExifGpsAndInteropDirectoriesOnce) {
    const test::CameraExif exif = test::MakeCameraExif();
    ExifFile file(exif.payload);
    ASSERT_TRUE(file.result());
    const TImageInfo& info = file.info();
    EXPECT_EQ(info.VisitedDirectories.size(), 4u);
    EXPECT_EQ(info.TextOfName("GPSLatitude"), "48 Degrees 8 Minutes 22 Seconds");
    EXPECT_EQ(info.TextOfName("DateTimeOriginal"), "2004:12:31 23:59:59");
    EXPECT_EQ(info.IntValueOfName("ExifImageWidth"), 3008);
    EXPECT_EQ(info.IndexOfName("gpsversionid"), -1);  // tag 0 never enters the list
    EXPECT_NE(info.TraceText.find("\r\nDate Time Original = 2004:12:31 23:59:59"), std::string::npos);
}

// IFD0 links to itself and, through the Interop tag, to the second directory, which links back to
// IFD0 and to itself. Without the record of visited places this walk would never end.
TEST(TImageInfo, DirectoryLoopsAreWalkedOnce) {
    TiffBuilder tiff(false);
    const int exif = tiff.AddDirectory();
    tiff.Ascii(0, 0x010F, "Maker").Link(0, 0x8769, 0).Link(0, 0xA005, exif);
    tiff.Ascii(exif, 0x9003, "2004:12:31 23:59:59").Link(exif, 0x8769, 0).Link(exif, 0x8825, exif);
    ExifFile file(test::ExifPayload(tiff.Build()));
    ASSERT_TRUE(file.result());
    const TImageInfo& info = file.info();
    // The GPS link reaches the Exif directory under another kind but at the
    // same place, and is not walked again.
    EXPECT_EQ(info.VisitedDirectories.size(), 2u);
    int makes = 0;
    // A second walk of IFD0 would add its Make entry again, so the count catches a repeat that the
    // directory total alone might hide.
    for (const TTagEntry& entry : info.Tags) makes += entry.Name == "Make";
    EXPECT_EQ(makes, 1);
    EXPECT_DOUBLE_EQ(info.ShotDateTime(), test::DateValue(2004, 12, 31, 23, 59, 59));
}

// The Exif link points to offset 0xFFFF0, far behind the end of this small block. Only that branch
// is dropped: the date in IFD0 is still read and the read as a whole succeeds.
TEST(TImageInfo, DamagedNestedDirectoryIsGivenUpAndTheWalkGoesOn) {
    TiffBuilder tiff(true);
    tiff.Long(0, 0x8769, 0xFFFF0).Ascii(0, 0x0132, "2005:01:02 03:04:05");
    ExifFile file(test::ExifPayload(tiff.Build()));
    EXPECT_TRUE(file.result());
    EXPECT_TRUE(file.data().HasCommentBlock());
    EXPECT_DOUBLE_EQ(file.info().ShotDateTime(), test::DateValue(2005, 1, 2, 3, 4, 5));
}

// In contrast to a bad directory link, a bad value makes the read fail. The Exif block is kept all
// the same, but no comment block is present afterwards.
TEST(TImageInfo, ValuesPointingOutsideTheBlockAreErrors) {
    struct Case {
        const char* name;
        std::uint16_t type;
        // Counts elements, not bytes. In the last case 0x80000001 SHORTs need 0x100000002 bytes,
        // which wraps to 2 in 32 bits and would then seem to fit, so the size check must not be
        // done in 32-bit arithmetic.
        std::uint32_t count;
        std::string value;
    } cases[] = {
        {"OffsetPastTheEnd", 2, 40, std::string("\0\0\x10\0", 4)},
        {"CountPastTheEnd", 7, 0x7FFFFFFF, std::string("\0\0\0\x08", 4)},
        {"CountWithTheTopBitSet", 3, 0x80000001, std::string("\0\0\0\x08", 4)},
    };
    for (const Case& c : cases) {
        TiffBuilder tiff(true);
        tiff.Entry(0, 0x010F, c.type, c.count, c.value);
        ExifFile file(test::ExifPayload(tiff.Build()));
        EXPECT_FALSE(file.result()) << c.name;
        EXPECT_TRUE(file.data().HasExifBlock()) << c.name;
        EXPECT_FALSE(file.data().HasCommentBlock()) << c.name;
    }
}

TEST(TImageInfo, OversizedDirectoryIsNotWalked) {
    TiffBuilder tiff(false);
    const int exif = tiff.AddDirectory();
    tiff.Link(0, 0x8769, exif).Ascii(0, 0x0132, "2005:01:02 03:04:05");
    tiff.Ascii(exif, 0x9003, "2004:12:31 23:59:59");
    std::string block = tiff.Build();
    // The block is in Intel order, so the first byte of the directory is the low byte of its entry
    // count, and the single entry becomes 255.
    block[tiff.DirectoryOffset(exif)] = '\xFF';  // 255 entries in a block of a few dozen bytes
    ExifFile file(test::ExifPayload(block));
    EXPECT_TRUE(file.result());
    // Position 0 means that the entry was not found; found entries have positions from 1 upwards.
    EXPECT_EQ(file.info().DateOriginalPos, 0);
    EXPECT_GT(file.info().DateTimePos, 0);
}

// No directory repeats here, so the record of visited places cannot stop the walk. A limit of 64
// directories does, which also bounds the depth of nested calls.
TEST(TImageInfo, LongChainsOfDirectoriesEndWithoutExhaustingTheStack) {
    TiffBuilder tiff(false);
    int previous = 0;
    for (int i = 0; i < 3000; ++i) {
        const int next = tiff.AddDirectory();
        tiff.Link(previous, 0x8769, next);
        previous = next;
    }
    // A JPEG segment stores its length in two bytes, so the block has to stay below 64 KB to fit
    // into one.
    ExifFile file(test::ExifPayload(tiff.Build().substr(0, 65000)));
    EXPECT_TRUE(file.data().HasExifBlock());
    EXPECT_EQ(file.info().VisitedDirectories.size(), 64u);
}

// Sixty entries of 60000 bytes claim 3.6 million bytes, although the block holds the value just
// once. Copying it for each entry would let a small file demand far more memory than its own size.
TEST(TImageInfo, TheTagListKeepsBoundedValueBytesWhenEntriesShareALongValue) {
    TiffBuilder tiff(false);
    constexpr int kEntries = 60;
    constexpr std::uint32_t kValueLength = 60000;
    // The one long value comes first in the value area, behind the directory.
    const std::uint32_t valueOffset = 8 + 2 + 12 * kEntries + 4;
    tiff.Undefined(0, 0x9C9C, std::string(kValueLength, 'v'));
    for (int i = 1; i < kEntries; ++i) tiff.Entry(0, 0x010E, 7, kValueLength, tiff.U32(valueOffset));
    ExifFile file(test::ExifPayload(tiff.Build()));
    ASSERT_TRUE(file.result());
    const TImageInfo& info = file.info();
    std::size_t kept = 0;
    for (const TTagEntry& entry : info.Tags) kept += entry.RawBytes.size();
    EXPECT_LE(kept, TImageInfo::kMaxTagListBytes);
    // The integer division shows that values are kept whole: an entry that would pass the limit is
    // left out, not shortened to fill the rest.
    EXPECT_EQ(info.TagCount(), static_cast<int>(TImageInfo::kMaxTagListBytes / kValueLength));
    // Every entry is still decoded and traced, with its display text from the value's start.
    std::size_t traced = 0;
    // The first search also checks the shortened text and the line end after it; the later ones
    // count the heading only. Starting at the next character keeps a match from being found twice.
    for (auto at = info.TraceText.find("Image Description = \"" + std::string(49, 'v') + "\r\n");
         at != std::string::npos; at = info.TraceText.find("Image Description = ", at + 1))
        ++traced;
    EXPECT_EQ(traced, static_cast<std::size_t>(kEntries - 1));
}

// Failure is reported as 0, the same number as midnight of 1899-12-30, so callers must treat 0 as
// no date. Earlier dates are negative: 06:00 on the day before is -1 + 0.25 = -0.75.
TEST(TImageInfo, ParseExifDate) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"2005:01:02 03:04:05", test::DateValue(2005, 1, 2, 3, 4, 5)},
        {"2005-01-02T03.04.05", test::DateValue(2005, 1, 2, 3, 4, 5)},  // separators are not checked
        {" 999: 1: 2  3: 4: 5", test::DateValue(999, 1, 2, 3, 4, 5)},   // leading blanks
        {"2004:02:29 23:59:59", test::DateValue(2004, 2, 29, 23, 59, 59)},
        {"1899:12:29 06:00:00", -0.75},
        {"2005:01:02 03:04:0", 0},
        {"2005:01:02 03:04:5x", 0},
        {"2005:00:02 03:04:05", 0},
        {"2005:01:00 03:04:05", 0},
        {"2005:01:02 24:00:00", 0},
        {"0000:01:02 03:04:05", 0},
        {"2005:02:29 03:04:05", 0},
        {"0000:00:00 00:00:00", 0},
        {"    :  :     :  :  ", 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(TImageInfo::ParseExifDate(c.text), c.expected) << c.text;
}

// The type decides how the bytes are taken. Integers are put together in the current byte order,
// so 01 02 gives 1 * 256 + 2 = 258 or 2 * 256 + 1 = 513. Type 5 divides two of them, 28 / 10 =
// 2.8. Text, undefined and float types give 0, as do empty and short input.
TEST(TImageInfo, NumericValueAndBytesToInt) {
    TimgData owner;
    TImageInfo info(owner, 255);
    struct Case {
        bool bigEndian;
        std::string raw;
        int type;
        double expected;
    } cases[] = {
        {true, std::string("\x01\x02", 2), 3, 258},
        {false, std::string("\x01\x02", 2), 3, 513},
        {false, std::string("\xFF\xFF", 2), 8, 65535},  // signed shorts are not sign-extended
        {true, std::string("\x80\0\0\0", 4), 4, -2147483648.0},
        {true, std::string("\x01\x02\x03\x04\x05", 5), 1, 0x02030405},  // cut to 32 bits
        {false, std::string("\x01\x02\x03\x04\x05", 5), 1, 0x04030201},
        {true, std::string("\0\0\0\x1C\0\0\0\x0A", 8), 5, 2.8},
        {false, std::string("\x01\0\0\0\0\0\0\0", 8), 5, 0},  // zero denominator
        {false, std::string("\x01\0\0\0", 4), 10, 0},        // too short for a fraction
        {false, "12", 2, 0},
        {false, "12", 7, 0},
        {false, "1234", 11, 0},
        {false, "", 3, 0},
    };
    for (const Case& c : cases) {
        // The byte order is state of the object, normally a result of reading the block, and has
        // to be set before the conversion.
        info.IsBigEndian = c.bigEndian;
        EXPECT_DOUBLE_EQ(info.NumericValue(c.raw, c.type), c.expected) << c.type << " " << c.raw.size();
    }
}

// The value is split into elements of its type, which are formatted one by one and joined with a
// comma and a blank.
TEST(TImageInfo, FormatValue) {
    TimgData owner;
    TImageInfo info(owner, 255);
    info.IsBigEndian = true;
    // Pairs of number and text. A number missing from the map gives an empty text but keeps its
    // separator, so 2 and 7 become "Inch, ".
    const std::string units = "1:None Specified,2:Inch,3:Centimeter";
    struct Case {
        std::string raw;
        int type;
        // The pattern picks the form of a fraction: %0.1f gets the quotient, 28/10 as 2.8, while
        // %s gets the text 1/60.
        std::string map, pattern, expected;
    } cases[] = {
        {std::string("\0\x02\0\x03", 4), 3, "", "", "2, 3"},
        {std::string("\0\x02\0\x07", 4), 3, units, "", "Inch, "},
        {std::string("\0\0\0\x1C\0\0\0\x0A", 8), 5, "", "F%0.1f", "F2.8"},
        {std::string("\0\0\0\x01\0\0\0\x3C", 8), 5, "", "%s sec", "1/60 sec"},
        {"abcd", 11, "", "", "-9999.99"},
        {"ab", 2, "", "", "?, ?"},
        {"ab", 0, "", "", "0"},
        {std::string(300, '\x01'), 1, "", "", [] {
             std::string s = "1";
             for (int i = 1; i < 128; ++i) s += ", 1";
             return s;
         }()},
    };
    for (const Case& c : cases) EXPECT_EQ(info.FormatValue(c.raw, c.type, c.map, c.pattern), c.expected);
}

// The focal length is scaled by the ratio of the diagonals of a 36 x 24 mm frame and the sensor.
// Sensor sides come from pixels divided by resolution, here one inch or 25.4 mm each, giving a
// diagonal of 35.92 mm.
TEST(TImageInfo, DerivesThe35mmFocalLength) {
    TiffBuilder tiff(false);
    const int exif = tiff.AddDirectory();
    tiff.Link(0, 0x8769, exif);
    tiff.Rational(exif, 0x920A, 50, 1)
        .Short(exif, 0xA210, 2)
        .Rational(exif, 0xA20E, 3008, 1)  // 3008 pixels per inch: the sensor is one inch wide
        .Rational(exif, 0xA20F, 2000, 1)
        .Short(exif, 0xA002, 3008)
        .Short(exif, 0xA003, 2000);
    ExifFile file(test::ExifPayload(tiff.Build()));
    ASSERT_TRUE(file.result());
    // 43.26661531 / sqrt(25.4^2 + 25.4^2) * 50
    EXPECT_EQ(file.info().TextOfName("FocalLengthIn35mmFilm"), "60.22");
    // The derived entry is not in the block; it is appended behind the entries that were read.
    EXPECT_EQ(file.info().Tags.back().Pattern, "%s mm");
}

}  // namespace
}  // namespace kavel
