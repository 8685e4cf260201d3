/*
 * Checks the lossless JPEG transforms against jpegtran, pixel for pixel, and the rules for
 * refusing one. Generated photos are written into a temporary directory and loaded back as
 * TJPEGImage. An orientation is turned into a transform, RefusalOf is asked about it, and the
 * transformed image is compared with what jpegtran makes of the same bytes. The expected refusals
 * depend on the block size, which the last test pins for each sampling.
 */
#include "imaging/LosslessTransform.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/JPEGImage.h"
#include "support/JpegFixture.h"
#include "support/SampledPhotos.h"
#include "support/Jpegtran.h"
#include "support/TempDir.h"

namespace kavel {
namespace {

const std::vector<test::Sampling>& kSamplings = test::CommonSamplings();

using test::TempDir;

TEST(LosslessTransform, EachOrientationValueNamesTheTransformThatMakesItUpright) {
    // 0 and 9 lie just outside the eight Exif orientations and must fall back to None.
    const std::pair<int, LosslessTransform> rows[] = {
        {0, LosslessTransform::None},       {1, LosslessTransform::None},
        {2, LosslessTransform::Mirror},     {3, LosslessTransform::Rotate180},
        {4, LosslessTransform::Flip},       {5, LosslessTransform::Transpose},
        {6, LosslessTransform::Rotate90},   {7, LosslessTransform::Transverse},
        {8, LosslessTransform::Rotate270},  {9, LosslessTransform::None},
    };
    for (const auto& [orientation, transform] : rows)
        EXPECT_EQ(TransformForOrientation(orientation), transform) << orientation;
}

// Sides that are whole blocks, one side that is not, and neither side.
struct Frame {
    int width;
    int height;
    bool bothSidesPartial;
};

const Frame kFrames[] = {{48, 32, false}, {48, 43, false}, {61, 43, true}};

// Each call writes to the same file name, so a later call in the same directory overwrites the
// bytes an earlier image was loaded from.
TJPEGImage loaded(const TempDir& dir, const std::string& bytes) {
    const std::string path = dir.file("photo.jpg");
    test::writeFile(path, bytes);
    TJPEGImage image;
    image.LoadJpegFile(path);
    return image;
}

TEST(LosslessTransform, PixelsEqualJpegtranForEveryOrientationAndSampling) {
    if (!test::JpegtranAvailable()) GTEST_SKIP() << "jpegtran is not installed (Debian package libjpeg-turbo-progs)";
    TempDir dir;
    for (const test::Sampling& sampling : kSamplings) {
        for (const Frame& frame : kFrames) {
            const std::string jpeg = test::SampledPhoto(sampling, frame.width, frame.height);
            for (int orientation = 1; orientation <= 8; ++orientation) {
                SCOPED_TRACE(std::string(sampling.name) + " " + std::to_string(frame.width) + "x" +
                             std::to_string(frame.height) + " orientation " + std::to_string(orientation));
                TJPEGImage image = loaded(dir, jpeg);
                const LosslessTransform transform = TransformForOrientation(orientation);
                // Rotate180 and Transverse reverse both axes, so with 61x43 the partial blocks of
                // both far edges would have to move to the front.
                const bool mirrorsBothWays = orientation == 3 || orientation == 7;
                EXPECT_EQ(RefusalOf(image, transform), frame.bothSidesPartial && mirrorsBothWays
                                                           ? TransformRefusal::CutsTwoEdges
                                                           : TransformRefusal::None);
                // A refusal does not stop the transform: 61x43 with orientation 3 reports
                // CutsTwoEdges, yet it is still applied and must match jpegtran.
                ApplyLosslessTransform(image, transform);
                TJPEGImage expected = loaded(dir, test::JpegtranUpright(dir.path().string(), jpeg, orientation));
                ASSERT_EQ(image.Width(), expected.Width());
                ASSERT_EQ(image.Height(), expected.Height());
                EXPECT_TRUE(image.Pixels() == expected.Pixels());
            }
        }
    }
}

TEST(LosslessTransform, ASideShorterThanOneBlockIsNeverMirrored) {
    TempDir dir;
    const TJPEGImage strip = loaded(dir, test::SampledPhoto(kSamplings[0], 100, 10));
    // The first sampling has 16x16 blocks, so a height of 10 holds no whole block. Flip and
    // Rotate90 reverse the vertical axis, Mirror only the width of 100, and Transpose neither.
    EXPECT_EQ(RefusalOf(strip, LosslessTransform::Flip), TransformRefusal::SideShorterThanABlock);
    EXPECT_EQ(RefusalOf(strip, LosslessTransform::Rotate90), TransformRefusal::SideShorterThanABlock);
    EXPECT_EQ(RefusalOf(strip, LosslessTransform::Mirror), TransformRefusal::None);
    EXPECT_EQ(RefusalOf(strip, LosslessTransform::Transpose), TransformRefusal::None);
}

TEST(LosslessTransform, BlocksAreEightTimesTheLargestSamplingFactor) {
    TempDir dir;
    // Pairs stand in the order of kSamplings and are read by the same index, so both lists must
    // change together.
    const std::pair<int, int> blocks[] = {{16, 16}, {16, 8}, {8, 8}, {8, 8}};
    for (std::size_t i = 0; i < std::size(kSamplings); ++i) {
        const TJPEGImage image = loaded(dir, test::SampledPhoto(kSamplings[i], 20, 20));
        EXPECT_EQ(std::pair(image.BlockWidth(), image.BlockHeight()), blocks[i]) << kSamplings[i].name;
    }
}

}  // namespace
}  // namespace kavel
