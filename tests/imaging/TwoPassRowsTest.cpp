/*
 * Compares TwoPassRows, which delivers a picture first in the fast mode and then in the default
 * mode from one object, with two separate decodes by DecodedRows. sampleFiles builds the JPEGs,
 * and plainOutcome and twoPassOutcome turn each into pixels or an error code. Where components are
 * upsampled the second pass may differ, and TwoPassRows::Exact has to tell that from the header.
 * The fast rows come first, then StartDefaultPass, then the rows again from the top.
 */
#include "imaging/TwoPassRows.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/ReusedBlocks.h"
#include "imaging/DecodedRows.h"
#include "imaging/EJPEG.h"
#include "imaging/JPEGDecompressor.h"
#include "support/JpegFixture.h"

namespace kavel {
namespace {

using test::encodeJpeg;
using test::JpegOptions;
using test::listSegments;
using test::photoLike;
using Sampling = std::vector<std::pair<int, int>>;
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& jpeg) { return {jpeg.begin(), jpeg.end()}; }

// Every row of the source, read in bands of the given sizes in turn.
Bytes readAll(RowSource& rows, const std::vector<int>& bands = {RowSource::kMostRows}) {
    // Band sizes are used in rotation and the last is cut to the rows left: {5, 16, 1} over 32
    // rows gives 5, 16, 1, 5, 5. The list must not be empty, as its size is a divisor.
    Bytes pixels;
    const std::size_t stride = static_cast<std::size_t>(rows.Width()) * 3;
    for (int y = 0, band = 0; y < rows.Height(); ++band) {
        const int count = std::min(bands[static_cast<std::size_t>(band) % bands.size()], rows.Height() - y);
        const std::uint8_t* const* got = rows.NextRows(count);
        for (int i = 0; i < count; ++i) pixels.insert(pixels.end(), got[i], got[i] + stride);
        y += count;
    }
    rows.Finish();
    return pixels;
}

Bytes plainDecode(const Bytes& file, bool fast) {
    DecodedRows rows(file, fast);
    return readAll(rows);
}

bool exactFor(const Bytes& file) {
    JPEGDecompressor header;
    header.OpenHeader(file);
    return TwoPassRows::Exact(header);
}

// 0 stands for success; an exception other than EJPEG is passed on to the test.
int errorCode(const std::function<void()>& decode) {
    try {
        decode();
    } catch (const EJPEG& error) {
        return error.MessageCode;
    }
    return 0;
}

// The flags are expectations stated by hand. A component is upsampled when a factor of its is
// below the file's largest: all at 2x1 need none, while in 1x1, 1x1, 1x2 the first two do. An
// empty sampling leaves the choice to the encoder.
struct Kind {
    const char* name;
    int components;
    Sampling sampling;
    bool ycck;
    bool upsamples;  // whether some component is upsampled
    // Whether the default mode upsamples it otherwise than the fast mode;
    // the library has a smoother way only for some of the ratios.
    bool smoothed;
};

const Kind kKinds[] = {
    {"4:4:4", 3, {{1, 1}, {1, 1}, {1, 1}}, false, false, false},
    {"4:2:2", 3, {{2, 1}, {1, 1}, {1, 1}}, false, true, true},
    {"4:2:0", 3, {{2, 2}, {1, 1}, {1, 1}}, false, true, true},
    {"4:4:0", 3, {{1, 2}, {1, 1}, {1, 1}}, false, true, true},
    {"4:1:1", 3, {{4, 1}, {1, 1}, {1, 1}}, false, true, false},
    {"chroma only subsampled", 3, {{1, 1}, {1, 1}, {1, 2}}, false, true, true},
    {"every component 2x1", 3, {{2, 1}, {2, 1}, {2, 1}}, false, false, false},
    {"library's sampling", 3, {}, false, true, true},
    {"grey", 1, {}, false, false, false},
    {"grey 2x2", 1, {{2, 2}}, false, false, false},
    {"CMYK 1x1", 4, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, false, false, false},
    {"CMYK subsampled", 4, {{2, 2}, {1, 1}, {1, 1}, {2, 2}}, false, true, true},
    {"YCCK 1x1", 4, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, true, false, false},
    {"YCCK subsampled", 4, {{2, 2}, {1, 1}, {1, 1}, {2, 2}}, true, true, true},
};

// The pointer leads into kKinds, which outlives the tests, so copies of a File stay valid.
struct File {
    std::string name;
    Bytes bytes;
    const Kind* kind;
};

// Counts scans from 0. If there are fewer, the file's size comes back, which middleOfLongestScan
// uses both as the last scan's end and as its sign to stop.
std::size_t scanOffset(const std::string& jpeg, int scan) {
    int seen = 0;
    for (const auto& segment : listSegments(jpeg))
        if (segment.marker == 0xDA && seen++ == scan) return segment.offset;
    return jpeg.size();
}

// The middle of the longest scan, well within its entropy-coded data.
std::size_t middleOfLongestScan(const std::string& jpeg) {
    std::size_t start = 0;
    std::size_t longest = 0;
    for (int scan = 0; scanOffset(jpeg, scan) < jpeg.size(); ++scan) {
        const std::size_t length = scanOffset(jpeg, scan + 1) - scanOffset(jpeg, scan);
        if (length > longest) {
            longest = length;
            start = scanOffset(jpeg, scan);
        }
    }
    return start + longest / 2;
}

// Every kind baseline and progressive, at a size of partial blocks and at
// one of whole ones, and progressive files cut short, whose missing
// coefficients the library's block smoothing fills in.
std::vector<File> sampleFiles() {
    std::vector<File> files;
    for (const Kind& kind : kKinds) {
        for (const bool progressive : {false, true}) {
            // For 4:2:0, 203 x 157 leaves partial blocks of 11 columns and 13 rows. 64 x 32 is
            // whole even for 4:1:1, whose blocks are 32 pixels wide.
            for (const auto& [width, height] : {std::pair{203, 157}, std::pair{64, 32}}) {
                JpegOptions options;
                options.sampling = kind.sampling;
                options.ycck = kind.ycck;
                options.progressive = progressive;
                options.quality = 85;
                const std::string jpeg = encodeJpeg(photoLike(width, height, kind.components), options);
                const std::string name = std::string(kind.name) + (progressive ? " progressive " : " baseline ") +
                                         std::to_string(width) + "x" + std::to_string(height);
                files.push_back({name, bytesOf(jpeg), &kind});
                if (progressive && width == 203)
                    files.push_back({name + " cut short", bytesOf(jpeg.substr(0, middleOfLongestScan(jpeg))), &kind});
            }
        }
    }
    return files;
}

// The pixels of both modes, or the error code of the first mode to fail.
struct Outcome {
    Bytes fast;
    Bytes full;
    int error = 0;
};

Outcome plainOutcome(const Bytes& file) {
    Outcome outcome;
    outcome.error = errorCode([&] {
        outcome.fast = plainDecode(file, true);
        outcome.full = plainDecode(file, false);
    });
    return outcome;
}

Outcome twoPassOutcome(const Bytes& file) {
    Outcome outcome;
    outcome.error = errorCode([&] {
        TwoPassRows rows(file);
        // Odd band sizes, so that the bands do not line up with the library's.
        outcome.fast = readAll(rows, {5, 16, 1});
        rows.StartDefaultPass();
        outcome.full = readAll(rows, {16, 3});
    });
    return outcome;
}

TEST(TwoPassRows, PassesEqualThePlainDecodesWhereNoComponentIsUpsampled) {
    int exactFiles = 0;
    int smoothedFiles = 0;
    for (const File& file : sampleFiles()) {
        SCOPED_TRACE(file.name);
        const Outcome plain = plainOutcome(file.bytes);
        const Outcome twoPass = twoPassOutcome(file.bytes);
        EXPECT_EQ(twoPass.error, plain.error);
        // Ends the test at a file that fails to decode, whose empty pixels would otherwise compare
        // as equal. Files cut short must pass here too: the plain decode raises no EJPEG for them.
        ASSERT_EQ(plain.error, 0);
        EXPECT_EQ(twoPass.fast, plain.fast);
        const bool exact = exactFor(file.bytes);
        EXPECT_EQ(exact, !file.kind->upsamples);
        if (exact) {
            EXPECT_TRUE(twoPass.full == plain.full) << "the default pass differs from the default decode";
            ++exactFiles;
        }
        // The upsampling chosen for the fast pass stays for both, so a file
        // that the default mode upsamples more smoothly would come out wrong.
        if (file.kind->smoothed) {
            EXPECT_FALSE(twoPass.full == plain.full) << "the predicate would not be needed";
            ++smoothedFiles;
        }
    }
    // Each of the 14 kinds gives 5 files. The 6 without upsampling make 30 exact files and the 7
    // smoothed ones 35; 4:1:1 is in neither group. The floors ensure that the conditional checks
    // above really ran.
    EXPECT_GT(exactFiles, 20);
    EXPECT_GT(smoothedFiles, 20);
}

// In a run the passes take the coefficient blocks of the files before.
TEST(TwoPassRows, FilesDecodeAsAloneInTheBlocksOfTheFilesBefore) {
    const std::vector<File> files = sampleFiles();
    std::vector<Outcome> alone;
    // These decodes have to come before keeping exists, so that they use no blocks from earlier
    // files. In the second loop leftovers from another picture must not show, least of all where a
    // cut-short file never supplies the coefficients.
    for (const File& file : files) alone.push_back(twoPassOutcome(file.bytes));
    const ReusedBlocks::Keeping keeping(std::size_t{64} << 20);
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].name);
        const Outcome outcome = twoPassOutcome(files[i].bytes);
        EXPECT_EQ(outcome.error, alone[i].error);
        EXPECT_TRUE(outcome.fast == alone[i].fast && outcome.full == alone[i].full);
    }
    // Zero would mean that no block was kept and the loop had proved nothing.
    EXPECT_GT(ReusedBlocks::KeptHere(), 0u);
}

