/*
 * Drives the maker-note decoder from two sides and compares what it leaves in TImageInfo. Notes
 * wrapped in a whole Exif block are read through ExifFile, which shows that the outer walk reaches
 * the note, picks the layout and carries on behind it. Bare notes go through DirectNote, which
 * sets the few fields the decoder needs and so reaches the layout rules and error paths directly.
 * Results appear in two places, the Tags vector and the MakerTrace text, and the two may differ
 * for the same note. The last tests call the Canon sub-value functions on plain number lists,
 * without any note.
 */
#include "metadata/TmsInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "metadata/AsciiText.h"
#include "metadata/CanonSubValues.h"
#include "metadata/MakerNoteTables.h"
#include "metadata/TImageInfo.h"
#include "metadata/TimgData.h"
#include "support/ExifFile.h"
#include "support/MakerNoteBuilder.h"
#include "support/TiffBuilder.h"

namespace kavel {
namespace {

using test::ExifFile;
using test::MakerNoteBuilder;
using test::MakerNoteCamera;
using namespace std::string_literals;

using Listed = std::vector<std::pair<std::string, std::string>>;

// Name and text of the entries the maker-note decoder listed, in order.
Listed makerEntries(const TImageInfo& info) {
    Listed entries;
    // Tags also holds entries of the surrounding Exif directories. Origin 1 singles out those of
    // the maker note, so a comparison with a short expected list works for whole files too.
    for (const TTagEntry& entry : info.Tags)
        if (entry.Origin == 1) entries.emplace_back(entry.Name, entry.Text);
    return entries;
}

// A line break goes before each line, not after it: {"a", "b"} gives "\r\na\r\nb". An empty list
// gives an empty string, the same as a trace to which nothing was added.
std::string traceOf(const std::vector<std::string>& lines) {
    std::string trace;
    for (const std::string& line : lines) trace += "\r\n" + line;
    return trace;
}

// Row counts pin the tables against a lost or doubled row, and the skip counts do the same for
// rows captioned "skip" in whatever letter case. A new table row therefore needs its number here
// raised as well.
TEST(MakerTables, HaveTheirRowsAndSkipRowsInTagOrder) {
    struct Case {
        MakerLayout layout;
        std::size_t rows, skips;
    } cases[] = {
        {MakerLayout::NikonFirst, 11, 2}, {MakerLayout::NikonLater, 28, 4}, {MakerLayout::Olympus, 33, 4},
        {MakerLayout::CasioFirst, 26, 14}, {MakerLayout::CasioQvc, 45, 18}, {MakerLayout::Fujifilm, 18, 2},
        {MakerLayout::Canon, 16, 8},      {MakerLayout::Seiko, 12, 2},      {MakerLayout::Sanyo, 6, 1},
        {MakerLayout::Minolta, 2, 0},
    };
    for (const Case& c : cases) {
        const auto& table = MakerTable(c.layout);
        EXPECT_EQ(table.size(), c.rows) << static_cast<int>(c.layout);
        std::size_t skips = 0;
        for (std::size_t i = 0; i < table.size(); ++i) {
            skips += EqualsIgnoringAsciiCase(table[i].Caption, "skip");
            EXPECT_FALSE(table[i].Caption.empty()) << table[i].Name;
            // The first row has no predecessor to compare with. The strict comparison rejects a
            // repeated tag as well as a misplaced one.
            if (i > 0) {
                EXPECT_LT(table[i - 1].Tag, table[i].Tag) << table[i].Name;
            }
        }
        EXPECT_EQ(skips, c.skips) << static_cast<int>(c.layout);
    }
}

// One maker note and what must come out of it. The note is a function because its bytes depend on
// the byte order, and mostly on the place where the Exif builder puts it, which is known only
// while the block is being laid out.
struct LayoutCase {
    const char* name;
    MakerNoteCamera camera;
    // The note, given the byte order of the block and the note's TIFF offset.
    std::function<std::string(bool, std::uint32_t)> note;
    Listed listed;
    // Lines without their leading line break, which traceOf adds. There can be more of them than
    // listed entries: entry 0x0099 of the first Nikon case is traced as "Unknown = 7" but not
    // listed.
    std::vector<std::string> trace;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failing case would be reported as a dump of the struct's bytes.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class MakerNoteLayout : public testing::TestWithParam<std::tuple<LayoutCase, bool>> {};

// Runs one layout in one byte order through the complete Exif reader. The order of the entries
// counts in both comparisons, so a decoder that sorted or merged entries would fail here.
TEST_P(MakerNoteLayout, IsDecodedIntoEntriesAndTraceLines) {
    const auto& [c, bigEndian] = GetParam();
    // The parameter is const and shared by the runs, so the byte order is set on a copy.
    MakerNoteCamera camera = c.camera;
    camera.bigEndian = bigEndian;
    // Values longer than four bytes are stored elsewhere and reached by an offset. In most layouts
    // that offset counts from the TIFF header of the block, so the note has to know its own offset
    // before it can be built.
    ExifFile file(test::MakerNoteExif(camera, [&](std::uint32_t offset) { return c.note(bigEndian, offset); }));
    ASSERT_TRUE(file.result());
    const TImageInfo& info = file.info();
    EXPECT_TRUE(info.MakerNoteKnown);
    EXPECT_EQ(makerEntries(info), c.listed);
    EXPECT_EQ(info.MakerTrace, traceOf(c.trace));
    EXPECT_EQ(info.IsBigEndian, bigEndian);
    EXPECT_EQ(info.UserCommentText, "after the note");  // the walk goes on after the note
}

// The default version "0220" matters for a Nikon, where it selects the later layout with its
// directory at offset 18. Cases meant for another Nikon path pass a lower version. Note that the
// version comes before the model in the parameter list.
MakerNoteCamera camera(std::string make, std::string exifVersion = "0220", std::string model = "Camera") {
    MakerNoteCamera result;
    result.make = std::move(make);
    result.exifVersion = std::move(exifVersion);
    result.model = std::move(model);
    return result;
}

const LayoutCase kLayouts[] = {
    {"NikonLaterWithItsOwnTiffHeader", camera("NIKON CORPORATION"),
     [](bool be, std::uint32_t) {
         // Offsets in this note count from its own TIFF header, which starts after the ten bytes
         // of "Nikon\0\2\x10\0\0". A base of -10 makes note position 10 offset 0, so the directory
         // at position 18 has offset 8, the number written into the TIFF header.
         MakerNoteBuilder note(be);
         note.Undefined(0x0001, "0210").Shorts(0x0002, {0, 200}).Ascii(0x0003, "COLOR");
         // Tag 0x000A belongs to a skipped row and must leave neither an entry nor a trace line.
         // The four rationals are 18, 70, 3.5 and 4.5, which the lens text joins into a focal
         // range and an aperture range.
         note.Ascii(0x000A, "skipped").Rationals(0x0084, {180, 10, 700, 10, 35, 10, 45, 10});
         // Tags 0x0003 and 0x008D both come out under the name ColorMode. Both are expected, which
         // shows that a second entry of the same name does not replace the first.
         note.Ascii(0x008D, "MODE2").Shorts(0x0099, {7});
         const std::string tiffHeader = (be ? "MM\0\x2A"s : "II\x2A\0"s) + note.U32(8);
         return note.Build("Nikon\0\2\x10\0\0"s + tiffHeader, -10);
     },
     {{"FamilyID", "\"0210\""},
      {"ISOSpeed", "0, 200"},
      {"ColorMode", "COLOR"},
      {"LensInformation", "18.0-70.0(mm)  F3.5-F4.5"},
      {"ColorMode", "Mode 2 (Adobe RGB)"}},
     {"Family ID = \"0210\"", "ISO Speed = 0, 200", "Color Mode = COLOR",
      "Lens information = 18.0-70.0(mm)  F3.5-F4.5", "Color Mode = Mode 2 (Adobe RGB)", "Unknown = 7"}},
    {"NikonFirstAfterItsNikonHeader", camera("Nikon", "0210"),
     [](bool be, std::uint32_t offset) {
         MakerNoteBuilder note(be);
         // The rational 1/0 must stay as text, with no division tried. Tag 0x0F00 is expected to
         // leave no entry and no line.
         note.Shorts(0x0003, {5}).Rationals(0x0008, {1, 0}).Shorts(0x000B, {1}).Shorts(0x0F00, {1});
         return note.Build("Nikon\0\1\0"s, offset);
     },
     {{"Quality", "SXGA Normal"}, {"Focus", "1/0"}, {"Converter", "Used"}},
     {"Quality = SXGA Normal", "Focus = 1/0", "Converter = Used"}},
    {"NikonLaterWithoutAHeader", camera("nikon", "0200"),
     [](bool be, std::uint32_t offset) {
         // The version is below 0220, yet the later layout applies because the note does not start
         // with a Nikon header. Without one, the directory begins at the first byte of the note.
         MakerNoteBuilder note(be);
         note.Shorts(0x0002, {0, 400}).Ascii(0x0004, "FINE ");
         return note.Build("", offset);
     },
     {{"ISOSpeed", "0, 400"}, {"Quality", "\"FINE \""}},
     {"ISO Speed = 0, 400", "Quality = \"FINE \""}},
    {"Olympus", camera("OLYMPUS OPTICAL CO.,LTD"),
     [](bool be, std::uint32_t offset) {
         MakerNoteBuilder note(be);
         // Type 4 with count 3 is three LONGs, twelve bytes in the byte order of the run. The two
         // zero bytes at the end of the camera ID below must appear as two dots.
         note.Entry(0x0200, 4, 3, note.U32(0) + note.U32(1) + note.U32(2));
         note.Shorts(0x0201, {2}).Shorts(0x0202, {1}).Undefined(0x0209, "OLYMPUS-ID\0\0"s).Shorts(0x102D, {0});
         return note.Build("OLYMP\0\1\0"s, offset);
     },
     {{"SpecialMode", "0, 1, 2"},
      {"JpegQual", "HQ"},
      {"Macro", "Macro;"},
      {"CameraID", "\"OLYMPUS-ID..\""},
      {"Coring", "0"}},
     {"Special Mode = 0, 1, 2", "Jpeg Quality = HQ", "Macro = Macro;", "Camera ID = \"OLYMPUS-ID..\"",
      "Coring Filter = 0"}},
    {"CasioFirst", camera("CASIO"),
     [](bool be, std::uint32_t offset) {
         MakerNoteBuilder note(be);
         // Four entries go in and three come out: tag 0x0008 must vanish from both the list and
         // the trace. 65537 is 0x00010001, a code that needs all 32 bits to be read.
         note.Shorts(0x0001, {5}).Shorts(0x0008, {1}).Entry(0x000A, 4, 1, note.U32(65537)).Shorts(0x0014, {80});
         return note.Build("", offset);
     },
     {{"RecordingMode", "Landscape"}, {"DigitalZoom", "2X Digital Zoom"}, {"CCDSensitivity", "Normal"}},
     {"RecordingMode = Landscape", "DigitalZoom = 2X Digital Zoom", "CCDSensitivity = Normal"}},
    {"CasioQvc", camera("CASIO COMPUTER CO.,LTD."),
     [](bool be, std::uint32_t offset) {
         MakerNoteBuilder note(be);
         // The literal is split on purpose. Written in one piece, "\0" followed by "0250" would be
         // read as the octal escape \002 and the characters "50". The trace line keeps the leading
         // tab of its caption, while the listed name has none.
         note.Shorts(0x0014, {6}).Entry(0x001D, 4, 1, note.U32(63)).Undefined(0x0E00, "PrintIM\0" "0250"s);
         note.Shorts(0x2000, {1}).Shorts(0x3002, {3});
         return note.Build("QVC\0\0\0"s, offset);
     },
     {{"IsoSensitivity", "100"}, {"FocalLength", "63"}, {"PIM", "\"PrintIM.0250\""}, {"Quality", "Fine"}},
     {"ISO Sensitivity = 100", "Focal Length (.1 mm) = 63", "\tPrint Image Matching Info = \"PrintIM.0250\"",
      "Quality = Fine"}},
    {"FujifilmInIntelOrderWhateverTheBlock", camera("FUJIFILM"),
     [](bool, std::uint32_t) {
         // The builder stays on Intel order even when the block is Motorola, so the decoder has to
         // switch for this note. Offsets count from the start of the note, hence the base 0, and
         // the directory offset 12 covers the eight identifying characters and the four offset
         // bytes.
         MakerNoteBuilder note(false);
         note.Undefined(0x0000, "0130").Ascii(0x1000, "NORMAL ").Shorts(0x1002, {256}).Shorts(0x1032, {1});
         note.Shorts(0x1031, {768});
         return note.Build("FUJIFILM"s + note.U32(12), 0);
     },
     // The version's tag is 0, which the tag list takes for an empty definition.
     {{"Quality", "\"NORMAL \""}, {"WhiteBalance", "Daylight"}, {"PictureMode", "Manual exposure"}},
     {"Version = \"0130\"", "Quality = \"NORMAL \"", "WhiteBalance = Daylight", "PictureMode = Manual exposure"}},
    {"Canon", camera("Canon"),
     [](bool be, std::uint32_t offset) {
         MakerNoteBuilder note(be);
         note.Shorts(0x0000, {0, 0, 0}).Ascii(0x0006, "IMG:EOS 300D JPEG").Entry(0x000C, 4, 1, note.U32(560123));
         // The list 6, 257, 0 is expanded before it is listed itself: 257 is 0x0101, function 1
         // with setting 1, which gives "Noise Reduction = On" ahead of CustomFunctions. Tag 0x0009
         // is written after 0x000F to show that entries keep the order of the note.
         note.Shorts(0x000F, {6, 257, 0}).Ascii(0x0009, "Jane Doe");
         return note.Build("", offset);
     },
     {{"ImageType", "\"IMG:EOS 300D JPEG\""},
      {"CameraSerialNumber", "560123"},
      {"Noise Reduction", "On"},
      {"CustomFunctions", "6, 257, 0"},
      {"OwnerName", "\"Jane Doe\""}},
     {"ImageType = \"IMG:EOS 300D JPEG\"", "CameraSerialNumber = 560123", "Noise Reduction = On",
      "CustomFunctions = 6, 257, 0", "OwnerName = \"Jane Doe\""}},
    {"Seiko", camera("SEIKO EPSON CORP."),
     [](bool be, std::uint32_t offset) {
         MakerNoteBuilder note(be);
         note.Shorts(0x0200, {0, 1}).Shorts(0x0203, {1}).Entry(0x020B, 4, 1, note.U32(1600)).Shorts(0x0300, {2});
         return note.Build("EPSON\0\1\0"s, offset);
     },
     {{"Special Mode", "0, 1"}, {"Width", "1600"}, {"??", "2"}},
     {"Special Mode = 0, 1", "Width = 1600", "?? = 2"}},
    {"Sanyo", camera("SANYO Electric Co.,Ltd."),
     [](bool be, std::uint32_t offset) {
         MakerNoteBuilder note(be);
         note.Shorts(0x0201, {3}).Undefined(0x0F00, "dump\1\2\3"s);
         return note.Build("SANYO\0\1\0"s, offset);
     },
     {{"JpegQuality", "3"}, {"DataDump", "\"dump...\""}},
     {"JpegQuality = 3", "DataDump = \"dump...\""}},
    {"Minolta", camera("Minolta Co., Ltd."),
     [](bool be, std::uint32_t offset) {
         MakerNoteBuilder note(be);
         // Tag 0 is traced as ModelID but not listed, for the same reason as the Fujifilm version.
         note.Undefined(0x0000, "MLY0").Undefined(0x0E00, "PrintIM\0"s);
         return note.Build("", offset);
     },
     {{"PIMdata", "\"PrintIM.\""}},
     {"ModelID = \"MLY0\"", "PIMdata = \"PrintIM.\""}},
};

// Combine pairs the eleven cases with both byte orders, which makes 22 tests with names such as
// CanonMotorola. GoogleTest wants these names unique and without blanks, so a new case needs a
// plain, unused name.
INSTANTIATE_TEST_SUITE_P(Layouts, MakerNoteLayout, testing::Combine(testing::ValuesIn(kLayouts), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Motorola" : "Intel");
                         });

// A reader set up as the Exif walk leaves it when it meets the maker note,
// without a block around the note: values outside the note are not found.
struct DirectNote {
    // The owner is declared before info because info is constructed with a reference to it. Buffer
    // refers to the characters of segment instead of copying them, so an object of this type must
    // stay where it was built.
    DirectNote(std::string make, std::string model, std::string version, std::string noteBytes, int listMode = 255)
        : info(owner, listMode), note(std::move(noteBytes)) {
        info.MakeText = std::move(make);
        info.ModelText = std::move(model);
        info.ExifVersionText = std::move(version);
        info.MakerNoteBytes = note;
        info.MakerNotePos = 100;
        info.Buffer = segment;
    }
    // The decoder lives only for this call, so its key is copied out for the tests to look at
    // afterwards.
    bool decode(bool fromTiff) {
        TmsInfo decoder(fromTiff, info);
        const bool known = decoder.DecodeMakerNote();
        key = decoder.MakerKey;
        return known;
    }

