// Writes the seed corpus of every fuzz target, one directory each: files with
// the segment layouts and Exif blocks the tests build, sound and damaged;
// pictures of every kind the decoder takes; preferences files, comma texts,
// command lines and templates like those users write.
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "support/ExifSamples.h"
#include "support/JpegBuilder.h"
#include "support/JpegFixture.h"
#include "support/TempDir.h"
#include "support/TiffBuilder.h"

namespace {

using namespace kavel::test;
using namespace std::string_literals;

std::string loopingExif(bool bigEndian) {
    TiffBuilder tiff(bigEndian);
    const int exif = tiff.AddDirectory();
    tiff.Ascii(0, 0x0132, "2005:01:02 03:04:05").Link(0, 0x8769, exif).Link(0, 0x8825, 0);
    tiff.Ascii(exif, 0x9003, "2004:12:31 23:59:59").Link(exif, 0xA005, 0).Link(exif, 0x014A, exif);
    return ExifPayload(tiff.Build());
}

std::string sizedExif(bool bigEndian) {
    TiffBuilder tiff(bigEndian);
    const int exif = tiff.AddDirectory();
    tiff.Link(0, 0x8769, exif).Long(0, 0x0100, 4000).Long(0, 0x0101, 3000);
    tiff.Rational(exif, 0x920A, 50, 1).Short(exif, 0xA210, 2).Rational(exif, 0xA20E, 3008, 1);
    tiff.Rational(exif, 0xA20F, 2000, 1).Short(exif, 0xA002, 3008).Short(exif, 0xA003, 2000);
    tiff.Undefined(exif, 0x927C, "Nikon\0\2\0\0\0MM\0*\0\0\0\x08\0\1\0\1\0\2\0\0\0\4abc\0\0\0\0\0"s);
    return ExifPayload(tiff.Build());
}

using Seeds = std::vector<std::pair<std::string, std::string>>;

Seeds metadataSeeds() {
    const std::string body = EncodeJpeg(16, 16);
    CameraExifOptions motorola;
    motorola.bigEndian = true;
    motorola.longSizes = true;
    const std::string camera = MakeCameraExif().payload;
    const std::string xmp = std::string("http://ns.adobe.com/xap/1.0/\0", 29) + "<x:xmpmeta/>";

    TiffBuilder tiff(false);
    tiff.Ascii(0, 0x0132, "2006:07:08 09:10:11").Short(0, 0x0100, 640).Short(0, 0x0101, 480);

    JpegBuilder many;
    many.Segment(0xFE, "first");
    for (int i = 0; i < 22; ++i) many.Segment(0xE2, "chunk");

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
    };
}

Seeds pictureSeeds() {
    JpegOptions progressive;
    progressive.progressive = true;
    JpegOptions subsampled;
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

Seeds commaTextSeeds() {
    return {
        {"plain", "<html>,<body>"},
        {"quoted", "\"<a href=\"\"x\"\">\",\"two words\", \"\",end,"},
        {"unclosed", "one \"open quote, and more"},
        {"empty", "\"\""},
    };
}

std::string commandLine(const std::vector<std::string>& arguments) {
    std::string bytes;
    for (const std::string& argument : arguments) {
        if (!bytes.empty()) bytes += '\0';
        bytes += argument;
    }
    return bytes;
}

Seeds commandLineSeeds() {
    return {
        {"batch", commandLine({"--logfile", "run.log", "--loglevel", "4", "-q", "--slideshow", "photos"})},
        {"limits", commandLine({"-o", "out", "-h", "120", "--orig-max-width=640", "--thumb-max-width", "x", "-qx"})},
        {"ini", commandLine({"--ini-file", "other.ini", "--jpeg-quality", "70", "--save-preferences"})},
        {"errors", commandLine({"--no-such-option", "-z", "--logfile"})},
        {"help", commandLine({"--help"})},
    };
}

Seeds templateSeeds() {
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
    writeSeeds(root / "read_metadata", metadataSeeds());
    writeSeeds(root / "jpeg_load", pictureSeeds());
    writeSeeds(root / "preferences", preferencesSeeds());
    writeSeeds(root / "comma_text", commaTextSeeds());
    writeSeeds(root / "command_line", commandLineSeeds());
    writeSeeds(root / "template", templateSeeds());
    return 0;
}
