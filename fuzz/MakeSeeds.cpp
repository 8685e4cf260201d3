// Writes the seed corpus of every fuzz target, one directory each: files with
// the segment layouts and Exif blocks the tests build, sound and damaged,
// maker notes among them; one maker note of each layout with its camera;
// pictures of every kind the decoder takes; preferences files, comma texts,
// command lines and templates like those users write.
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "MakerNoteInput.h"
#include "support/ExifSamples.h"
#include "support/JpegBuilder.h"
#include "support/JpegFixture.h"
#include "support/MakerNoteBuilder.h"
#include "support/TempDir.h"
#include "support/TiffBuilder.h"

namespace {

using namespace kavel::test;
using namespace std::string_literals;

// The links form cycles: the first directory points to itself and to the second, which points back
// to the first and to itself. A reader that follows links without remembering where it has been
// would not come to an end on this block.
std::string loopingExif(bool bigEndian) {
    TiffBuilder tiff(bigEndian);
    const int exif = tiff.AddDirectory();
    tiff.Ascii(0, 0x0132, "2005:01:02 03:04:05").Link(0, 0x8769, exif).Link(0, 0x8825, 0);
    tiff.Ascii(exif, 0x9003, "2004:12:31 23:59:59").Link(exif, 0xA005, 0).Link(exif, 0x014A, exif);
    return ExifPayload(tiff.Build());
}

// The two directories disagree about the picture size: 4000 by 3000 in the first, 3008 by 2000 in
// the Exif one. With 3008 pixels at 3008 per inch the sensor comes out one inch wide, which gives
// the 50 mm focal length something to be scaled by.
std::string sizedExif(bool bigEndian) {
    TiffBuilder tiff(bigEndian);
    const int exif = tiff.AddDirectory();
    tiff.Link(0, 0x8769, exif).Long(0, 0x0100, 4000).Long(0, 0x0101, 3000);
    tiff.Rational(exif, 0x920A, 50, 1).Short(exif, 0xA210, 2).Rational(exif, 0xA20E, 3008, 1);
    tiff.Rational(exif, 0xA20F, 2000, 1).Short(exif, 0xA002, 3008).Short(exif, 0xA003, 2000);
    // The s suffix keeps the NUL bytes; a plain literal would end after "Nikon". The note has its
    // own MM mark, so its byte order stays the same whatever bigEndian says.
    tiff.Undefined(exif, 0x927C, "Nikon\0\2\0\0\0MM\0*\0\0\0\x08\0\1\0\1\0\2\0\0\0\4abc\0\0\0\0\0"s);
    return ExifPayload(tiff.Build());
}

using Seeds = std::vector<std::pair<std::string, std::string>>;

// One note of each layout, its offsets counted as its layout counts them;
// `tiffOffset` is where the note lies in the Exif block.
struct LayoutNote {
    const char* name;
    // An index into kMakes, so 0 is "NIKON CORPORATION" and 4 is "Canon"; reordering that table
    // would pair the notes with the wrong camera.
    std::size_t make;
    std::string (*note)(bool bigEndian, std::uint32_t tiffOffset);
};

// Every layout shares this one set of entries, so the seeds differ in header, byte order and
// offsets, not in content. Each call gives a fresh builder that the caller may finish with Build.
MakerNoteBuilder commonEntries(bool bigEndian) {
    MakerNoteBuilder note(bigEndian);
    note.Shorts(0x0001, {6, 2, 0, 3}).Shorts(0x0002, {0, 200}).Ascii(0x0004, "FINE").Shorts(0x000F, {6, 257, 513});
    note.Ascii(0x008D, "MODE1").Rationals(0x0084, {180, 10, 700, 10, 35, 10, 45, 10}).Shorts(0x0201, {2});
    // The literal is split on purpose: written together, the escape would take in the next two
    // digits, and \002 followed by "50" would replace the NUL and "0250".
    note.Shorts(0x1002, {256}).Undefined(0x0E00, "PrintIM\0" "0250"s);
    return note;
}

// metadataSeeds picks rows by position (0 nikon-later, 2 olympus, 5 fujifilm, 6 canon), so a row
// added before these changes its seeds without a build error. The name "nikon-later" is also
// compared as text to choose the Exif version.
const LayoutNote kLayoutNotes[] = {
    {"nikon-later", 0, [](bool be, std::uint32_t) {
         const std::string tiffHeader = (be ? "MM\0\x2A"s : "II\x2A\0"s) + commonEntries(be).U32(8);
         // The prefix before the inner TIFF header is 10 bytes and offsets count from that header,
         // hence -10. The header adds 8 bytes, so the directory starts at note byte 18, and 18 -
         // 10 = 8 is the value the header states. The note's place in the Exif block does not
         // matter here.
         return commonEntries(be).Build("Nikon\0\2\x10\0\0"s + tiffHeader, -10);
     }},
    {"nikon-first", 0, [](bool be, std::uint32_t at) { return commonEntries(be).Build("Nikon\0\1\0"s, at); }},
    {"olympus", 1, [](bool be, std::uint32_t at) { return commonEntries(be).Build("OLYMP\0\1\0"s, at); }},
    {"casio-qvc", 2, [](bool be, std::uint32_t at) { return commonEntries(be).Build("QVC\0\0\0"s, at); }},
    {"casio-first", 2, [](bool be, std::uint32_t at) { return commonEntries(be).Build("", at); }},
    {"fujifilm", 3, [](bool, std::uint32_t) { return commonEntries(false).Build("FUJIFILM\x0C\0\0\0"s, 0); }},
    {"canon", 4, [](bool be, std::uint32_t at) { return commonEntries(be).Build("", at); }},
    {"seiko", 5, [](bool be, std::uint32_t at) { return commonEntries(be).Build("EPSON\0\1\0"s, at); }},
    {"sanyo", 6, [](bool be, std::uint32_t at) { return commonEntries(be).Build("SANYO\0\1\0"s, at); }},
    {"minolta", 7, [](bool be, std::uint32_t at) { return commonEntries(be).Build("", at); }},
};

// Wraps a note in a complete JPEG file whose camera make and Exif version fit the layout, so that
// the reader meets it by way of the whole Exif block.
std::string makerNoteJpeg(const LayoutNote& layout, bool bigEndian, const std::string& body) {
    MakerNoteCamera camera;
    camera.make = kavel::fuzz::kMakes[layout.make];
    camera.bigEndian = bigEndian;
    camera.exifVersion = std::string_view(layout.name) == "nikon-later" ? "0220" : "0210";
    // Most layouts count offsets from outside the note, so it can only be built once its place is
    // known; the callback receives that place.
    const std::string exif =
        MakerNoteExif(camera, [&](std::uint32_t offset) { return layout.note(bigEndian, offset); });
    return JpegBuilder().Segment(0xE1, exif).Body(body).Build();
}

Seeds metadataSeeds() {
    const std::string body = EncodeJpeg(16, 16);
    CameraExifOptions motorola;
    motorola.bigEndian = true;
    motorola.longSizes = true;
    const std::string camera = MakeCameraExif().payload;
    // The length 29 takes in the NUL that ends the 28-character identifier; without it the string
    // would stop before the NUL.
    const std::string xmp = std::string("http://ns.adobe.com/xap/1.0/\0", 29) + "<x:xmpmeta/>";

    TiffBuilder tiff(false);
    tiff.Ascii(0, 0x0132, "2006:07:08 09:10:11").Short(0, 0x0100, 640).Short(0, 0x0101, 480);

    JpegBuilder many;
    many.Segment(0xFE, "first");
    for (int i = 0; i < 22; ++i) many.Segment(0xE2, "chunk");

    // In damaged-length.jpg a segment states length 1, less than the two bytes the length field
    // itself takes. The segment before it is sound, so there is something to keep.
    // many-segments.jpg has 23 segments ahead of the body: one comment and 22 chunks.
    return {
        {"camera-intel.jpg", CameraJpeg(MakeCameraExif(), "comment")},
        {"camera-motorola-long.jpg", CameraJpeg(MakeCameraExif(motorola), "comment")},
        {"xmp-before-exif.jpg", JpegBuilder().Segment(0xE1, xmp).Segment(0xE1, camera).Segment(0xFE, "c").Body(body).Build()},
        {"loops-intel.jpg", JpegBuilder().Segment(0xE1, loopingExif(false)).Body(body).Build()},
        {"loops-motorola.jpg", JpegBuilder().Segment(0xE1, loopingExif(true)).Body(body).Build()},
        {"sizes-and-focal-length.jpg", JpegBuilder().Segment(0xE1, sizedExif(true)).Segment(0xED, "Photoshop 3.0").Body(body).Build()},
        {"damaged-length.jpg", JpegBuilder().Segment(0xFE, "kept").Raw(std::string("\xFF\xE1\x00\x01", 4)).Build()},
        {"cut-short.jpg", JpegBuilder().Segment(0xE1, camera).Build().substr(0, 200)},
        {"no-metadata.jpg", body},
        {"many-segments.jpg", many.Body(body).Build()},
        {"bare.tif", tiff.Build()},
        {"maker-canon.jpg", makerNoteJpeg(kLayoutNotes[6], false, body)},
        {"maker-nikon-later.jpg", makerNoteJpeg(kLayoutNotes[0], true, body)},
        {"maker-fujifilm-in-motorola.jpg", makerNoteJpeg(kLayoutNotes[5], true, body)},
        {"maker-olympus.jpg", makerNoteJpeg(kLayoutNotes[2], false, body)},
    };
}

Seeds makerNoteSeeds() {
    // The note lies at segment position 100, TIFF offset 91, of a segment
    // whose bytes the out-of-note values are read from.
    std::string segment(256, '\0');
    // Each byte holds its own position, so a value read from outside the note shows where it came
    // from: 100 at position 100.
    for (std::size_t i = 0; i < segment.size(); ++i) segment[i] = static_cast<char>(i);
    Seeds seeds;
    for (const LayoutNote& layout : kLayoutNotes) {
        for (const bool bigEndian : {false, true}) {
            const std::string name = std::string(layout.name) + (bigEndian ? "-motorola" : "-intel");
            // Index 0 of kVersions is "0220" and 1 is "0210", the same choice makerNoteJpeg makes
            // by text; the two must agree.
            const std::size_t version = std::string_view(layout.name) == "nikon-later" ? 0 : 1;
            // Position 100 and offset 91 name the same place counted from two starts, so they have
            // to change together. The segment's 256 bytes are stored in the header as the length
            // bytes 1 and 0.
            seeds.emplace_back(name, kavel::fuzz::EncodeMakerNoteCase(layout.make, 1, version, bigEndian, false, 100,
                                                                      segment, layout.note(bigEndian, 91)));
        }
    }
    return seeds;
}

// encodeJpeg takes pixels and options; it is not the EncodeJpeg of metadataSeeds, which takes only
// a size.
Seeds pictureSeeds() {
    JpegOptions progressive;
    progressive.progressive = true;
    JpegOptions subsampled;
    // The first component has twice the samples of the others in both directions, so one coding
    // unit covers 16 by 16 pixels. At 40 by 24 the units at the right and bottom edges are only
    // partly filled.
    subsampled.sampling = {{2, 2}, {1, 1}, {1, 1}};
    JpegOptions ycck;
    ycck.ycck = true;
    const std::string baseline = encodeJpeg(photoLike(37, 21));
    return {
        {"baseline.jpg", baseline},
        {"progressive.jpg", encodeJpeg(photoLike(33, 17), progressive)},
        {"subsampled.jpg", encodeJpeg(photoLike(40, 24), subsampled)},
        {"grey.jpg", encodeJpeg(photoLike(16, 9, 1))},
        {"cmyk.jpg", encodeJpeg(photoLike(12, 12, 4))},
        {"ycck.jpg", encodeJpeg(photoLike(12, 12, 4), ycck)},
        {"cut-short.jpg", baseline.substr(0, baseline.size() / 2)},
    };
}

// Covers CRLF, lone CR and lone LF line ends, and numbers in decimal and in both hexadecimal forms
// ($5A is 90, 0x96 is 150). repeated.ini gives one section twice in different letter case with
// opposite values, and a key with a blank before its equals sign.
Seeds preferencesSeeds() {
    return {
        {"general.ini",
         "[GENERAL]\r\nLanguage=de\r\nLowerCaseSaving=0\r\nOriginalQuality=85\r\nThumbsQuality=$5A\r\n"
         "ThumbConstrWidth=0x96\r\nThumbFixSizeColour=#FF8000\r\nProfile=gallery\r\n\r\n"
         "[profile_gallery]\r\nIndexFileName=index.htm\r\nHeader=\"<html>\",\"<body class=\"\"x\"\">\"\r\n"
         "Suffix=\r\nUseSuffix=1\r\n\r\n[profile_default]\r\nImage=<img src=\"$$TH_URLNAME$$\">\r\n"},
        {"cr-only.ini", "[GENERAL]\rLanguage=en\r[profile_x]\rHeader=a,b\r"},
        {"repeated.ini", "; comment\n[general]\nIgnoreInactive=1\n[GENERAL]\nIgnoreInactive=0\nKey =1\n"},
    };
}

// The quoted text has doubled quotes inside a field, a blank after a comma, an empty field and a
// trailing comma; the unclosed one opens a quote in mid-text and never ends it.
Seeds commaTextSeeds() {
    return {
        {"plain", "<html>,<body>"},
        {"quoted", "\"<a href=\"\"x\"\">\",\"two words\", \"\",end,"},
        {"unclosed", "one \"open quote, and more"},
        {"empty", "\"\""},
    };
}

// The program name is left out of the lists because the target puts "kavel" in front itself.
std::string commandLine(const std::vector<std::string>& arguments) {
    std::string bytes;
    for (const std::string& argument : arguments) {
        // A separator goes between arguments only, since the target would read a NUL at the end as
        // one more, empty argument. The first argument must not be empty: it would leave bytes
        // empty and get no separator.
        if (!bytes.empty()) bytes += '\0';
        bytes += argument;
    }
    return bytes;
}

// File names carry no "/", or the target would skip the whole line. Among the cases are a value
// joined by "=", a limit that is no number, two letters in one argument, and an option whose
// argument is missing.
Seeds commandLineSeeds() {
    return {
        {"batch", commandLine({"--logfile", "run.log", "--loglevel", "4", "-q", "--slideshow", "photos"})},
        {"limits", commandLine({"-o", "out", "-h", "120", "--orig-max-width=640", "--thumb-max-width", "x", "-qx"})},
        {"ini", commandLine({"--ini-file", "other.ini", "--jpeg-quality", "70", "--save-preferences"})},
        {"errors", commandLine({"--no-such-option", "-z", "--logfile"})},
        {"help", commandLine({"--help"})},
        {"version", commandLine({"--version", "photos"})},
    };
}

Seeds templateSeeds() {
    // The NUL ends the comment; what follows it is the template text. The byte put in front
    // selects the prefix: 0 none, 1 NEXT_, 3 FIRST_. It is taken off before the NUL is searched
    // for, so a leading 0 does not cut the comment short.
    const std::string comment = std::string("A <b>comment</b> & \"quotes\"") + '\0';
    return {
        {"index", '\0' + comment + "<a href=\"$$URLSLIDENAME$$\"><img src=\"$$TH_URLNAME$$\" "
                                   "width=\"$$TH_WIDTH$$\"></a> $$IMGNUMBER_LZ$$/$$IMGCOUNT$$ $$COMMENT$$"},
        {"slide", '\1' + comment + "<html>\r\n  <!-- KAVEL_IMG -->\r\n<!--kavel_prev x-->\n"
                                   "<!-- KAVEL_NEXT -->\n<!-- KAVEL_FIRST --><!-- KAVEL_LAST -->\n"
                                   "$$NEXT_NAME$$ $$PREV_URLNAME$$ $$COMMENT_KEEPHTML$$ $$FOLDERNAME$$"},
        {"unclosed", '\3' + comment + "$$FIRST_NAME$$ $$ $$$$NAME $$LAST_"},
    };
}

// An existing directory is accepted and files under other names stay in it, so a corpus can be
// filled again in place.
void writeSeeds(const std::filesystem::path& directory, const Seeds& seeds) {
    std::filesystem::create_directories(directory);
    for (const auto& [name, bytes] : seeds) writeFile((directory / name).string(), bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <corpus directory>\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // Each directory belongs to one target with its own input format: maker_note files begin with
    // a six-byte header, template files with the prefix byte, so seeds cannot be swapped between
    // them.
    writeSeeds(root / "read_metadata", metadataSeeds());
    writeSeeds(root / "maker_note", makerNoteSeeds());
    writeSeeds(root / "jpeg_load", pictureSeeds());
    writeSeeds(root / "preferences", preferencesSeeds());
    writeSeeds(root / "comma_text", commaTextSeeds());
    writeSeeds(root / "command_line", commandLineSeeds());
    writeSeeds(root / "template", templateSeeds());
    return 0;
}