TEST(TwoPassRows, DefaultPassIsWholeAfterAFastPassLeftPartlyUnread) {
    JpegOptions options;
    options.sampling = {{1, 1}, {1, 1}, {1, 1}};
    options.progressive = true;
    const Bytes file = bytesOf(encodeJpeg(photoLike(120, 90), options));
    for (const int fastRowsRead : {0, 7, 48, 90}) {
        SCOPED_TRACE(fastRowsRead);
        TwoPassRows rows(file);
        for (int y = 0; y < fastRowsRead; y += RowSource::kMostRows)
            rows.NextRows(std::min(RowSource::kMostRows, fastRowsRead - y));
        // Only the round that read all 90 rows can finish its pass; the others break off.
        // StartDefaultPass has to begin at the top row either way, and 1x1 sampling makes the
        // default pass comparable with the plain decode.
        if (fastRowsRead == 90) rows.Finish();
        rows.StartDefaultPass();
        EXPECT_EQ(readAll(rows), plainDecode(file, false));
    }
}

TEST(TwoPassRows, DamagedDataFailsAsThePlainDecodeDoes) {
    JpegOptions options;
    options.sampling = {{1, 1}, {1, 1}, {1, 1}};
    options.progressive = true;
    const std::string progressive = encodeJpeg(photoLike(64, 48), options);
    const std::size_t secondScan = scanOffset(progressive, 1);
    std::string badProgression = progressive;
    // The offset points at the scan's payload: a component count n, 2n bytes of component entries,
    // then the first and last coefficient index. With n = 1 the last index is at offset + 4, and
    // 70 exceeds the highest, 63. Reading the header stops at the first scan, so an error in the
    // second arises only later.
    badProgression.at(secondScan + 2 + 2 * static_cast<unsigned char>(progressive[secondScan])) = 70;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"bad later progressive scan", badProgression},
        {"more than 500 scans", test::withEmptyScans(progressive, 501)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = bytesOf(c.bytes);
        const int plain = plainOutcome(file).error;
        // Without this check, two decodes that both succeed would agree on code 0 and pass.
        EXPECT_NE(plain, 0);
        EXPECT_EQ(twoPassOutcome(file).error, plain);
    }
}

}  // namespace
}  // namespace kavel