    TimgData owner;
    TImageInfo info;
    std::string note;
    std::string segment = "segment";
    std::string key;
};

// A note whose one entry, tag 2 SHORT 7, says which table read it: the first
// Nikon layout calls tag 2 FamilyID, the later ones ISOSpeed.
std::string nikonNote(const std::string& header) {
    // A single SHORT fits into the four value bytes of its entry, so no offset is written and the
    // base given to Build has no effect.
    MakerNoteBuilder note(false);
    note.Shorts(0x0002, {7});
    return note.Build(header, 0);
}

// With version 0220 or 0221 the directory is read at offset 18 with the later table. With 0210 the
// header decides: after "Nikon\0\1\0" the first table is used, without a header the later one from
// byte 0. A missing version brings in the model, where a D model in a bare TIFF file is read at
// offset 18 again. The case with version 0200 shows that any of these model rules yields to a
// version that is present.
TEST(TmsInfo, NikonRulesChooseTheLayout) {
    const std::string withTiffHeader = "Nikon\0\2\x10\0\0II\x2A\0\x08\0\0\0"s;
    struct Case {
        const char* name;
        std::string make, model, version;
        bool fromTiff;
        std::string header;
        Listed expected;
    } cases[] = {
        {"LaterVersionAtOffset18", "NIKON CORPORATION", "NIKON D70", "0220", false, withTiffHeader, {{"ISOSpeed", "7"}}},
        {"AnyLetterCase", "nIkOn", "E990", "0221", false, withTiffHeader, {{"ISOSpeed", "7"}}},
        {"FirstLayoutAfterTheNikonHeader", "NIKON", "E950", "0210", false, "Nikon\0\1\0"s, {{"FamilyID", "7"}}},
        {"LaterLayoutWithoutAHeader", "NIKON", "E990", "0210", false, "", {{"ISOSpeed", "7"}}},
        {"DModelOfABareTiffFile", "NIKON", "NIKON D1", "", true, withTiffHeader, {{"ISOSpeed", "7"}}},
        {"DModelWithoutABlank", "NIKON", "D100", "", true, withTiffHeader, {{"ISOSpeed", "7"}}},
        {"DModelInAJpegFile", "NIKON", "NIKON D1", "", false, "", {{"ISOSpeed", "7"}}},
        {"DModelWithAVersion", "NIKON", "NIKON D1", "0200", true, "Nikon\0\1\0"s, {{"FamilyID", "7"}}},
        {"OtherModelOfABareTiffFile", "NIKON", "NIKON E5", "", true, "Nikon\0\1\0"s, {{"FamilyID", "7"}}},
    };
    for (const Case& c : cases) {
        DirectNote direct(c.make, c.model, c.version, nikonNote(c.header));
        EXPECT_TRUE(direct.decode(c.fromTiff)) << c.name;
        EXPECT_EQ(makerEntries(direct.info), c.expected) << c.name;
        // For a Nikon the key is the whole make as it was written, blank and letter case included:
        // "NIKON CORPORATION" and "nIkOn" come back unchanged.
        EXPECT_EQ(direct.key, c.make) << c.name;
    }
}

// An unknown make is no error. The decoder answers false and adds nothing, and its key is cut to
// five characters. The second half checks that the Exif reader still succeeds and only leaves
// MakerNoteKnown false.
TEST(TmsInfo, AnUnknownMakeDecodesNothing) {
    DirectNote direct("PENTAX Corporation", "K10D", "0221", nikonNote(""));
    EXPECT_FALSE(direct.decode(false));
    EXPECT_EQ(direct.key, "PENTA");
    EXPECT_TRUE(direct.info.Tags.empty());
    EXPECT_TRUE(direct.info.MakerTrace.empty());

    test::MakerNoteCamera camera;
    camera.make = "Leica";
    ExifFile file(test::MakerNoteExif(camera, [](std::uint32_t) { return nikonNote(""); }));
    ASSERT_TRUE(file.result());
    EXPECT_FALSE(file.info().MakerNoteKnown);
    EXPECT_TRUE(makerEntries(file.info()).empty());
}

TEST(TmsInfo, ADamagedNoteEndsItsWalkWithAStatusAndGivesTheSegmentBack) {
    MakerNoteBuilder builder(false);
    builder.Shorts(0x1002, {512}).Shorts(0x1020, {1});
    std::string note = builder.Build("FUJIFILM\x0C\0\0\0"s, 0);
    // Byte 12 is the low byte of the Intel entry count, right behind the eight characters and the
    // four-byte directory offset. Changing it from 2 to 80 sends the walk past the end after two
    // good entries.
    note[12] = '\x50';  // 80 entries, in a note with room for two
    DirectNote direct("FUJIFILM", "X", "0220", note);
    direct.info.IsBigEndian = true;  // a Motorola block around an Intel note
    EXPECT_TRUE(direct.decode(false));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The text after the prefix is left open and printed on failure.
    EXPECT_EQ(direct.owner.StatusText.rfind("Error Detected = ", 0), 0u) << direct.owner.StatusText;
    // Comparing addresses, not contents, shows that Buffer refers to the same segment again. The
    // rest of the Exif walk reads through it, so it must be put back on the error path too, just
    // like the byte order below.
    EXPECT_EQ(direct.info.Buffer.data(), direct.segment.data());
    EXPECT_TRUE(direct.info.IsBigEndian);
    EXPECT_EQ(makerEntries(direct.info), (Listed{{"WhiteBalance", "Cloudy"}, {"Macro", "On"}}));
}

TEST(TmsInfo, ADamagedNoteDoesNotStopTheExifWalk) {
    test::MakerNoteCamera camera;
    camera.make = "Canon";
    camera.bigEndian = true;
    // The bytes claim 65535 entries and then break off inside the first one, after tag 1 and type
    // 3.
    ExifFile file(test::MakerNoteExif(camera, [](std::uint32_t) { return "\xFF\xFF\0\x01\0\x03"s; }));
    ASSERT_TRUE(file.result());
    EXPECT_TRUE(file.info().MakerNoteKnown);
    EXPECT_EQ(file.info().UserCommentText, "after the note");
    EXPECT_EQ(file.info().Buffer.data(), file.segment().data());
}

// With 300 entries pointing at one note, decoding each would repeat the trace 300 times. The
// expected trace holds the two lines once.
TEST(TmsInfo, OnlyTheFirstMakerNoteOfABlockIsDecoded) {
    test::TiffBuilder tiff(false);
    const int exif = tiff.AddDirectory();
    tiff.Ascii(0, 0x010F, "Canon").Link(0, 0x8769, exif);
    constexpr int kNotes = 300;
    // Behind the two directories the value area holds Make, then the note;
    // the other MakerNote entries point at it too.
    const std::uint32_t noteOffset = 8 + (2 + 12 * 2 + 4) + (2 + 12 * kNotes + 4) + 6;
    MakerNoteBuilder builder(false);
    builder.Ascii(0x0009, "Jan").Shorts(0x0008, {7});  // values within their entries
    const std::string note = builder.Build("", 0);
    tiff.Undefined(exif, 0x927C, note);
    for (int i = 1; i < kNotes; ++i)
        tiff.Entry(exif, 0x927C, 7, static_cast<std::uint32_t>(note.size()), tiff.U32(noteOffset));
    ASSERT_EQ(tiff.ValueOffset(exif, 0x927C), noteOffset);
    ExifFile file(test::ExifPayload(tiff.Build()));
    ASSERT_TRUE(file.result());
    EXPECT_EQ(file.info().MakerNotePos, test::SegmentPosition(noteOffset));
    EXPECT_EQ(file.info().MakerTrace, traceOf({"OwnerName = \"Jan\"", "ImageNumber = 7"}));
}

// The entry 0x0207 points just behind the note, where the Exif directory keeps its UserComment.
// That value starts with the character code "ASCII", so five characters read from there prove that
// the decoder fell back to the segment.
TEST(TmsInfo, ValuesPastTheNoteAreReadFromTheExifSegment) {
    for (const bool bigEndian : {false, true}) {
        test::MakerNoteCamera camera;
        camera.make = "OLYMPUS IMAGING CORP.";
        camera.bigEndian = bigEndian;
        ExifFile file(test::MakerNoteExif(camera, [bigEndian](std::uint32_t offset) {
            MakerNoteBuilder note(bigEndian);
            // Header, count, two entries, next offset: the UserComment value
            // of the Exif directory follows right after.
            const std::uint32_t after = offset + 8 + 2 + 24 + 4;
            note.Entry(0x0207, 2, 5, note.U32(after)).Shorts(0x0201, {3});
            return note.Build("OLYMP\0\1\0"s, offset);
        }));
        ASSERT_TRUE(file.result());
        EXPECT_EQ(makerEntries(file.info()), (Listed{{"Firmware", "\"ASCII\""}, {"JpegQual", "SHQ"}}));
    }
}

TEST(TmsInfo, AValueEndingWithTheNoteIsReadFromTheNote) {
    MakerNoteBuilder builder(false);
    // The text has 16 characters and a zero, 17 bytes behind a directory of 18, so its last byte
    // is also the last of the note. An end check that is off by one would look in the seven-byte
    // segment and find nothing.
    builder.Ascii(0x0009, "Owner at the end");
    // The note lies at segment position 100, which is TIFF offset 91.
    DirectNote direct("Canon", "EOS", "0220", builder.Build("", 91));
    EXPECT_TRUE(direct.decode(false));
    EXPECT_EQ(makerEntries(direct.info), (Listed{{"OwnerName", "\"Owner at the end\""}}));
    EXPECT_TRUE(direct.owner.StatusText.empty());
}

TEST(TmsInfo, NothingIsTracedOrListedWithoutTheTagListMode) {
    MakerNoteBuilder builder(false);
    builder.Shorts(0x000F, {4, 257, 0});
    // Mode 2 replaces the default 255. The note is still recognised, but neither the entry nor the
    // sub-values decoded from it may show up.
    DirectNote direct("Canon", "EOS", "0220", builder.Build("", 0), 2);
    EXPECT_TRUE(direct.decode(false));
    EXPECT_TRUE(direct.info.Tags.empty());
    EXPECT_TRUE(direct.info.MakerTrace.empty());
}

TEST(CanonSubValues, CustomFunctionsNameFunctionAndSetting) {
    TimgData owner;
    TImageInfo info(owner, 255);
    // The first field holds the length; the last is not looked at; 4097 names
    // function 16, which does not exist.
    const std::string lines = CanonCustomFunctions("10, 257, 513, 4097, x, 3585, 3841", info);
    EXPECT_EQ(lines, traceOf({"Noise Reduction = On", "Shutter AE Lock Button = AE lock/AF", "Superimposed Display = Off"}));
    ASSERT_EQ(info.TagCount(), 3);
    const TTagEntry& entry = info.Tags[0];
    EXPECT_EQ(entry.Name, "Noise Reduction");
    EXPECT_EQ(entry.Caption, "Noise Reduction");
    EXPECT_EQ(entry.Text, "On");
    EXPECT_EQ(entry.RawBytes, "On");
    EXPECT_EQ(entry.ByteCount, 2);
    EXPECT_EQ(entry.Format, 2);
    EXPECT_EQ(entry.Origin, 1);
    // A sub-value is made from text and has no place of its own in the file, hence position 0. Its
    // byte count is the length of the shown text "On".
    EXPECT_EQ(entry.ValuePos, 0);
    EXPECT_EQ(entry.Tag, TImageInfo::kMakerSubValueTag);
    // The tag list takes tag 0 for an empty definition, so sub-values need a tag other than 0 to
    // be kept.
    EXPECT_NE(TImageInfo::kMakerSubValueTag, 0);
}

TEST(CanonSubValues, ExposureInfo1) {
    TimgData owner;
    TImageInfo info(owner, 255);
    std::vector<int> values(33, 0);
    // Pairs of list element and value; the elements not named stay 0. 65535 is -1 in a signed
    // SHORT and must read as "Low" contrast. The 7 at element 29 is expected in none of the lines,
    // which catches a read one place too far for the flash details.
    const std::pair<int, int> set[] = {{0, 66},  {1, 1},     {3, 5},  {4, 2},   {5, 1},   {7, 1},   {11, 8},
                                       {13, 65535}, {15, 1}, {16, 17}, {17, 3}, {19, 12291}, {20, 1}, {23, 70},
                                       {24, 18}, {25, 1}, {29, 7}};
    for (const auto& [index, value] : set) values[static_cast<std::size_t>(index)] = value;
    std::string text;
    for (const int v : values) text += (text.empty() ? "" : ", ") + std::to_string(v);
    // Decoded sub-values read list element i, plain ones element i - 1.
    EXPECT_EQ(CanonExposureInfo1(text, info),
              traceOf({"Macro mode = Macro", "Self Timer = 1", "Compression Rate = SuperFine", "Flash Mode = On",
                       "Drive Mode = Continuous", "Focus Mode = AI Servo", "Image Size = Large", "Easy Shoot = Portrait",
                       "Contrast = Low", "Saturation = Normal", "Sharpness = High", "CCD ISO = 100",
                       "Metering Mode = Evaluative", "AF Point = Center", "Exposure Mode = Program",
                       "Long focal = 70", "Short focal = 18", "Focal Units = 1", "Flash Details = 0",
                       "Focus Mode = Single"}));
    EXPECT_EQ(info.TagCount(), 20);
}

TEST(CanonSubValues, ExposureInfo2AndShortLists) {
    TimgData owner;
    TImageInfo info(owner, 255);
    // 65504 is -32 in a signed SHORT and must come out as -1 EV. The 5 at element 7 goes through
    // the white balance names, while the 3 at element 8 is printed as it stands.
    EXPECT_EQ(CanonExposureInfo2("38, 0, 0, 0, 0, 0, 0, 5, 3, 0, 4, 0, 0, 0, 0, 65504, 0, 0, 250, 0", info),
              traceOf({"White balance = Flash", "Sequence Number = 3", "OpticalZoom Step = 4", "AF point = 0",
                       "Flash bias = -1 EV", "Distance = 250"}));
    // Values missing from a short list, and values missing from a map, give no line.
    EXPECT_EQ(CanonExposureInfo2("8, 0, 0, 0, 0, 0, 0, 9", info), "");
    EXPECT_EQ(CanonExposureInfo1("", info), "");
}

TEST(CanonSubValues, InTheCanonNote) {
    test::MakerNoteCamera camera;
    camera.make = "Canon";
    ExifFile file(test::MakerNoteExif(camera, [](std::uint32_t offset) {
        MakerNoteBuilder note(false);
        // In the list 6, 2 the same element 1 feeds two lines: it is looked up as the macro mode
        // and printed as the self timer. The second list ends at element 7, so white balance is
        // its only sub-value. Sub-values come before the entry they were taken from.
        note.Shorts(0x0001, {6, 2}).Shorts(0x0004, {16, 0, 0, 0, 0, 0, 0, 1});
        return note.Build("", offset);
    }));
    ASSERT_TRUE(file.result());
    EXPECT_EQ(makerEntries(file.info()), (Listed{{"Macro mode", "Normal"},
                                                  {"Self Timer", "2"},
                                                  {"ExposureInfo1", "6, 2"},
                                                  {"White balance", "Sunny"},
                                                  {"ExposureInfo2", "16, 0, 0, 0, 0, 0, 0, 1"}}));
    EXPECT_EQ(file.info().MakerTrace,
              traceOf({"Macro mode = Normal", "Self Timer = 2", "ExposureInfo1 = 6, 2", "White balance = Sunny",
                       "ExposureInfo2 = 16, 0, 0, 0, 0, 0, 0, 1"}));
}

}  // namespace
}  // namespace kavel
