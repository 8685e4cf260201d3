/*
 * Drives TJPEGImage through loading, decoding, taking a picture, lossless turning and saving, with
 * JPEG files made in memory and written to a temporary directory. Decoded pixels and turned bytes
 * are compared with those of the TurboJPEG interface, and header details are read back from the
 * saved bytes. The tests rely on an image holding two things: the JPEG bytes, which decoding must
 * not change, and the pixels, which are made from them or taken from outside. Failures must come
 * as EJPEG or std::system_error and leave the held bytes as they were.
 */
#include "imaging/JPEGImage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <system_error>

#include <jpeglib.h>
// jpeglib.h must come first.
#include <jerror.h>
#include <turbojpeg.h>

#include <gtest/gtest.h>

#include "imaging/EJPEG.h"
#include "imaging/ErrorReason.h"
#include "support/JpegFixture.h"
#include "support/TempDir.h"

namespace kavel {
namespace {

using test::encodeJpeg;
using test::JpegOptions;
using test::listSegments;
using test::photoLike;
using test::readFile;
using test::Samples;
using test::Segment;
using test::TempDir;
using test::uniform;
using test::writeFile;

// Horizontal and vertical sampling factors of each component. They set the size of the smallest
// unit that a lossless turn can move: 16x16 pixels for k420, 16x8 for k422 and 8x8 for k444.
const std::vector<std::pair<int, int>> k420 = {{2, 2}, {1, 1}, {1, 1}};
const std::vector<std::pair<int, int>> k422 = {{2, 1}, {1, 1}, {1, 1}};
const std::vector<std::pair<int, int>> k444 = {{1, 1}, {1, 1}, {1, 1}};

std::string photoJpeg(int width, int height, const std::vector<std::pair<int, int>>& sampling = k420,
                      bool progressive = false) {
    JpegOptions options;
    options.sampling = sampling;
    options.progressive = progressive;
    return encodeJpeg(photoLike(width, height), options);
}

// Goes through a real file, since that is what LoadJpegFile reads. A second call with the same
// directory and name overwrites the first file, so a test that needs both files must give them
// different names.
TJPEGImage loadBytes(const TempDir& dir, const std::string& bytes, const std::string& name = "image.jpg") {
    const std::string path = dir.file(name);
    writeFile(path, bytes);
    TJPEGImage image;
    image.LoadJpegFile(path);
    return image;
}

// Asking for the bytes is also what makes a taken picture get encoded, so the settings in force at
// this call count.
std::string savedBytes(TJPEGImage& image) {
    std::ostringstream stream;
    image.SaveJpegStream(stream);
    return stream.str();
}

// Decodes to tightly packed rows in the given pixel format and sets width and height from the
// header. A library failure is recorded as a test failure, with the library's own words if the
// decoding itself fails.
std::vector<std::uint8_t> turboDecode(const std::string& jpeg, int pixelFormat, int flags, int& width,
                                      int& height) {
    tjhandle handle = tjInitDecompress();
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
    int subsampling = 0;
    int colourspace = 0;
    // The header has to be read first, because the size of the pixel buffer depends on it.
    EXPECT_EQ(tjDecompressHeader3(handle, data, jpeg.size(), &width, &height, &subsampling, &colourspace), 0);
    // The cast comes first so that the product is computed in std::size_t and cannot overflow an
    // int.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * tjPixelSize[pixelFormat]);
    // A pitch of 0 tells the library that rows follow each other without padding.
    EXPECT_EQ(tjDecompress2(handle, data, jpeg.size(), pixels.data(), width, 0, height, pixelFormat, flags), 0)
        << tjGetErrorStr2(handle);
    tjDestroy(handle);
    return pixels;
}

// The library's own decoding through its other interface, for comparison.
Picture turboRgb(const std::string& jpeg, int flags) {
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> rgb = turboDecode(jpeg, TJPF_RGB, flags, width, height);
    Picture picture(width, height);
    // One copy for the whole picture works because both sides hold three bytes per pixel in rows
    // without gaps.
    std::copy(rgb.begin(), rgb.end(), picture.data());
    return picture;
}

// The library flags that SetFastDecode(true) has to match: the quicker inverse DCT and chroma
// upsampling without smoothing.
constexpr int kTurboFast = TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE;

// The largest difference of any one channel value. Both pictures must have the same size, since
// the loop runs by the size of a alone.
int maxDifference(const Picture& a, const Picture& b) {
    int worst = 0;
    const std::size_t size = a.rowBytes() * static_cast<std::size_t>(a.height());
    for (std::size_t i = 0; i < size; ++i) worst = std::max(worst, std::abs(a.data()[i] - b.data()[i]));
    return worst;
}

const std::uint8_t* pixelAt(const Picture& picture, int x, int y) { return picture.row(y) + x * 3; }

TEST(TJPEGImage, LoadingReadsTheHeaderOnly) {
    TempDir dir;
    // Two unnamed components cannot become RGB, so decoding fails while the
    // header alone reads fine.
    TJPEGImage image = loadBytes(dir, encodeJpeg(uniform(3000, 2000, {100, 50})));
    EXPECT_EQ(image.Width(), 3000);
    EXPECT_EQ(image.Height(), 2000);
    // Two components are neither one nor four, so both questions about the kind of file get a no.
    EXPECT_FALSE(image.IsGrayscale());
    EXPECT_FALSE(image.IsCmyk());
    try {
        image.DecodePixels();
        FAIL() << "decoded two components";
    } catch (const EJPEG& error) {
        EXPECT_EQ(error.MessageCode, JERR_CONVERSION_NOTIMPL);
        // The exception's own text carries just the number; the words that explain it are kept
        // apart in LibraryText.
        EXPECT_EQ(std::string(error.what()), "JPEG error #" + std::to_string(JERR_CONVERSION_NOTIMPL));
    }

    EXPECT_TRUE(loadBytes(dir, photoJpeg(40, 30, k420, true)).IsProgressive());
    EXPECT_FALSE(loadBytes(dir, photoJpeg(40, 30)).IsProgressive());
}

TEST(TJPEGImage, UnchangedImageIsWrittenByteForByte) {
    TempDir dir;
    JpegOptions options;
    // The length is given because the text contains zero bytes, at which a plain literal would
    // end.
    options.segments = {{0xE1, std::string("Exif\0\0MM", 8)}, {0xFE, "a comment"}};
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        options.progressive = progressive;
        const std::string original = encodeJpeg(photoLike(61, 43), options);
        const std::string path = dir.file("original.jpg");
        writeFile(path, original);

        TJPEGImage image;
        image.LoadJpegFile(path);
        image.SaveJpegFile(dir.file("copy.jpg"), LinkAtTarget::Replace);
        EXPECT_EQ(readFile(dir.file("copy.jpg")), original);

        // Decoding in both modes fills and replaces the pixels but must not mark the image as
        // changed. If it did, the next save would encode anew and lose quality.
        image.DecodePixels();
        image.SetFastDecode(true);
        image.DecodePixels();
        EXPECT_EQ(savedBytes(image), original);
        // Saves over the very file the image was loaded from, which must come out whole.
        image.SaveJpegFile(path, LinkAtTarget::Replace);
        EXPECT_EQ(readFile(path), original);
    }
}

TEST(TJPEGImage, DecodesWithTheDefaultOrTheFastLibrarySettings) {
    TempDir dir;
    // The odd sizes leave partly filled blocks at the right and bottom edges, and the middle file
    // is progressive, so edge handling and both kinds of scan are covered.
    const std::string files[] = {photoJpeg(101, 67), photoJpeg(64, 48, k422, true), photoJpeg(33, 17, k444)};
    for (const std::string& jpeg : files) {
        TJPEGImage image = loadBytes(dir, jpeg);
        // Kept as a picture of its own, because the image is decoded again in the other mode
        // before this one is last used.
        const Picture normal = image.Pixels();
        EXPECT_EQ(normal, turboRgb(jpeg, 0));
        image.SetFastDecode(true);
        EXPECT_EQ(image.Pixels(), turboRgb(jpeg, kTurboFast));
        // Back to the normal mode, as the copy and the scaled drawing below are compared with the
        // normal pixels.
        image.SetFastDecode(false);

        Picture copy;
        image.CopyToPicture(copy);
        EXPECT_EQ(copy, normal);
        // The target rectangle leaves a margin on each side, so drawing outside it would show up
        // in the comparison too.
        Picture canvas(20, 10);
        Picture expected(20, 10);
        image.DrawScaled(canvas, Rect{2, 1, 18, 9});
        expected.drawScaled(normal, Rect{2, 1, 18, 9});
        EXPECT_EQ(canvas, expected);
    }
    // The settings make a difference the comparison above would notice.
    EXPECT_NE(turboRgb(files[0], 0), turboRgb(files[0], kTurboFast));
}

TEST(TJPEGImage, GreyFilesDecodeToEqualRedGreenBlue) {
    TempDir dir;
    const std::string jpeg = encodeJpeg(photoLike(45, 30, 1));
    TJPEGImage image = loadBytes(dir, jpeg);
    EXPECT_TRUE(image.IsGrayscale());
    int width = 0;
    int height = 0;
    // This format has one byte per pixel, hence the index y * width + x without a factor.
    const std::vector<std::uint8_t> grey = turboDecode(jpeg, TJPF_GRAY, 0, width, height);
    const Picture& picture = image.Pixels();
    ASSERT_EQ(picture.width(), 45);
    ASSERT_EQ(picture.height(), 30);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = pixelAt(picture, x, y);
            const std::uint8_t g = grey[static_cast<std::size_t>(y) * width + x];
            // ASSERT ends the test at the first wrong pixel; EXPECT could report each of the 1350.
            ASSERT_TRUE(p[0] == g && p[1] == g && p[2] == g) << x << "," << y;
        }
    }
}

