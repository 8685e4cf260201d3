#include "imaging/DecodedRows.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include <jerror.h>

#include <gtest/gtest.h>

#include "base/ReusedBlocks.h"
#include "imaging/EJPEG.h"
#include "imaging/FilterTable.h"
#include "imaging/JPEGImage.h"
#include "imaging/Resampler.h"
#include "support/JpegFixture.h"
#include "support/TempDir.h"

namespace kavel {
namespace {

using test::encodeJpeg;
using test::JpegOptions;
using test::photoLike;
using test::TempDir;
using test::writeFile;

std::vector<std::uint8_t> bytesOf(const std::string& jpeg) { return {jpeg.begin(), jpeg.end()}; }

struct File {
    const char* name;
    std::string jpeg;
};

std::vector<File> filesOfEveryKind() {
    const auto make = [](int width, int height, int components, std::vector<std::pair<int, int>> sampling,
                         bool progressive) {
        JpegOptions options;
        options.sampling = std::move(sampling);
        options.progressive = progressive;
        return encodeJpeg(photoLike(width, height, components), options);
    };
    return {
        {"4:2:0, 16 rows and a part", make(61, 37, 3, {{2, 2}, {1, 1}, {1, 1}}, false)},
        {"4:2:2 progressive", make(48, 50, 3, {{2, 1}, {1, 1}, {1, 1}}, true)},
        {"4:4:4 progressive", make(40, 33, 3, {{1, 1}, {1, 1}, {1, 1}}, true)},
        {"grey, one row", make(57, 1, 1, {}, false)},
        {"CMYK", make(35, 18, 4, {}, false)},
    };
}

// The rows a source hands out, taken in bands of the given sizes in turn.
Picture collect(RowSource& rows, const std::vector<int>& bands) {
    Picture picture(rows.Width(), rows.Height());
    int y = 0;
    for (std::size_t i = 0; y < picture.height(); ++i) {
        const int count = std::min(bands[i % bands.size()], picture.height() - y);
        const std::uint8_t* const* band = rows.NextRows(count);
        for (int r = 0; r < count; ++r) std::copy_n(band[r], picture.rowBytes(), picture.row(y + r));
        y += count;
    }
    rows.Finish();
    return picture;
}

TEST(DecodedRows, BandsOfAnySizeGiveTheWholePicturesRows) {
    TempDir dir;
    for (const File& file : filesOfEveryKind()) {
        SCOPED_TRACE(file.name);
        writeFile(dir.file("photo.jpg"), file.jpeg);
        for (const bool fast : {false, true}) {
            TJPEGImage image;
            image.SetFastDecode(fast);
            image.LoadJpegFile(dir.file("photo.jpg"));
            const Picture whole = image.Pixels();
            const std::vector<std::uint8_t> bytes = bytesOf(file.jpeg);
            for (const std::vector<int>& bands : {std::vector<int>{1}, {16}, {5, 16, 2}}) {
                DecodedRows rows(bytes, fast);
                EXPECT_EQ(collect(rows, bands), whole);
            }
        }
    }
}

// Read from disk a buffer at a time, a file gives the rows it gives from
// memory; a cut one too, which both end with an inserted end marker.
TEST(DecodedRows, RowsReadFromTheFileEqualThoseFromItsBytes) {
    TempDir dir;
    std::vector<File> files = filesOfEveryKind();
    const std::string large = encodeJpeg(photoLike(1600, 900));
    files.push_back({"larger than the read buffer", large});
    files.push_back({"cut inside the scan", large.substr(0, large.size() * 2 / 3)});
    for (const File& file : files) {
        SCOPED_TRACE(file.name);
        writeFile(dir.file("photo.jpg"), file.jpeg);
        const std::vector<std::uint8_t> bytes = bytesOf(file.jpeg);
        for (const bool fast : {false, true}) {
            DecodedRows fromMemory(bytes, fast);
            DecodedRows fromFile(dir.file("photo.jpg"), fast);
            EXPECT_EQ(collect(fromFile, {16}), collect(fromMemory, {16}));
        }
    }
    EXPECT_THROW(DecodedRows(dir.file("missing.jpg"), false), std::system_error);
}

// The preview and the scaled copy read rows as they are decoded; they must
// come out as from the whole decoded picture.
TEST(DecodedRows, ScalingFromDecodedRowsEqualsScalingTheDecodedPicture) {
    TempDir dir;
    const ResampleFilter& lanczos = FilterTable[static_cast<std::size_t>(FindFilter("Lanczos3"))];
    struct Size {
        int width;
        int height;
    };
    for (const File& file : filesOfEveryKind()) {
        SCOPED_TRACE(file.name);
        writeFile(dir.file("photo.jpg"), file.jpeg);
        TJPEGImage image;
        image.LoadJpegFile(dir.file("photo.jpg"));
        for (const Size size : {Size{7, 5}, Size{1, 1}, Size{90, 3}}) {
            Picture streamed(size.width, size.height);
            ResampleBitmap(*image.Rows(), streamed, lanczos.function, lanczos.support);
            Picture stretched(size.width + 4, size.height + 2);
            image.DrawScaled(stretched, Rect{2, 1, size.width + 2, size.height + 1});

            const Picture whole = image.Pixels();
            Picture expected(size.width, size.height);
            ResampleBitmap(whole, expected, lanczos.function, lanczos.support);
            EXPECT_EQ(streamed, expected);
            Picture expectedStretch(size.width + 4, size.height + 2);
            expectedStretch.drawScaled(whole, Rect{2, 1, size.width + 2, size.height + 1});
            EXPECT_EQ(stretched, expectedStretch);
            image.LoadJpegFile(dir.file("photo.jpg"));
        }
    }
}

// Within a run a thread decodes a progressive file into the coefficient
// blocks of the files before it; nothing they held may show in its pixels,
// be the file of other content, smaller, or cut short with coefficients
// missing.
TEST(DecodedRows, ProgressiveFilesDecodeAsAloneInTheBlocksOfTheFilesBefore) {
    JpegOptions options;
    options.progressive = true;
    options.sampling = {{2, 2}, {1, 1}, {1, 1}};
    const std::string photo = encodeJpeg(photoLike(203, 157), options);
    const std::vector<File> files = {
        {"photo", photo},
        {"flat", encodeJpeg(test::uniform(203, 157, {200, 40, 90}), options)},
        {"cut short", photo.substr(0, photo.size() / 2)},
        {"smaller", encodeJpeg(photoLike(100, 80), options)},
    };
    const auto decode = [](const File& file) {
        const std::vector<std::uint8_t> bytes = bytesOf(file.jpeg);
        DecodedRows rows(bytes, false);
        return collect(rows, {16});
    };
    std::vector<Picture> alone;
    for (const File& file : files) alone.push_back(decode(file));

    const ReusedBlocks::Keeping keeping(std::size_t{64} << 20);
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(files[i].name);
            EXPECT_EQ(decode(files[i]), alone[i]);
            EXPECT_GT(ReusedBlocks::KeptHere(), 0u);
        }
    }
}

