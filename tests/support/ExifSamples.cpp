/*
 * Builds the Exif data of a camera photo and a JPEG file to carry it. The fields go into a TIFF
 * structure of linked directories, which is then built into the payload; after that the places of
 * the dates, sizes and orientation are looked up, so tests can find these fields in the bytes.
 */
#include "support/ExifSamples.h"

#include "support/JpegBuilder.h"
#include "support/TiffBuilder.h"

namespace kavel::test {

CameraExif MakeCameraExif(const CameraExifOptions& options) {
    TiffBuilder tiff(options.bigEndian);
    const int exif = tiff.AddDirectory();
    const int gps = tiff.AddDirectory();
    const int interop = tiff.AddDirectory();
    // Sizes can be stored in either integer type. A Short holds at most 65535: 70000 would be cut
    // to 4464, so larger values need longSizes.
    const auto size = [&](int dir, std::uint16_t tag, int value) {
        if (options.longSizes)
            tiff.Long(dir, tag, static_cast<std::uint32_t>(value));
        else
            tiff.Short(dir, tag, static_cast<std::uint16_t>(value));
    };
    const auto date = [&](int dir, std::uint16_t tag, const std::string& text) {
        if (!text.empty()) tiff.Ascii(dir, tag, text);
    };

    tiff.Ascii(0, 0x010F, "NIKON CORPORATION").Ascii(0, 0x0110, "NIKON D70");
    if (options.orientation != 0) tiff.Short(0, 0x0112, static_cast<std::uint16_t>(options.orientation));
    size(0, 0x0100, 2048);
    size(0, 0x0101, 1360);
    date(0, 0x0132, options.dateTime);
    if (options.orientation > 0) tiff.Short(0, 0x0112, static_cast<std::uint16_t>(options.orientation));
    tiff.Link(0, 0x8769, exif).Link(0, 0x8825, gps);

    date(exif, 0x9003, options.dateOriginal);
    date(exif, 0x9004, options.dateDigitized);
    tiff.Undefined(exif, 0x9000, "0221");
    size(exif, 0xA002, options.width);
    size(exif, 0xA003, options.height);
    // The length of 8 is given because a plain literal would end at its first zero byte, and the
    // character code before the comment text takes exactly eight bytes.
    tiff.Undefined(exif, 0x9286, std::string("ASCII\0\0\0", 8) + "  Beach at dawn \0");
    tiff.Link(exif, 0xA005, interop);

    tiff.Entry(gps, 0x0000, 1, 4, std::string("\2\2\0\0", 4)).Ascii(gps, 0x0001, "N");
    // Three rationals, each a numerator and a denominator, for a latitude of 48 degrees, 8 minutes
    // and 22 seconds.
    tiff.Entry(gps, 0x0002, 5, 3, tiff.U32(48) + tiff.U32(1) + tiff.U32(8) + tiff.U32(1) + tiff.U32(22) + tiff.U32(1));
    tiff.Ascii(interop, 0x0001, "R98");

    CameraExif result;
    result.payload = ExifPayload(tiff.Build());
    // An empty date was not written above, so its position is 0 and the builder is not asked for a
    // missing tag.
    const auto position = [&](int dir, std::uint16_t tag, const std::string& text) {
        return text.empty() ? 0 : SegmentPosition(tiff.ValueOffset(dir, tag));
    };
    result.dateTimePos = position(0, 0x0132, options.dateTime);
    result.dateOriginalPos = position(exif, 0x9003, options.dateOriginal);
    result.dateDigitizedPos = position(exif, 0x9004, options.dateDigitized);
    // A Short or Long fits in the four value bytes of its own TIFF entry, unlike a full date text,
    // which is stored elsewhere and found by ValueOffset.
    result.widthPos = SegmentPosition(tiff.FieldOffset(exif, 0xA002));
    result.heightPos = SegmentPosition(tiff.FieldOffset(exif, 0xA003));
    result.imageWidthPos = SegmentPosition(tiff.FieldOffset(0, 0x0100));
    if (options.orientation != 0) result.orientationPos = SegmentPosition(tiff.FieldOffset(0, 0x0112));
    return result;
}

// The width and height here are those of the encoded picture and may differ from the sizes stored
// in the Exif data.
std::string CameraJpeg(const CameraExif& exif, const std::string& comment, int width, int height) {
    return JpegBuilder()
        .Segment(0xE0, JfifPayload())
        .Segment(0xE1, exif.payload)
        .Segment(0xFE, comment)
        .Body(EncodeJpeg(width, height))
        .Build();
}

// The length is explicit because of the zero bytes: 5 for the name, 2 for the version, 1 for the
// unit, 4 for the densities and 2 for an absent thumbnail make 14.
std::string JfifPayload() { return std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14); }

}  // namespace kavel::test