TEST(TJPEGImage, CmykFilesDecodeFromInvertedComponents) {
    TempDir dir;
    struct Case {
        const char* name;
        bool ycck;
    };
    for (const Case& c : {Case{"CMYK", false}, Case{"YCCK", true}}) {
        SCOPED_TRACE(c.name);
        JpegOptions options;
        options.ycck = c.ycck;
        const std::string jpeg = encodeJpeg(photoLike(50, 34, 4), options);
        TJPEGImage image = loadBytes(dir, jpeg);
        EXPECT_TRUE(image.IsCmyk());
        EXPECT_FALSE(image.IsGrayscale());

        int width = 0;
        int height = 0;
        const std::vector<std::uint8_t> cmyk = turboDecode(jpeg, TJPF_CMYK, 0, width, height);
        const Picture& picture = image.Pixels();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // The file stores inverted inks, 255 meaning none, so a channel of the result is
                // the stored ink plus the stored black minus 255, and 0 where that is negative.
                const std::uint8_t* stored = &cmyk[(static_cast<std::size_t>(y) * width + x) * 4];
                const std::uint8_t* p = pixelAt(picture, x, y);
                for (int i = 0; i < 3; ++i)
                    ASSERT_EQ(p[i], std::max(0, stored[i] + stored[3] - 255)) << x << "," << y << " channel " << i;
            }
        }

        // The best quality keeps a flat colour almost exact, so that the results can be worked out
        // by hand.
        options.quality = 100;
        TJPEGImage flat = loadBytes(dir, encodeJpeg(uniform(16, 16, {200, 100, 10, 230}), options));
        const std::uint8_t* p = pixelAt(flat.Pixels(), 7, 7);
        // 200 + 230 - 255 = 175 for the first channel and 100 + 230 - 255 = 75 for the second; the
        // 2 allows for rounding on the way through the codec.
        EXPECT_NEAR(p[0], 175, 2);
        EXPECT_NEAR(p[1], 75, 2);
        EXPECT_EQ(p[2], 0);  // 10 + 230 is below 255
    }
}

