// Display texts of decoded entries, from blocks built in both byte orders.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "metadata/ExifFormatters.h"
#include "metadata/ExifTagTable.h"
#include "metadata/TImageInfo.h"
#include "metadata/TimgData.h"
#include "support/ExifFile.h"
#include "support/TiffBuilder.h"

namespace kavel {
namespace {

using test::ExifFile;
using test::TiffBuilder;
using namespace std::string_literals;

enum Directory { kIfd0, kExif, kGps };

// One entry to put into a block and the text it must give. The same case runs in both byte orders,
// so nothing in it may depend on the order.
struct DisplayCase {
    const char* name;
    Directory directory;
    std::uint16_t tag;
    std::uint16_t type;
    // Counts values of the type, not bytes: a GPS angle has count 3 and takes 3 * 8 = 24 bytes.
    std::uint32_t count;
    // A function, because the byte order is known only once the test has made its builder.
    std::function<std::string(const TiffBuilder&)> value;
    std::string expected;
    // The label in the trace, which can differ from the name in the tag list.
    const char* caption;
};

// For values made of single bytes, which look the same in both byte orders.
std::function<std::string(const TiffBuilder&)> bytes(std::string value) {
    return [value](const TiffBuilder&) { return value; };
}

std::function<std::string(const TiffBuilder&)> shortValue(std::uint16_t value) {
    return [value](const TiffBuilder& t) { return t.U16(value); };
}

// Fractions as numerator, denominator pairs.
std::function<std::string(const TiffBuilder&)> fractions(std::vector<std::uint32_t> terms) {
    return [terms](const TiffBuilder& t) {
        std::string value;
        // Terms are unsigned, so a negative one is given as its two's complement: 0xFFFFFFFF is -1
        // when the entry's type is signed.
        for (const std::uint32_t term : terms) value += t.U32(term);
        return value;
    };
}

// A Windows XP text tag: UTF-16LE with a closing zero character.
std::string utf16le(const std::string& latin1) {
    std::string value;
    // Each Latin-1 character has the same number in UTF-16, so its low byte is the character
    // itself and its high byte is zero.
    for (const char c : latin1) value += std::string{c, '\0'};
    return value + "\0\0"s;
}

// The same tag number means different things in the two tables, so the directory decides where to
// look. IFD0 and the Exif directory share one table.
std::string nameOf(std::uint16_t tag, Directory directory) {
    return directory == kGps ? FindTag(tag, kGpsDirectory).Name : FindTag(tag, kExifDirectory).Name;
}

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const DisplayCase& c, std::ostream* out) { *out << c.name; }

class DisplayText : public testing::TestWithParam<std::tuple<DisplayCase, bool>> {};

TEST_P(DisplayText, OfTheDecodedEntryAndItsTraceLine) {
    const auto& [c, bigEndian] = GetParam();
    TiffBuilder tiff(bigEndian);
    const int exif = tiff.AddDirectory();
    const int gps = tiff.AddDirectory();
    // Both directories are linked in every case, even if the entry goes elsewhere and they stay
    // empty.
    tiff.Link(0, 0x8769, exif).Link(0, 0x8825, gps);
    const int directory = c.directory == kIfd0 ? 0 : c.directory == kExif ? exif : gps;
    tiff.Entry(directory, c.tag, c.type, c.count, c.value(tiff));
    ExifFile file(test::ExifPayload(tiff.Build()));
    ASSERT_TRUE(file.result());
    const TImageInfo& info = file.info();
    const std::string name = nameOf(c.tag, c.directory);
    // A missing name also reads as an empty text, so without this check the cases that expect ""
    // would pass on an entry that was never listed.
    ASSERT_GE(info.IndexOfName(name), 0) << name;
    EXPECT_EQ(info.TextOfName(name), c.expected);
    // The line break in front ties the caption to the start of a line. What follows the expected
    // text is not checked.
    EXPECT_NE(info.TraceText.find("\r\n"s + c.caption + " = " + c.expected), std::string::npos) << info.TraceText;
}

// Minutes of 815/100 are 8.15, which gives 8 minutes and 0.15 * 60 = 9 seconds; a time of 3050/100
// seconds rounds to the even 30. Flash values are sums of bits: 25 is 1 + 8 + 16, fired in auto
// mode. A shutter speed value v stands for 2^-v seconds: 6 gives 1/64, and -1 gives 2 seconds. An
// ASCII entry loses its last byte, and other unprintable characters become dots, hence "Gimp." for
// a text closed by two zeros. An odd last byte of a Windows text is dropped.
const DisplayCase kCases[] = {
    {"GpsLatitudeInDegreesMinutesSeconds", kGps, 0x0002, 5, 3, fractions({48, 1, 8, 1, 22, 1}),
     "48 Degrees 8 Minutes 22 Seconds", "GPSLatitude"},
    {"GpsLatitudeWithSecondsInTheMinutes", kGps, 0x0002, 5, 3, fractions({48, 1, 815, 100, 0, 1}),
     "48 Degrees 8 Minutes 9 Seconds", "GPSLatitude"},
    {"GpsDestLongitude", kGps, 0x0016, 5, 3, fractions({11, 1, 3050, 100, 0, 1}), "11 Degrees 30 Minutes 30 Seconds",
     "GPSDest Longitude"},
    {"GpsTimeStampRoundsHalfToEven", kGps, 0x0007, 5, 3, fractions({14, 1, 5, 1, 3050, 100}), "14:5:30",
     "GPSTime Stamp"},
    {"GpsAltitudeRefFromItsMap", kGps, 0x0005, 1, 1, bytes("\0"s), "Sealevel", "GPSAltitude Ref"},
    {"GpsDifferentialIsInTheTable", kGps, 0x001E, 3, 1, shortValue(1), "1", "GPSDifferential"},
    {"ExposureTime", kExif, 0x829A, 5, 1, fractions({1, 60}), "1/60 sec", "Exposure Time"},
    {"FNumber", kExif, 0x829D, 5, 1, fractions({28, 10}), "F2.8", "FNumber"},
    {"FocalLength", kExif, 0x920A, 5, 1, fractions({50, 1}), "50.00 mm", "Focal Length"},
    {"XResolution", kIfd0, 0x011A, 5, 1, fractions({72, 1}), "72.00", "XResolution"},
    {"FlashAutoMode", kExif, 0x9209, 3, 1, shortValue(25), "On, auto mode", "Flash"},
    {"FlashEveryBit", kExif, 0x9209, 3, 1, shortValue(0x5F), "On, strobe return, auto mode, red-eye reduction", "Flash"},
    {"FlashNoFunction", kExif, 0x9209, 3, 1, shortValue(32), "Off, no flash function", "Flash"},
    {"FlashSuppressedWithoutReturn", kExif, 0x9209, 3, 1, shortValue(16 + 4), "Off, no strobe return, surpressed",
     "Flash"},
    {"ShutterSpeedValueOfASixtyFourth", kExif, 0x9201, 10, 1, fractions({6, 1}), "0.0156 sec (1/64)",
     "Shutter Speed Value"},
    {"ShutterSpeedValueAboveHalfASecond", kExif, 0x9201, 10, 1, fractions({1, 2}), "0.7071 sec",
     "Shutter Speed Value"},
    {"ShutterSpeedValueOfTwoSeconds", kExif, 0x9201, 10, 1, fractions({0xFFFFFFFF, 1}), "2.0000 sec",
     "Shutter Speed Value"},
    {"OrientationFromItsMap", kIfd0, 0x0112, 3, 1, shortValue(6), "CounterClockwise 90\u00B0", "Orientation"},
    {"OrientationMissingFromTheMap", kIfd0, 0x0112, 3, 1, shortValue(2), "", "Orientation"},
    {"MapEntryAfterABlankIsNotFound", kIfd0, 0x0106, 3, 1, shortValue(2), "", "Photometric Interpretation"},
    {"FirstMapEntry", kIfd0, 0x0106, 3, 1, shortValue(1), "Monochrome", "Photometric Interpretation"},
    {"UndefinedDigits", kExif, 0xA000, 7, 4, bytes("0100"), "\"0100\"", "Flash Pix Version"},
    {"UndefinedCutAtItsFirstZeroByte", kExif, 0xA302, 7, 6, bytes("ab\0cd\1"s), "\"ab\"", "CFAPattern"},
    {"ComponentsConfigurationYCbCr", kExif, 0x9101, 7, 4, bytes("\1\2\3\0"s), "YCbCr", "Components Configuration"},
    {"ComponentsConfigurationRgb", kExif, 0x9101, 7, 4, bytes("\4\5\6\0"s), "RGB", "Components Configuration"},
    {"WindowsTitle", kIfd0, 0x9C9B, 1, 10, bytes(utf16le("Dune")), "Dune", "Title"},
    {"WindowsAuthorLatinLetter", kIfd0, 0x9C9D, 1, 8, bytes(utf16le("Jos\xE9")), "Jos\u00E9", "Author"},
    {"WindowsKeywordsOddByteCount", kIfd0, 0x9C9E, 1, 5, bytes("a\0b\0c"s), "ab", "Keywords"},
    {"AsciiWithoutItsZeroByte", kIfd0, 0x0131, 2, 6, bytes("Gimp\0\0"s), "Gimp.", "Software"},
    {"AsciiCutToFiftyPrintableCharacters", kIfd0, 0x010E, 2, 61,
     bytes("\t" + std::string(59, 'x') + "\0"s), "." + std::string(49, 'x'), "Image Description"},
    {"IntegerList", kIfd0, 0x0102, 3, 3, [](const TiffBuilder& t) { return t.U16(8) + t.U16(8) + t.U16(8); },
     "8, 8, 8", "Bits Per Sample"},
    {"RationalWithMapAppendsTheTextOfTheWholeList", kIfd0, 0x011B, 5, 1, fractions({300, 1}), "300.00",
     "YResolution"},
    {"FloatIsNotDecoded", kIfd0, 0x0118, 11, 1, bytes("\1\2\3\4"), "-9999.99", "Min Sample Value"},
};

// Combine runs each case twice, once per byte order.
INSTANTIATE_TEST_SUITE_P(Examples, DisplayText, testing::Combine(testing::ValuesIn(kCases), testing::Bool()),
                         [](const auto& info) {
                             // The suffix keeps the two runs of a case apart. GoogleTest wants
                             // unique names of letters, digits and underscores, so case names must
                             // not hold blanks.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Motorola" : "Intel");
                         });

TEST(DisplayText, UserCommentIsTheTextAfterItsCharacterCode) {
    TiffBuilder tiff(false);
    const int exif = tiff.AddDirectory();
    // Eight bytes of character code come before 15 bytes of text. The white space around the text
    // is trimmed from the result but still counts in the length.
    tiff.Link(0, 0x8769, exif).Undefined(exif, 0x9286, "ASCII\0\0\0"s + "\t Lake shore \n\0"s);
    ExifFile file(test::ExifPayload(tiff.Build()));
    ASSERT_TRUE(file.result());
    EXPECT_EQ(file.info().UserCommentText, "Lake shore");
    EXPECT_EQ(file.info().TextOfName("UserComment"), "Lake shore");
    EXPECT_EQ(file.info().UserCommentLen, 14);  // the last byte is left out
    EXPECT_NE(file.info().TraceText.find("\r\nUser Comment = Lake shore"), std::string::npos);
}

// Entries ahead of the failing one stay listed, the failing one and those behind it are dropped,
// and the other directory and the overall result are not affected.
TEST(DisplayText, AFormatterThatCannotReadItsValueGivesUpTheDirectory) {
    TiffBuilder tiff(true);
    const int exif = tiff.AddDirectory();
    tiff.Link(0, 0x8769, exif).Ascii(0, 0x0132, "2005:01:02 03:04:05");
    tiff.Rational(exif, 0x829A, 1, 60);
    tiff.Entry(exif, 0x9209, 3, 2, tiff.U16(25) + tiff.U16(0));  // "25, 0" is no flash value
    // Has a higher tag than the flash entry, so it belongs to the part that is given up.
    tiff.Rational(exif, 0x920A, 50, 1);
    ExifFile file(test::ExifPayload(tiff.Build()));
    ASSERT_TRUE(file.result());
    EXPECT_EQ(file.info().TextOfName("ExposureTime"), "1/60 sec");
    EXPECT_EQ(file.info().IndexOfName("Flash"), -1);
    EXPECT_EQ(file.info().IndexOfName("FocalLength"), -1);
    EXPECT_EQ(file.info().TextOfName("DateTime"), "2005:01:02 03:04:05");
}

TEST(DisplayText, TagsMissingFromTheTableAreTracedButNotListed) {
    TiffBuilder tiff(false);
    // Both entries are decoded, but the first has no row of its own in the table and takes the
    // name of the default row.
    tiff.Short(0, 0x1234, 7).Ascii(0, 0x010F, "Maker");
    ExifFile file(test::ExifPayload(tiff.Build()));
    ASSERT_TRUE(file.result());
    ASSERT_EQ(file.info().TagCount(), 1);
    EXPECT_EQ(file.info().Tags[0].Name, "Make");
    EXPECT_NE(file.info().TraceText.find("\r\nUnknown = 7"), std::string::npos);
}

TEST(DisplayText, TagListEntriesCarryTheirValue) {
    TiffBuilder tiff(true);
    tiff.Short(0, 0x0112, 6).Rational(0, 0x011A, 72, 1);
    const std::string block = tiff.Build();
    ExifFile file(test::ExifPayload(block));
    ASSERT_TRUE(file.result());
    const TImageInfo& info = file.info();
    // The lookup ignores case: the stored name is "Orientation".
    const TTagEntry& orientation = info.Tags.at(static_cast<std::size_t>(info.IndexOfName("orientation")));
    EXPECT_EQ(orientation.Format, 3);
    EXPECT_EQ(orientation.ByteCount, 2);
    // Raw bytes keep the order of the file, here high byte first.
    EXPECT_EQ(orientation.RawBytes, "\0\6"s);
    // Two bytes fit into the entry itself, so the value stands in its own field and not elsewhere
    // in the block. SegmentPosition turns the block offset into the scale that ValuePos uses.
    EXPECT_EQ(orientation.ValuePos, test::SegmentPosition(tiff.FieldOffset(0, 0x0112)));
    EXPECT_EQ(info.IntValueOfName("Orientation"), 6);
    EXPECT_DOUBLE_EQ(info.ValueOfName("XResolution"), 72);
    // Unknown names give zero or an empty text, not an error, so a caller who must tell them from
    // real values needs IndexOfName.
    EXPECT_EQ(info.IntValueOfName("NoSuchName"), 0);
    EXPECT_EQ(info.TextOfName("NoSuchName"), "");
}

// The formatters take the text the decoder has made, with its quotes or its comma-separated
// numbers, not the raw bytes of the entry.
TEST(DisplayText, FormattersOnTheirOwn) {
    EXPECT_EQ(FormatComponentsConfiguration("\""), "");
    // Codes 1, 3 and 4 give Y, Cr and R; the 7 stands for no component and is skipped.
    EXPECT_EQ(FormatComponentsConfiguration("\"\1\7\3\4\""), "YCrR");
    // An unreadable fraction counts as 0, and 2^0 is one second.
    EXPECT_EQ(FormatShutterSpeed("not a fraction"), "1.0000 sec");
    // 2^-10 is 1/1024 = 0.00098, shown with four decimals.
    EXPECT_EQ(FormatShutterSpeed("10/1"), "0.0010 sec (1/1024)");
    // This exception is what makes the reader give up a directory, as tested above.
    EXPECT_THROW(FormatFlash("On"), std::invalid_argument);
    // Five characters are fewer than the eight of the character code, so no text is left.
    EXPECT_EQ(FormatUserComment("short"), "");
    // The numbers are byte pairs, low byte first: 72 is H, 105 is i, and the pair of zeros ends
    // the text.
    EXPECT_EQ(FormatWindowsText("72, 0, 105, 0, 0, 0"), "Hi");
    EXPECT_THROW(FormatWindowsText("\"x, y\""), std::invalid_argument);
    // Parts missing from the list count as zero.
    EXPECT_EQ(FormatGpsAngle("48/1"), "48 Degrees 0 Minutes 0 Seconds");
    EXPECT_EQ(FormatGpsTime(""), "0:0:0");
}

}  // namespace
}  // namespace kavel
