#include "imaging/UprightPicture.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/DecodedRows.h"
#include "imaging/FilterTable.h"
#include "imaging/JPEGImage.h"
#include "imaging/OriginalRender.h"
#include "imaging/UprightRows.h"
#include "model/ThumbLoad.h"
#include "support/JpegFixture.h"
#include "support/SampledPhotos.h"
#include "support/Jpegtran.h"
#include "support/TempDir.h"

namespace kavel {
namespace {

const std::vector<test::Sampling>& kSamplings = test::CommonSamplings();

using test::TempDir;

// Pixel n of a 3 x 2 picture, stored row by row, has the colour (n, 0, 0).
Picture numbered() {
    Picture picture(3, 2);
    for (int n = 0; n < 6; ++n) picture.row(n / 3)[3 * (n % 3)] = static_cast<std::uint8_t>(n);
    return picture;
}

std::vector<int> numbersOf(const Picture& picture) {
    std::vector<int> numbers;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) numbers.push_back(picture.row(y)[3 * x]);
    return numbers;
}

TEST(UprightPicture, EachValueShowsThePixelsWhereTheExifStandardPutsThem) {
    struct Row {
        int orientation;
        int width;
        std::vector<int> shown;  // row by row
    };
    const Row rows[] = {
        {0, 3, {0, 1, 2, 3, 4, 5}}, {1, 3, {0, 1, 2, 3, 4, 5}}, {2, 3, {2, 1, 0, 5, 4, 3}},
        {3, 3, {5, 4, 3, 2, 1, 0}}, {4, 3, {3, 4, 5, 0, 1, 2}}, {5, 2, {0, 3, 1, 4, 2, 5}},
        {6, 2, {3, 0, 4, 1, 5, 2}}, {7, 2, {5, 2, 4, 1, 3, 0}}, {8, 2, {2, 5, 1, 4, 0, 3}},
        {9, 3, {0, 1, 2, 3, 4, 5}},
    };
    for (const Row& row : rows) {
        const Picture shown = UprightPicture(numbered(), row.orientation);
        EXPECT_EQ(shown.width(), row.width) << row.orientation;
        EXPECT_EQ(numbersOf(shown), row.shown) << row.orientation;
        EXPECT_EQ(UprightSize({3, 2}, row.orientation), (PixelSize{shown.width(), shown.height()}));
        EXPECT_EQ(TurnsUpright(row.orientation), row.orientation >= 2 && row.orientation <= 8);
    }
}

Picture allRows(RowSource& rows) {
    Picture picture(rows.Width(), rows.Height());
    for (int y = 0; y < picture.height(); ++y) std::copy_n(rows.NextRows(1)[0], picture.rowBytes(), picture.row(y));
    rows.Finish();
    return picture;
}

// The mean difference of the part's channel values from those of the whole
// picture at the bottom right, where the part lies that a lossless transform
// keeps when it cuts partial blocks: they end up on the left and top.
double meanDifference(const Picture& whole, const Picture& part) {
    const int left = whole.width() - part.width();
    const int top = whole.height() - part.height();
    double sum = 0;
    for (int y = 0; y < part.height(); ++y)
        for (std::size_t i = 0; i < part.rowBytes(); ++i)
            sum += std::abs(whole.row(top + y)[3 * static_cast<std::size_t>(left) + i] - part.row(y)[i]);
    return sum / (static_cast<double>(part.rowBytes()) * part.height());
}

const TThumbLoad::Request kPreview{"", 24, 24, 1, "Lanczos3", std::nullopt, true, 1};
const TOriginalRender::Scaling kCopy{1, "Mitchell", 85, false, {0, 0}, ""};

// The preview as an entry keeps it: the JPEG stream its pixels encode to.
std::string encodedPreview(RowSource& rows) {
    std::ostringstream stream;
    TThumbLoad::MakePreview(rows, kPreview).Encoded.SaveJpegStream(stream);
    return stream.str();
}

// The upright preview and scaled copy of a photo against those of the photo
// turned upright by jpegtran beforehand: the same bytes where the blocks can
// be turned whole, otherwise the shown pictures within the rounding of the
// inverse DCT on the part jpegtran keeps.
TEST(UprightRows, OutputsMatchThoseOfThePhotoTurnedByJpegtranBeforehand) {
    if (!test::JpegtranAvailable()) GTEST_SKIP() << "jpegtran is not installed (Debian package libjpeg-turbo-progs)";
    TempDir dir;
    const std::pair<int, int> frames[] = {{48, 32}, {61, 43}};
    for (const test::Sampling& sampling : kSamplings) {
        for (const auto& [width, height] : frames) {
            const std::string jpeg = test::SampledPhoto(sampling, width, height);
            const std::string path = dir.file("photo.jpg");
            test::writeFile(path, jpeg);
            for (int orientation = 1; orientation <= 8; ++orientation) {
                SCOPED_TRACE(std::string(sampling.name) + " " + std::to_string(width) + "x" + std::to_string(height) +
                             " orientation " + std::to_string(orientation));
                const std::string turned = dir.file("turned.jpg");
                test::writeFile(turned, test::JpegtranUpright(dir.path().string(), jpeg, orientation));
                UprightRows upright(path, false, orientation);
                DecodedRows reference(turned, false);
                // Only a mirror moves partial blocks; these frames have whole
                // blocks on both sides or on neither.
                const bool mirrors = orientation != 1 && orientation != 5;
                EXPECT_EQ(upright.TurnedBeforeDecoding(), width % 16 == 0 || !mirrors);
                if (!upright.TurnedBeforeDecoding()) {
                    EXPECT_LT(meanDifference(allRows(upright), allRows(reference)), 1.0);
                    continue;
                }
                EXPECT_EQ(UprightSize({width, height}, orientation), (PixelSize{upright.Width(), upright.Height()}));
                UprightRows fastUpright(path, true, orientation);
                DecodedRows fastReference(turned, true);
                EXPECT_EQ(encodedPreview(fastUpright), encodedPreview(fastReference));
                TJPEGImage copy = TOriginalRender::Scale({20, 20}, kCopy, upright);
                TJPEGImage referenceCopy = TOriginalRender::Scale({20, 20}, kCopy, reference);
                EXPECT_TRUE(copy.Pixels() == referenceCopy.Pixels());
            }
        }
    }
}

TEST(UprightPicture, AQuarterTurnKeepsTheTurnsAndCrossesTheMirrors) {
    const std::pair<int, int> rows[] = {{0, 0}, {1, 1}, {2, 4}, {3, 3}, {4, 2}, {5, 7}, {6, 6}, {7, 5}, {8, 8}};
    for (const auto& [before, after] : rows) EXPECT_EQ(OrientationAfterQuarterTurn(before), after) << before;
}

}  // namespace
}  // namespace kavel