// The quantisation tables of a file in natural order, from its DQT segments.
std::vector<std::vector<int>> quantisationTables(const std::string& jpeg, bool& allEightBit) {
    // Files store a table in zigzag order. Entry k gives the natural place of the k-th stored
    // value: zigzag[2] is 8, so the third one starts the second row.
    static const int zigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                   12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                   35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                   58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    std::vector<std::vector<int>> tables;
    allEightBit = true;
    for (const auto& segment : listSegments(jpeg)) {
        if (segment.marker != 0xDB) continue;
        // One segment may hold several tables one after another, so it is walked to its end.
        std::size_t pos = 0;
        while (pos < segment.payload.size()) {
            // The upper half of the first byte is 0 for 8-bit entries and otherwise means 16-bit
            // ones. The lower half, the table number, is not used: tables are returned in file
            // order.
            const int precision = static_cast<unsigned char>(segment.payload[pos]) >> 4;
            allEightBit = allEightBit && precision == 0;
            std::vector<int> table(64);
            for (int k = 0; k < 64; ++k) {
                const auto at = [&](std::size_t i) { return static_cast<unsigned char>(segment.payload[i]); };
                // 16-bit entries are stored with the high byte first.
                table[zigzag[k]] = precision == 0 ? at(pos + 1 + k) : at(pos + 1 + 2 * k) * 256 + at(pos + 2 + 2 * k);
            }
            tables.push_back(table);
            // One byte of precision and number, then 64 entries of one byte or of two: 65 or 129.
            pos += precision == 0 ? 65 : 129;
        }
    }
    return tables;
}

