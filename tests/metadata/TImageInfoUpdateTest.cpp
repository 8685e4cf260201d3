/*
 * Checks the edits that TImageInfo makes inside an Exif block already read: dates, sizes,
 * orientation and removal of the location. ExifFile reads a built block first, because the edits
 * rely on the positions and the byte order found by that walk. The edit then works on the segment
 * bytes, which are compared with the original copy. The block never changes its length, and bytes
 * outside the edited fields must stay as they were, since other entries refer to their values by
 * offset.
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

// Each range is a first position, counted from 1, and a length. Bytes inside the ranges may differ
// but need not, so callers check the new content separately. The function returns void because the
// ASSERT macros leave it with a plain return.
void expectOnlyChanged(const std::string& before, const std::string& after, std::vector<std::pair<int, int>> ranges) {
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const int pos = static_cast<int>(i) + 1;
        const bool inside = std::any_of(ranges.begin(), ranges.end(),
                                        [pos](auto r) { return pos >= r.first && pos < r.first + r.second; });
        if (!inside) {
            ASSERT_EQ(before[i], after[i]) << "byte at position " << pos;
        }
    }
}

TEST(TImageInfoUpdate, ShiftingTheShotDateRewritesAllThreeDatesInPlace) {
    test::CameraExifOptions options;
    options.dateTime = "2004:07:01 23:30:00";
    options.dateOriginal = "2004:07:01 23:30:00";
    options.dateDigitized = "2004:07:01 23:30:00";
    const test::CameraExif exif = test::MakeCameraExif(options);
    ExifFile block(exif.payload);
    TImageInfo& info = block.info();

    // Dates count in days, so 1.0 / 24 is one hour. It carries 23:30 past midnight, which changes
    // the day as well as the time. The result is the number of dates rewritten.
    EXPECT_EQ(info.ShiftDates(1.0 / 24), 3);

    for (const int pos : {exif.dateTimePos, exif.dateOriginalPos, exif.dateDigitizedPos})
        EXPECT_EQ(block.at(pos, 20), std::string("2004:07:02 00:30:00\0", 20));
    // Only the 19 characters of a date are written; the zero byte that ends the text is not
    // touched.
    expectOnlyChanged(block.original(), block.segment(),
                      {{exif.dateTimePos, 19}, {exif.dateOriginalPos, 19}, {exif.dateDigitizedPos, 19}});
    // The shot date follows the edit without the block being read again.
    EXPECT_DOUBLE_EQ(info.ShotDateTime(), test::DateValue(2004, 7, 2, 0, 30, 0));
}

// A date is written only where its 19 characters fit. The short DateTime is passed over and left
// out of the count, while the original date beside it is still shifted.
TEST(TImageInfoUpdate, DatesThatDoNotFitAreLeftAlone) {
    TiffBuilder tiff(false);
    const int exif = tiff.AddDirectory();
    tiff.Ascii(0, 0x0132, "2005:01:02").Link(0, 0x8769, exif);  // 11 bytes: too short for a date
    tiff.Ascii(exif, 0x9003, "2004:12:31 23:59:59");
    ExifFile block(test::ExifPayload(tiff.Build()));
    TImageInfo& info = block.info();
    const int originalPos = info.DateOriginalPos;

    // The shift is the distance between two dates, so the stored one lands exactly on the first.
    EXPECT_EQ(info.ShiftDates(test::DateValue(2010, 10, 10, 10, 10, 10) - test::DateValue(2004, 12, 31, 23, 59, 59)), 1);
    EXPECT_EQ(block.at(info.DateTimePos, 11), std::string("2005:01:02\0", 11));
    EXPECT_EQ(block.at(originalPos, 19), "2010:10:10 10:10:10");

    const std::string before = block.segment();
    // Just 11 bytes remain from this position to the end, too few for 19 characters.
    const int nearEnd = static_cast<int>(before.size()) - 10;
    EXPECT_FALSE(info.WriteDateAt(nearEnd, test::DateValue(2010, 10, 10, 10, 10, 10)));
    // A billion days is more than two million years, which does not fit the fixed four digits.
    EXPECT_FALSE(info.WriteDateAt(originalPos, 1e9));  // no four-digit year
    EXPECT_EQ(block.segment(), before);
}

TEST(TImageInfoUpdate, DateTextIsZeroPaddedWithFixedSeparators) {
    TiffBuilder tiff(false);
    tiff.Ascii(0, 0x0132, "2005:01:02 03:04:05");
    ExifFile block(test::ExifPayload(tiff.Build()));
    // 23:59:59.9996 rounds to the next day's midnight before the fields are taken.
    block.info().WriteDateAt(block.info().DateTimePos, test::DateValue(987, 6, 5, 23, 59, 59) + 0.9996 / 86400);
    EXPECT_EQ(block.at(block.info().DateTimePos, 19), "0987:06:06 00:00:00");
}

struct SizeCase {
    const char* name;
    bool bigEndian;
    // Selects LONG entries for the sizes instead of SHORT ones.
    bool longSizes;
    int newWidth, newHeight;
    std::string widthBytes, heightBytes;  // the value fields afterwards
};

class AdjustSize : public testing::TestWithParam<SizeCase> {};

TEST_P(AdjustSize, RewritesTheValueFieldsInTheirOwnTypeAndOrder) {
    const SizeCase& c = GetParam();
    test::CameraExifOptions options;
    options.bigEndian = c.bigEndian;
    options.longSizes = c.longSizes;
    const test::CameraExif exif = test::MakeCameraExif(options);
    ExifFile block(exif.payload);

    // The height comes first and the width second, the reverse of the order in SizeCase.
    block.info().AdjustDimensions(c.newHeight, c.newWidth);

    // The whole four-byte field is compared. A SHORT takes the first two bytes in either byte
    // order, and the other two stay zero.
    EXPECT_EQ(block.at(exif.widthPos, 4), c.widthBytes);
    EXPECT_EQ(block.at(exif.heightPos, 4), c.heightBytes);
    expectOnlyChanged(block.original(), block.segment(), {{exif.widthPos, 4}, {exif.heightPos, 4}});
    // Unlike WriteOrientation, this edit does not update the numbers held by the object.
    EXPECT_EQ(block.info().PixelWidth, 3008);  // the values read stay
}

// A SHORT ends at 65535, so 70000 leaves the old width 3008 (0B C0) in place while the height is
// still written. As a LONG in Motorola order 70000 is 00 01 11 70. Width and height are thus
// handled independently.
INSTANTIATE_TEST_SUITE_P(
    Sizes, AdjustSize,
    testing::Values(
        SizeCase{"MotorolaShorts", true, false, 160, 107, std::string("\0\xA0\0\0", 4), std::string("\0\x6B\0\0", 4)},
        SizeCase{"IntelLongs", false, true, 160, 107, std::string("\xA0\0\0\0", 4), std::string("\x6B\0\0\0", 4)},
        SizeCase{"SameSizeChangesNothing", false, false, 3008, 2000, std::string("\xC0\x0B\0\0", 4),
                 std::string("\xD0\x07\0\0", 4)},
        SizeCase{"ShortCannotHoldTheWidth", true, false, 70000, 107, std::string("\x0B\xC0\0\0", 4),
                 std::string("\0\x6B\0\0", 4)},
        SizeCase{"LongTakesTheWidth", true, true, 70000, 107, std::string("\0\x01\x11\x70", 4),
                 std::string("\0\0\0\x6B", 4)}),
    [](const auto& info) { return std::string(info.param.name); });

// The two entries differ in type, so one edit has to write 160 as two bytes and 120 as four.
TEST(TImageInfoUpdate, SizeEntriesOfIfd0AreUsedWithoutExifDirectorySizes) {
    TiffBuilder tiff(true);
    tiff.Short(0, 0x0100, 2048).Long(0, 0x0101, 1536);
    ExifFile block(test::ExifPayload(tiff.Build()));
    block.info().AdjustDimensions(120, 160);
    EXPECT_EQ(block.at(block.info().WidthPos, 2), std::string("\0\xA0", 2));
    EXPECT_EQ(block.at(block.info().HeightPos, 4), std::string("\0\0\0\x78", 4));
}

TEST(TImageInfoUpdate, SizeEntriesWhoseFieldIsNoValueStayUnchanged) {
    TiffBuilder tiff(false);
    // Three SHORTs do not fit the field, which then holds their offset; a
    // single BYTE is shorter than a LONG would be.
    tiff.Entry(0, 0x0100, 3, 3, tiff.U16(2048) + tiff.U16(1) + tiff.U16(1)).Entry(0, 0x0101, 1, 1, "\x40");
    ExifFile block(test::ExifPayload(tiff.Build()));
    // Makes sure that a width entry was read at all; otherwise the unchanged block would prove
    // nothing.
    ASSERT_GT(block.info().PixelWidth, 0);
    block.info().AdjustDimensions(120, 160);
    EXPECT_EQ(block.segment(), block.original());
}

struct OrientationCase {
    const char* name;
    bool bigEndian;
    std::uint16_t type;
    std::uint32_t count;
    std::uint16_t stored;
    // Is 0 when the entry is missing or not accepted.
    int read;       // the value the walk gives
    bool writable;  // whether 6 can be stored in its place
};

class OrientationEntry : public testing::TestWithParam<OrientationCase> {};

// The two nested directories carry orientations 3 and 5. They are walked after IFD0 but must
// neither replace its value nor be rewritten.
TEST_P(OrientationEntry, IsReadFromIfd0AndRewrittenInItsTwoBytesOnly) {
    const OrientationCase& c = GetParam();
    TiffBuilder tiff(c.bigEndian);
    const int exif = tiff.AddDirectory();
    const int thumbnail = tiff.AddDirectory();
    // The SHORT is doubled so that the cut in the next statement can supply one or two of them: 2
    // bytes for a count of 1 and 4 bytes for a count of 2.
    const std::string value = c.type == 3 ? tiff.U16(c.stored) + tiff.U16(c.stored) : tiff.U32(c.stored);
    tiff.Entry(0, 0x0112, c.type, c.count, value.substr(0, c.count * (c.type == 3 ? 2 : 4)))
        .Link(0, 0x8769, exif)
        .Short(exif, 0x0112, 3)
        .Link(0, 0x8825, thumbnail)
        .Short(thumbnail, 0x0112, 5);
    ExifFile block(test::ExifPayload(tiff.Build()));
    TImageInfo& info = block.info();
    ASSERT_EQ(info.Orientation, c.read);

    EXPECT_EQ(info.WriteOrientation(6), c.writable);
    if (!c.writable) {
        EXPECT_EQ(block.segment(), block.original());
        return;
    }
    // The builder gives offsets within the TIFF block; they are converted to positions in the
    // segment before the comparison.
    const int pos = test::SegmentPosition(tiff.FieldOffset(0, 0x0112));
    EXPECT_EQ(info.OrientationPos, pos);
    EXPECT_EQ(block.at(pos, 2), tiff.U16(6));
    EXPECT_EQ(info.Orientation, 6);
    expectOnlyChanged(block.original(), block.segment(), {{pos, 2}});
}

// Accepted is a single SHORT from 1 to 8. The value 9 is out of range, and the last two cases hold
// a valid 6 in the wrong type or count, so they read as 0 and cannot be written.
INSTANTIATE_TEST_SUITE_P(
    Entries, OrientationEntry,
    testing::Values(OrientationCase{"IntelShort", false, 3, 1, 8, 8, true},
                    OrientationCase{"MotorolaShort", true, 3, 1, 1, 1, true},
                    OrientationCase{"NoOrientationValue", false, 3, 1, 9, 0, false},
                    OrientationCase{"LongIsNotTheEntry", true, 4, 1, 6, 0, false},
                    OrientationCase{"TwoShortsAreNotTheEntry", false, 3, 2, 6, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing entry is not added, as that would need room in the directory; the call reports false.
TEST(TImageInfoUpdate, BlockWithoutOrientationTakesNone) {
    TiffBuilder tiff(false);
    tiff.Ascii(0, 0x010F, "Maker");
    ExifFile block(test::ExifPayload(tiff.Build()));
    EXPECT_EQ(block.info().Orientation, 0);
    EXPECT_FALSE(block.info().WriteOrientation(1));
    EXPECT_EQ(block.segment(), block.original());
}

class LocationRemoval : public testing::TestWithParam<bool> {};

// The coordinates are three fractions of 8 bytes, 24 in all, so they lie outside the directory.
// Clearing the directory alone would leave them readable in the file, which is why both areas are
// checked.
TEST_P(LocationRemoval, BlanksTheGpsDirectoryAndItsValuesInPlace) {
    TiffBuilder tiff(GetParam());
    const int gps = tiff.AddDirectory();
    const std::string degrees = tiff.U32(48) + tiff.U32(1) + tiff.U32(8) + tiff.U32(1) + tiff.U32(22) + tiff.U32(1);
    tiff.Ascii(0, 0x010F, "Maker").Link(0, 0x8825, gps);
    tiff.Entry(gps, 0x0000, 1, 4, std::string("\2\2\0\0", 4)).Ascii(gps, 0x0001, "N").Entry(gps, 0x0002, 5, 3, degrees);
    tiff.Ascii(gps, 0x0003, "E").Entry(gps, 0x0004, 5, 3, degrees);
    ExifFile block(test::ExifPayload(tiff.Build()));
    TImageInfo& info = block.info();
    ASSERT_TRUE(info.HasLocation);

    EXPECT_TRUE(info.RemoveLocation());
    const int directory = test::SegmentPosition(tiff.DirectoryOffset(gps));
    // The range covers the entry count and five entries, which also hold the short values such as
    // "N".
    const std::vector<std::pair<int, int>> blanked = {{directory, 2 + 12 * 5},
                                                      {test::SegmentPosition(tiff.ValueOffset(gps, 0x0002)), 24},
                                                      {test::SegmentPosition(tiff.ValueOffset(gps, 0x0004)), 24}};
    // IFD0 loses its pointer, the last entry: the link to IFD1 moves up into its place.
    const int ifd0 = test::SegmentPosition(tiff.DirectoryOffset(0));
    // The value field starts 8 bytes into its entry, after tag, type and count, so stepping back 8
    // gives the start of the entry.
    const int pointer = test::SegmentPosition(tiff.FieldOffset(0, 0x8825)) - 8;
    std::vector<std::pair<int, int>> changed = blanked;
    changed.insert(changed.end(), {{ifd0, 2}, {pointer, 16}});
    expectOnlyChanged(block.original(), block.segment(), changed);
    for (const auto& [pos, count] : blanked) EXPECT_EQ(block.at(pos, count), std::string(count, '\0'));
    EXPECT_EQ(block.at(ifd0, 2), tiff.U16(1));
    // The link to the next directory has to follow the last entry directly. It moves up 12 bytes,
    // and the room it leaves is zeroed. The -1 turns a position into a string index.
    EXPECT_EQ(block.at(pointer, 16), block.original().substr(pointer + 12 - 1, 4) + std::string(12, '\0'));

    // Reading the edited block again shows that it is still well formed. The two bytes dropped are
    // the segment length, which ExifFile does not expect in its payload.
    ExifFile again(block.segment().substr(2));
    EXPECT_FALSE(again.info().HasLocation);
    EXPECT_EQ(again.info().MakeText, "Maker");
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, LocationRemoval, testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Motorola" : "Intel"); });

TEST(TImageInfoUpdate, BlockWithoutGpsDirectoryHasNoLocationToRemove) {
    TiffBuilder tiff(false);
    tiff.Ascii(0, 0x010F, "Maker");
    ExifFile block(test::ExifPayload(tiff.Build()));
    EXPECT_FALSE(block.info().HasLocation);
    EXPECT_FALSE(block.info().RemoveLocation());
    EXPECT_EQ(block.segment(), block.original());
}

// Both edits find no positions to write to; ShiftDates reports this as a count of 0.
TEST(TImageInfoUpdate, BlockWithoutSizeOrDatesIsNotChanged) {
    TiffBuilder tiff(false);
    tiff.Ascii(0, 0x010F, "Maker");
    ExifFile block(test::ExifPayload(tiff.Build()));
    block.info().AdjustDimensions(120, 160);
    EXPECT_EQ(block.info().ShiftDates(1), 0);
    EXPECT_EQ(block.segment(), block.original());
}

}  // namespace
}  // namespace kavel
