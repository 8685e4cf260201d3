/*
 * Checks the two constant tables that describe the known tags, one for the Exif directories and
 * one for GPS, and the lookups that use them. FindTag picks the table by directory kind and falls
 * back to a default row, so it gives a row for any tag. Captions are either stored in a row or
 * made from its name by SplitCaption, and both ways are tested.
 */
#include "metadata/ExifTagTable.h"

#include <gtest/gtest.h>

#include <string>

namespace kavel {
namespace {

// The 250 tag rows have the indexes 0 to 249, and the default row has index 250. A new row has to
// go to its sorted place, and the numbers here have to follow.
TEST(ExifTagTable, HasItsTagRowsInAscendingOrderAndTheDefaultRowLast) {
    const auto& table = ExifTagTable();
    // Fatal on failure, because the fixed indexes below would otherwise reach past a shorter
    // table.
    ASSERT_EQ(table.size(), 251u);
    EXPECT_EQ(table.front().Tag, 0x0001);
    EXPECT_EQ(table.front().Name, "InteroperabilityIndex");
    EXPECT_EQ(table[249].Tag, 0xA420);
    EXPECT_EQ(table[249].Name, "ImageUniqueID");
    // The default row breaks the ascending order with its tag 0, so the loop below stops before
    // it.
    EXPECT_EQ(table.back().Tag, 0);
    EXPECT_EQ(table.back().Name, "Unknown");
    // A row out of place or written twice breaks the order.
    for (std::size_t i = 1; i + 1 < table.size(); ++i)
        EXPECT_LT(table[i - 1].Tag, table[i].Tag) << table[i].Name;
}

TEST(ExifTagTable, GpsTableHasOneRowPerTagInOrder) {
    const auto& table = GpsTagTable();
    ASSERT_EQ(table.size(), 31u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        // In this table the index is the tag itself, so the 31 rows cover 0x00 to 0x1E without a
        // gap.
        EXPECT_EQ(table[i].Tag, i) << table[i].Name;
        EXPECT_EQ(table[i].Name.substr(0, 3), "GPS") << table[i].Name;
    }
    EXPECT_EQ(table[0x17].Name, "GPSDestBearingkRef");
    EXPECT_EQ(table[0x1E].Name, "GPSDifferential");
}

TEST(ExifTagTable, OnlyTheDefinitionFieldsAreFilled) {
    // The fields that must be zero or empty here are those that describe one entry of one file; a
    // row only defines the tag.
    for (const auto* table : {&ExifTagTable(), &GpsTagTable()}) {
        for (const TTagEntry& row : *table) {
            EXPECT_EQ(row.Origin, 0);
            EXPECT_EQ(row.Format, 0);
            EXPECT_EQ(row.Record, 0);
            EXPECT_TRUE(row.Text.empty());
            EXPECT_TRUE(row.RawBytes.empty());
            EXPECT_EQ(row.ValuePos, 0);
            EXPECT_EQ(row.ByteCount, 0);
            EXPECT_FALSE(row.Caption.empty()) << row.Name;
        }
    }
}

// A blank goes before a capital that follows something other than a capital. In "ISOSpeedRatings"
// the S of Speed follows the O and gets none, while the R follows a d and gets one.
TEST(ExifTagTable, SplitCaption) {
    struct Case {
        const char* name;
        const char* caption;
    } cases[] = {
        {"DateTimeOriginal", "Date Time Original"},
        {"ISOSpeedRatings", "ISOSpeed Ratings"},
        {"GPSLatitude", "GPSLatitude"},
        {"T4Options", "T4 Options"},
        {"make", "make"},
        {"xResolution", "xResolution"},  // the first character counts as a capital
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCaption(c.name), c.caption) << c.name;
}

// A stored caption wins over the split name. The split cannot give "Focal Length in 35mm Film",
// because neither "in" nor "35mm" starts with a capital. For "TIFF/EPStandardID" it puts a blank
// after the slash, as the slash is no capital.
TEST(ExifTagTable, CaptionsAreStoredOrMadeFromTheName) {
    struct Case {
        std::uint16_t tag;
        int kind;
        const char* caption;
    } cases[] = {
        {0x9003, kExifDirectory, "Date Time Original"},
        {0x83BB, kExifDirectory, "IPTC/NAA"},
        {0xA216, kExifDirectory, "TIFF/EPStandardID"},
        {0x9216, kExifDirectory, "TIFF/ EPStandard ID"},  // the same name without a stored caption
        {0xA405, kExifDirectory, "Focal Length in 35mm Film"},
        {0x0124, kExifDirectory, "T4 Options"},
        {0x0002, kGpsDirectory, "GPSLatitude"},
        {0x001B, kGpsDirectory, "GPSProcessing Mode"},
    };
    for (const Case& c : cases) EXPECT_EQ(FindTag(c.tag, c.kind).Caption, c.caption) << std::hex << c.tag;
}

// Tag 0x0001 gives a different row for each kind, and a kind that is neither of the two gives the
// default row even for a known tag.
TEST(ExifTagTable, FindTagLooksInTheTableOfTheKind) {
    struct Case {
        std::uint16_t tag;
        int kind;
        const char* name;
    } cases[] = {
        {0x0112, kExifDirectory, "Orientation"},
        {0x0001, kExifDirectory, "InteroperabilityIndex"},
        {0x0001, kGpsDirectory, "GPSLatitudeRef"},
        {0x001E, kGpsDirectory, "GPSDifferential"},
        {0x0000, kGpsDirectory, "GPSVersionID"},
        {0x0000, kExifDirectory, "Unknown"},
        {0x1234, kExifDirectory, "Unknown"},
        {0x0020, kGpsDirectory, "Unknown"},
        {0x0112, 3, "Unknown"},
        {0x0112, 0, "Unknown"},
    };
    for (const Case& c : cases) EXPECT_EQ(FindTag(c.tag, c.kind).Name, c.name) << std::hex << c.tag;
    // The default row carries its own tag 0, not the one asked for, so the caller has to keep the
    // number if it is needed later.
    EXPECT_EQ(FindTag(0x1234, kExifDirectory).Tag, 0);
    EXPECT_EQ(FindTag(0xA210, kExifDirectory).ValueMap, "1:None Specified,2:Inch,3:Centimeter");
}

// The blanks after the commas in the map of 0x0106 belong to the stored text. They matter: the
// display of value 2 is empty because its entry follows a blank. Patterns are printf formats for
// the value.
TEST(ExifTagTable, ValueMapsAndPatternsAreStoredAsWritten) {
    struct Case {
        std::uint16_t tag;
        int kind;
        const char* valueMap;
        const char* pattern;
    } cases[] = {
        {0x0106, kExifDirectory, "1:Monochrome, 2:RGB, 6:YCbCr", ""},
        {0x0112, kExifDirectory, "1:Normal,3:Rotated 180\u00B0,6:CounterClockwise 90\u00B0,8:Clockwise 90\u00B0", ""},
        {0xA420, kExifDirectory, "0:Close view,1:Distant view", ""},
        {0x0005, kGpsDirectory, "0:Sealevel", ""},
        {0x011A, kExifDirectory, "", "%5.2f"},
        {0x829A, kExifDirectory, "", "%s sec"},
        {0x9205, kExifDirectory, "", "F%0.1f"},
        {0xA405, kExifDirectory, "", "%5.2f mm"},
        {0x0132, kExifDirectory, "", ""},
    };
    for (const Case& c : cases) {
        const TTagEntry& row = FindTag(c.tag, c.kind);
        EXPECT_EQ(row.ValueMap, c.valueMap) << row.Name;
        EXPECT_EQ(row.Pattern, c.pattern) << row.Name;
    }
}

TEST(ExifTagTable, FindsRowsByNameIgnoringCase) {
    const TTagEntry* row = FindExifTagByName("FocalLengthIn35mmFilm");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Tag, 0xA405);
    // Unlike FindTag, the search by name has no default row and gives a null pointer, which the
    // caller must check.
    EXPECT_EQ(FindExifTagByName("NoSuchTag"), nullptr);
}

}  // namespace
}  // namespace kavel