TEST(TJPEGImage, TakenPictureIsEncodedAtTheQualitySetWhenBytesAreNeeded) {
    const Samples samples = photoLike(64, 48);
    Picture picture(64, 48);
    std::copy(samples.bytes.begin(), samples.bytes.end(), picture.data());

    struct Case {
        int quality;
        std::vector<int> firstLuminanceRow;
    };
    // The library scales its standard table, here 16, 11, 10 and so on, by the quality. At 90 the
    // scale is 20 percent: (16 * 20 + 50) / 100 gives 3 and (61 * 20 + 50) / 100 gives 12. At 50
    // it is 100 percent, and at 1 it is 5000 percent, which goes past 255 and is cut there.
    const Case cases[] = {
        {90, {3, 2, 2, 3, 5, 8, 10, 12}},
        {50, {16, 11, 10, 16, 24, 40, 51, 61}},
        {1, {255, 255, 255, 255, 255, 255, 255, 255}},  // forced into 8-bit tables
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        TJPEGImage image;
        image.TakePicture(picture);
        image.SetEncodeQuality(c.quality);  // after taking: encoding waits until now
        const std::string bytes = savedBytes(image);

        bool allEightBit = false;
        const auto tables = quantisationTables(bytes, allEightBit);
        // One table for luminance and one that both chroma components share.
        ASSERT_EQ(tables.size(), 2u);
        EXPECT_TRUE(allEightBit);
        EXPECT_EQ(std::vector<int>(tables[0].begin(), tables[0].begin() + 8), c.firstLuminanceRow);

        const auto segments = listSegments(bytes);
        ASSERT_GE(segments.size(), 3u);
        // Entry 0 is the start marker, so the JFIF segment comes directly behind it.
        EXPECT_EQ(segments[1].marker, 0xE0);
        EXPECT_EQ(segments[1].payload.substr(0, 5), std::string("JFIF\0", 5));
        const auto frame = std::find_if(segments.begin(), segments.end(), [](auto& s) { return s.marker >= 0xC0 && s.marker <= 0xC2; });
        // Without a frame header the iterator would point past the end and must not be used below.
        ASSERT_NE(frame, segments.end());
        EXPECT_EQ(frame->marker, 0xC0);  // baseline
        // The five bytes skipped are precision, height and width. Then come the count 3 and, for
        // each component, its id, sampling factors and table number: 0x22 is 2x2 for luminance and
        // 0x11 is 1x1 for both chroma components, which makes 4:2:0.
        EXPECT_EQ(frame->payload.substr(5), std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10));

        EXPECT_EQ(savedBytes(image), bytes);  // encoded once
    }

    TempDir dir;
    // Starting from a CMYK file of another size shows that taking a picture also replaces what was
    // known from the old header.
    TJPEGImage image = loadBytes(dir, encodeJpeg(photoLike(20, 20, 4)));
    image.TakePicture(picture);
    EXPECT_FALSE(image.IsCmyk());
    EXPECT_EQ(image.Width(), 64);
    const std::string bytes = savedBytes(image);
    TJPEGImage reread = loadBytes(dir, bytes, "reread.jpg");
    // Encoding loses detail, so the pixels that come back are only close; the bound would still
    // catch swapped channels or shifted rows in most pictures like this.
    EXPECT_LE(maxDifference(reread.Pixels(), picture), 40);
    EXPECT_EQ(image.Pixels(), picture);  // the taken picture is still the one held
}

TEST(TJPEGImage, ChangingTheDecodingModeKeepsATakenPicture) {
    Picture picture(8, 8);
    picture.fill(0x336699);
    TJPEGImage image;
    image.TakePicture(picture);
    // No JPEG was loaded that these pixels could be decoded from again, so the change of mode must
    // not discard them.
    image.SetFastDecode(true);
    EXPECT_EQ(image.Pixels(), picture);
}

TEST(TJPEGImage, LosslessTurnsCutPartialBlocks) {
    struct Case {
        int width, height;
        std::vector<std::pair<int, int>> sampling;
        int code;
        int expectedWidth, expectedHeight;
    };
    const std::vector<std::pair<int, int>> grey = {{1, 1}};
    // Only an edge that would land at the left or top has to be whole units, and its remainder is
    // cut. With 16x16 units 100x75 has 96x64 in whole ones: a clockwise turn brings the bottom
    // edge to the left and gives 64x100, a counter-clockwise one brings the right edge to the top
    // and gives 75x96. Transposing moves neither edge there and cuts nothing. Units 8 rows high
    // keep 72 of the 75 rows.
    const Case cases[] = {
        {100, 75, k420, TJPEGImage::Rotate90Clockwise, 64, 100},
        {100, 75, k420, TJPEGImage::Rotate90CounterClockwise, 75, 96},
        {100, 75, k420, TJPEGImage::MirrorLeftRight, 96, 75},
        {100, 75, k420, TJPEGImage::MirrorTopBottom, 100, 64},
        {100, 75, k420, TJPEGImage::Transpose, 75, 100},
        {100, 75, k420, TJPEGImage::Transverse, 64, 96},
        {100, 75, k420, TJPEGImage::Rotate180, 96, 64},
        {96, 64, k420, TJPEGImage::Rotate90Clockwise, 64, 96},
        {96, 64, k420, TJPEGImage::Rotate90CounterClockwise, 64, 96},
        {100, 75, k444, TJPEGImage::Rotate90Clockwise, 72, 100},
        {100, 75, k422, TJPEGImage::Rotate90Clockwise, 72, 100},
        {100, 75, k422, TJPEGImage::Rotate90CounterClockwise, 75, 96},
        {100, 75, grey, TJPEGImage::Rotate90CounterClockwise, 75, 96},
        {100, 10, k420, TJPEGImage::Rotate90Clockwise, 10, 100},  // shorter than one block: not cut
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " code " + std::to_string(c.code));
        JpegOptions options;
        options.sampling = c.sampling;
        // The number of sampling pairs is also the number of components: three for colour, one for
        // grey.
        TJPEGImage image = loadBytes(dir, encodeJpeg(photoLike(c.width, c.height, static_cast<int>(c.sampling.size())), options));
        image.TransformLossless(c.code);
        EXPECT_EQ(image.Width(), c.expectedWidth);
        EXPECT_EQ(image.Height(), c.expectedHeight);
        // Decoding the turned file must give the size already reported from the header.
        EXPECT_EQ(image.Pixels().width(), c.expectedWidth);
        EXPECT_EQ(image.Pixels().height(), c.expectedHeight);
    }
}