// A segment after the last scan is read only when the decoder goes on to the
// end of the file. A consumer that needs no more rows must still get its
// error, as decoding the whole picture would.
TEST(DecodedRows, AnErrorBehindTheRowsUsedStillShows) {
    const std::string good = encodeJpeg(photoLike(64, 48));
    const std::string badTable = std::string("\xFF\xDB\x00\x43\x05", 5) + std::string(64, '\x10');
    std::string damaged = good;
    damaged.insert(damaged.size() - 2, badTable);

    TempDir dir;
    writeFile(dir.file("photo.jpg"), damaged);
    TJPEGImage image;
    image.LoadJpegFile(dir.file("photo.jpg"));
    const auto codeOf = [](auto&& decode) {
        try {
            decode();
        } catch (const EJPEG& error) {
            return error.MessageCode;
        }
        return 0;
    };
    EXPECT_EQ(codeOf([&] { image.DecodePixels(); }), JERR_DQT_INDEX);
    Picture oneRow(8, 1);
    EXPECT_EQ(codeOf([&] { image.DrawScaled(oneRow, Rect{0, 0, 8, 1}); }), JERR_DQT_INDEX);
    const ResampleFilter& box = FilterTable[0];
    EXPECT_EQ(codeOf([&] { ResampleBitmap(*image.Rows(), oneRow, box.function, box.support); }), JERR_DQT_INDEX);

    const std::vector<std::uint8_t> bytes = bytesOf(damaged);
    DecodedRows rows(bytes, false);
    rows.NextRows(1);
    EXPECT_EQ(codeOf([&] { rows.Finish(); }), JERR_DQT_INDEX);
}

}  // namespace
}  // namespace kavel
