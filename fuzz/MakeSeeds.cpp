// Writes the seed corpus of the ReadMetadata fuzz target: files with the
// segment layouts and Exif blocks the tests build, sound and damaged.
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "support/ExifSamples.h"
#include "support/JpegBuilder.h"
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

std::vector<std::pair<std::string, std::string>> seeds() {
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <seed directory>\n";
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::filesystem::create_directories(directory);
    for (const auto& [name, bytes] : seeds()) writeFile((directory / name).string(), bytes);
    return 0;
}