// The reference result: the same turn done by the library's own transform function, returned as
// the bytes of a whole file.
std::string turboTransform(const std::string& jpeg, int code) {
    tjhandle handle = tjInitTransform();
    tjtransform transform{};
    transform.op = code + 1;  // the codes follow the library's, which count from 1
    // Cuts partial units at the edges; without it they would stay in place unturned.
    transform.options = TJXOPT_TRIM;
    // A null pointer and size 0 let the library allocate the output, which therefore has to go
    // back through tjFree after it is copied.
    unsigned char* output = nullptr;
    unsigned long size = 0;
    const int result = tjTransform(handle, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), 1,
                                   &output, &size, &transform, 0);
    EXPECT_EQ(result, 0) << tjGetErrorStr2(handle);
    std::string bytes(reinterpret_cast<const char*>(output), size);
    tjFree(output);
    tjDestroy(handle);
    return bytes;
}

TEST(TJPEGImage, LosslessTurnsGiveTheBytesOfTheLibraryTransform) {
    struct Fixture {
        const char* name;
        std::string jpeg;
    };
    JpegOptions withSegments;
    // Extra segments are part of the comparison, so they must be carried over just as the library
    // does.
    withSegments.segments = {{0xFE, "comment"}, {0xE2, "ICC_PROFILE"}};
    JpegOptions ycck;
    ycck.ycck = true;
    JpegOptions progressive;
    progressive.progressive = true;
    progressive.sampling = k420;
    const Fixture fixtures[] = {
        {"4:2:0 100x75", encodeJpeg(photoLike(100, 75), withSegments)},
        {"4:2:2 61x43", photoJpeg(61, 43, k422)},
        {"4:4:4 37x29", photoJpeg(37, 29, k444)},
        {"grey 50x30", encodeJpeg(photoLike(50, 30, 1))},
        {"YCCK 40x24", encodeJpeg(photoLike(40, 24, 4), ycck)},
        {"progressive 70x50", encodeJpeg(photoLike(70, 50), progressive)},
        {"short 100x10", photoJpeg(100, 10)},
    };
    TempDir dir;
    for (const Fixture& fixture : fixtures) {
        for (int code = 0; code <= 6; ++code) {
            SCOPED_TRACE(std::string(fixture.name) + " code " + std::to_string(code));
            TJPEGImage image = loadBytes(dir, fixture.jpeg);
            image.TransformLossless(code);
            // Whole files are compared, so headers, tables and coefficient data have to agree, not
            // just the decoded pixels.
            EXPECT_EQ(savedBytes(image), turboTransform(fixture.jpeg, code));
        }
    }
}

TEST(TJPEGImage, EachTransformMovesPixelsWhereItsCodeSays) {
    // Both sizes are multiples of 8, so with 4:4:4 sampling nothing is cut and each result pixel
    // has exactly one source pixel.
    const int w = 48;
    const int h = 32;
    // Where the pixel (x, y) of the result comes from in the source.
    using Source = std::function<std::pair<int, int>(int x, int y)>;
    // Indexed by the transform code, so the order must stay that of the codes. For the clockwise
    // turn, code 4, the result's pixel (0, 0) comes from (0, 31), the bottom left corner.
    const Source sources[] = {
        [&](int x, int y) { return std::pair(w - 1 - x, y); },          // mirror left-right
        [&](int x, int y) { return std::pair(x, h - 1 - y); },          // mirror top-bottom
        [&](int x, int y) { return std::pair(y, x); },                  // transpose
        [&](int x, int y) { return std::pair(w - 1 - y, h - 1 - x); },  // transverse
        [&](int x, int y) { return std::pair(y, h - 1 - x); },          // rotate 90° clockwise
        [&](int x, int y) { return std::pair(w - 1 - x, h - 1 - y); },  // rotate 180°
        [&](int x, int y) { return std::pair(w - 1 - y, x); },          // rotate 90° counter-clockwise
    };
    TempDir dir;
    // With chroma at full resolution no upsampling mixes neighbouring pixels, which would blur the
    // comparison.
    const std::string jpeg = photoJpeg(w, h, k444);
    const Picture source = loadBytes(dir, jpeg).Pixels();
    for (int code = 0; code <= 6; ++code) {
        SCOPED_TRACE(code);
        TJPEGImage image = loadBytes(dir, jpeg);
        image.TransformLossless(code);
        const Picture& turned = image.Pixels();
        int worst = 0;
        for (int y = 0; y < turned.height(); ++y) {
            for (int x = 0; x < turned.width(); ++x) {
                const auto [sx, sy] = sources[code](x, y);
                for (int i = 0; i < 3; ++i)
                    worst = std::max(worst, std::abs(pixelAt(turned, x, y)[i] - pixelAt(source, sx, sy)[i]));
            }
        }
        EXPECT_LE(worst, 2);  // rounding in the inverse DCT, nothing more
    }
}

TEST(TJPEGImage, FourRightTurnsGiveBackTheDecodedPixels) {
    TempDir dir;
    JpegOptions cmyk;
    cmyk.ycck = true;
    // The sizes consist of whole units in both directions, so no turn cuts anything.
    const std::string files[] = {photoJpeg(96, 64), photoJpeg(48, 40, k444, true), encodeJpeg(photoLike(32, 48, 4), cmyk)};
    for (const std::string& jpeg : files) {
        TJPEGImage image = loadBytes(dir, jpeg);
        const Picture original = image.Pixels();
        for (int turn = 0; turn < 4; ++turn) image.TransformLossless(TJPEGImage::Rotate90Clockwise);
        // Exact equality can be asked for because a turn just rearranges and changes the sign of
        // coefficients and never decodes to pixels and encodes again.
        EXPECT_EQ(image.Pixels(), original);
    }
}

// Lists the segments ahead of the frame header, leaving out the start marker and the quantisation
// and Huffman tables, which a turn may write differently.
std::vector<Segment> segmentsBeforeFrame(const std::string& jpeg) {
    std::vector<Segment> result;
    for (const auto& segment : listSegments(jpeg)) {
        // The Huffman marker 0xC4 lies inside the range tested on the next line, so it has to be
        // skipped first or it would end the list early.
        if (segment.marker == 0xD8 || segment.marker == 0xDB || segment.marker == 0xC4) continue;
        if (segment.marker >= 0xC0 && segment.marker <= 0xCF) break;
        // Only marker and content are taken over, since a segment's position in the file may
        // change.
        result.push_back({segment.marker, segment.payload});
    }
    return result;
}

TEST(TJPEGImage, LosslessTurnCopiesEverySegmentUnchangedAndInOrder) {
    const std::string exif = std::string("Exif\0\0MM\0\x2a\0\0\0\x08", 14) + std::string("\xa0\x02\0\x04\0\0\0\x01\0\0\0\x64", 12);
    // Chosen to be awkward to copy: two comments with others between them show the order, one 0xE0
    // segment is not JFIF, one 0xEE segment is not the codec's, and the last is close to the 65533
    // bytes a segment can hold.
    const std::vector<Segment> segments = {
        {0xE1, exif},
        {0xFE, "first comment"},
        {0xE2, std::string("ICC_PROFILE\0\x01\x01", 14) + std::string(300, 'p')},
        {0xE0, std::string("JFXX\0\x10", 6)},
        {0xED, std::string("Photoshop 3.0\0", 14) + "8BIM"},
        {0xEE, "Adobe but not for this file"},
        {0xFE, std::string(60000, 'c')},
    };
    TempDir dir;
    struct Case {
        const char* name;
        bool jfif;
    };
    for (const Case& c : {Case{"camera file without JFIF", false}, Case{"file with JFIF", true}}) {
        SCOPED_TRACE(c.name);
        JpegOptions options;
        options.jfif = c.jfif;
        options.segments = segments;
        const std::string jpeg = encodeJpeg(photoLike(100, 75), options);
        TJPEGImage image = loadBytes(dir, jpeg);
        image.TransformLossless(TJPEGImage::Rotate90Clockwise);
        image.SaveJpegFile(dir.file("turned.jpg"), LinkAtTarget::Replace);

        const std::vector<Segment> written = segmentsBeforeFrame(readFile(dir.file("turned.jpg")));
        // One more than was put in: the encoder's own JFIF segment, which appears even when the
        // source had none.
        ASSERT_EQ(written.size(), segments.size() + 1);
        // The encoder writes its own JFIF segment first; the source's is not repeated.
        EXPECT_EQ(written[0].marker, 0xE0);
        EXPECT_EQ(written[0].payload.substr(0, 5), std::string("JFIF\0", 5));
        EXPECT_EQ(std::vector<Segment>(written.begin() + 1, written.end()), segments);
    }

    JpegOptions options;
    options.segments = {{0xFE, "cmyk"}};
    TJPEGImage cmyk = loadBytes(dir, encodeJpeg(photoLike(32, 32, 4), options));
    cmyk.TransformLossless(TJPEGImage::Rotate90CounterClockwise);
    const std::vector<Segment> written = segmentsBeforeFrame(savedBytes(cmyk));
    // For four components the encoder writes an Adobe segment in place of JFIF, so again one
    // segment is added to the source's own.
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].marker, 0xEE);  // the encoder's own Adobe segment only
    EXPECT_EQ(written[1], options.segments[0]);
}

// Works on a copy, so the good file can be reused for other cases. An offset past the end throws
// instead of writing outside the string.
std::string withByte(std::string jpeg, std::size_t offset, char value) {
    jpeg.at(offset) = value;
    return jpeg;
}

// Gives the position of the first byte of the header's content, which is the sample precision;
// height and width follow it.
std::size_t frameOffset(const std::string& jpeg) {
    for (const auto& segment : listSegments(jpeg))
        if (segment.marker >= 0xC0 && segment.marker <= 0xC2) return segment.offset;
    throw std::runtime_error("no frame header");
}

std::string withFrameSize(std::string jpeg, int width, int height) {
    const std::size_t at = frameOffset(jpeg);
    // Sizes are stored with the high byte first: a height of 20001 is written as 0x4E, 0x21.
    jpeg.at(at + 1) = static_cast<char>(height >> 8);
    jpeg.at(at + 2) = static_cast<char>(height & 0xFF);
    jpeg.at(at + 3) = static_cast<char>(width >> 8);
    jpeg.at(at + 4) = static_cast<char>(width & 0xFF);
    return jpeg;
}

// Scans count from 0. The counter moves only on scan markers, because the right side of the
// condition is evaluated only for them.
std::size_t scanOffset(const std::string& jpeg, int scan) {
    int seen = 0;
    for (const auto& segment : listSegments(jpeg))
        if (segment.marker == 0xDA && seen++ == scan) return segment.offset;
    throw std::runtime_error("no such scan");
}

TEST(TJPEGImage, DamagedFilesGiveEJPEGAndNeverACrash) {
    // Tells how far a file gets: refused at loading, loaded but not decoded by the test, decoded
    // in spite of damage, or loaded and refused at decoding.
    enum class Outcome { LoadFails, Loads, Decodes, DecodeFails };
    struct Case {
        const char* name;
        std::string bytes;
        Outcome outcome;
        int code;  // -1: any code
    };
    const std::string good = photoJpeg(100, 75);
    const std::string progressive = photoJpeg(64, 48, k420, true);
    std::string scribbled = good;
    // Starts 200 bytes behind the start of the scan header, so it hits the compressed data. The
    // value is not 0xFF, so no new marker arises from it.
    std::fill_n(scribbled.begin() + static_cast<std::ptrdiff_t>(scanOffset(good, 0) + 200), 40, '\x55');
    const std::size_t secondScan = scanOffset(progressive, 1);
    // A scan header holds the component count, two bytes for each component, then the first and
    // the last coefficient index. With one component the last index is at offset 2 + 2 = 4. The
    // value 70 put there is above 63, the highest index in a block.
    const std::size_t lastCoefficientIndex = secondScan + 2 + 2 * static_cast<unsigned char>(progressive[secondScan]);

    const Case cases[] = {
        {"empty file", "", Outcome::LoadFails, JERR_INPUT_EMPTY},
        {"not a JPEG", "GIF89a\x01\0\x01\0\0\0\0", Outcome::LoadFails, JERR_NO_SOI},
        {"only the start marker", "\xFF\xD8", Outcome::LoadFails, JERR_NO_IMAGE},
        {"cut inside the header", good.substr(0, 100), Outcome::LoadFails, -1},
        {"cut inside the scan", good.substr(0, good.size() * 3 / 5), Outcome::Decodes, 0},
        {"scribbled scan data", scribbled, Outcome::Decodes, 0},
        {"zero width", withFrameSize(good, 0, 75), Outcome::LoadFails, JERR_EMPTY_IMAGE},
        {"12-bit samples", withByte(good, frameOffset(good), 12), Outcome::LoadFails, JERR_BAD_PRECISION},
        {"bad quantisation table number", withByte(good, listSegments(good)[2].offset, 5), Outcome::LoadFails,
         JERR_DQT_INDEX},
        {"400 megapixels", withFrameSize(good, 20000, 20000), Outcome::Loads, 0},
        {"above 400 megapixels", withFrameSize(good, 20000, 20001), Outcome::LoadFails, JERR_IMAGE_TOO_BIG},
        {"bad later progressive scan", withByte(progressive, lastCoefficientIndex, 70), Outcome::DecodeFails,
         JERR_BAD_PROGRESSION},
    };
    // The case with the bad table number changes the third entry of the segment list, which must
    // really be a quantisation table for the expected code to make sense.
    ASSERT_EQ(listSegments(good)[2].marker, 0xDB);

    TempDir dir;
    const std::string previous = photoJpeg(30, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("damaged.jpg");
        writeFile(path, c.bytes);
        // A new image for each case, already holding a good file, so that a failed load can be
        // seen to leave that one in place.
        TJPEGImage image = loadBytes(dir, previous, "previous.jpg");
        int code = 0;
        try {
            image.LoadJpegFile(path);
            // The 20000x20000 file is only loaded: its pixels would take 1.2 GB.
            if (c.outcome != Outcome::Loads) image.DecodePixels();
        } catch (const EJPEG& error) {
            code = error.MessageCode;
            EXPECT_EQ(std::string(error.what()), "JPEG error #" + std::to_string(code));
            EXPECT_FALSE(error.LibraryText.empty());  // the words that explain the number
        }
        switch (c.outcome) {
            case Outcome::LoadFails:
                EXPECT_NE(code, 0);
                // The image read before is still held.
                EXPECT_EQ(image.Width(), 30);
                EXPECT_EQ(savedBytes(image), previous);
                break;
            case Outcome::DecodeFails:
                EXPECT_NE(code, 0);
                // A failed transform leaves the bytes as they were.
                EXPECT_THROW(image.TransformLossless(TJPEGImage::Rotate90Clockwise), EJPEG);
                EXPECT_EQ(savedBytes(image), c.bytes);
                break;
            case Outcome::Loads:
            case Outcome::Decodes:
                EXPECT_EQ(code, 0);
                // Damaged scan data still gives a picture of the full size named in the header.
                EXPECT_EQ(image.Width(), c.outcome == Outcome::Loads ? 20000 : 100);
                break;
        }
        // An expected 0 was already checked above, and -1 accepts whichever code came.
        if (c.code > 0) {
            EXPECT_EQ(code, c.code);
        }
    }
}

TEST(TJPEGImage, MoreThanFiveHundredScansAreADamagedFile) {
    const std::string progressive = photoJpeg(64, 48, k420, true);
    const auto segments = listSegments(progressive);
    // The number of scans that the encoder writes is counted rather than assumed, since the cases
    // below state totals.
    const auto ownScans = static_cast<int>(std::count_if(
        segments.begin(), segments.end(), [](const auto& segment) { return segment.marker == 0xDA; }));
    ASSERT_GT(ownScans, 1);
    const struct {
        int scans;
        bool decodes;
    } cases[] = {{ownScans, true}, {500, true}, {501, false}, {20000, false}};
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scans);
        // Only the difference is added: a total of 500 with 10 scans of its own needs 490 more.
        const std::string bytes = test::withEmptyScans(progressive, c.scans - ownScans);
        TJPEGImage image = loadBytes(dir, bytes);
        ASSERT_TRUE(image.IsProgressive());
        if (c.decodes) {
            EXPECT_EQ(image.Pixels().width(), 64);
            // A separate image, so that the turn starts from the loaded bytes and not from one
            // already decoded.
            TJPEGImage turned = loadBytes(dir, bytes);
            if (c.scans == ownScans) {
                turned.TransformLossless(TJPEGImage::Rotate90Clockwise);
                EXPECT_EQ(turned.Width(), 48);
                continue;
            }
            // The added scans end before their data does: the turn reads
            // every one of them, then refuses the file for that damage.
            try {
                turned.TransformLossless(TJPEGImage::Rotate90Clockwise);
                ADD_FAILURE() << "turned a file of damaged scans";
            } catch (const EJPEG& error) {
                EXPECT_EQ(error.MessageCode, JWRN_HIT_MARKER);
            }
            continue;
        }
        // Decoding and turning each go through the scans in their own way, so the limit has to
        // hold for both. The second step runs on the same image after the first has failed.
        for (const auto& step : std::vector<std::function<void()>>{
                 [&] { image.DecodePixels(); },
                 [&] { image.TransformLossless(TJPEGImage::Rotate90Clockwise); },
             }) {
            try {
                step();
                ADD_FAILURE() << "went through every scan";
            } catch (const EJPEG& error) {
                EXPECT_EQ(ErrorReason(error), "JPEG error #1000 (Image has more than 500 scans)");
            }
        }
        // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print both files when they
        // differ.
        EXPECT_TRUE(savedBytes(image) == bytes) << "the held bytes changed";
    }
}

TEST(TJPEGImage, FileErrorsAreTheSystemsOwn) {
    TempDir dir;
    TJPEGImage image;
    try {
        image.LoadJpegFile(dir.file("missing.jpg"));
        FAIL() << "loaded a missing file";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
    // A path that exists but names a directory must fail as well, with the system's error and not
    // one of the codec.
    EXPECT_THROW(image.LoadJpegFile(dir.path().string()), std::system_error);

    image = loadBytes(dir, photoJpeg(16, 16));
    // The image is fine here; the missing parent directory makes the save fail.
    EXPECT_THROW(image.SaveJpegFile(dir.file("no/such/directory.jpg"), LinkAtTarget::Replace), std::system_error);

    TJPEGImage empty;
    try {
        // With neither bytes nor pixels there is nothing to encode, which is an error of the
        // codec's kind and not of the file system.
        savedBytes(empty);
        FAIL() << "wrote an image that holds nothing";
    } catch (const EJPEG& error) {
        EXPECT_EQ(error.MessageCode, JERR_EMPTY_IMAGE);
    }
}

}  // namespace
}  // namespace kavel
