#include "imaging/SizeRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

namespace kavel {

std::ostream& operator<<(std::ostream& out, const PixelSize& size) {
    return out << size.width << " x " << size.height;
}

namespace {

Colour pixel(const Picture& p, int x, int y) {
    const std::uint8_t* q = p.row(y) + x * 3;
    return q[0] | (q[1] << 8) | (q[2] << 16);
}

TEST(SizeRules, RoundHalfToEvenTakesTheEvenNeighbourOfATie) {
    const struct {
        long double value;
        long long expected;
    } cases[] = {{2.5L, 2}, {3.5L, 4}, {0.5L, 0}, {1.5L, 2}, {112.5L, 112}, {-2.5L, -2}, {-3.5L, -4},
                 {2.4999999L, 2}, {2.5000001L, 3}, {7.0L, 7}};
    for (const auto& c : cases) EXPECT_EQ(RoundHalfToEven(c.value), c.expected) << static_cast<double>(c.value);
}

struct FitCase {
    PixelSize source;
    int maxWidth;
    int maxHeight;
    PixelSize thumb;     // FitThumbSize
    PixelSize original;  // UpdateDimensions
};

void PrintTo(const FitCase& c, std::ostream* out) {
    *out << c.source << " limits " << c.maxWidth << ", " << c.maxHeight;
}

class Fits : public testing::TestWithParam<FitCase> {};

TEST_P(Fits, GiveTheFittedSizes) {
    const FitCase& c = GetParam();
    EXPECT_EQ(FitThumbSize(c.source, c.maxWidth, c.maxHeight), c.thumb);
    EXPECT_EQ(UpdateDimensions(c.source, c.maxWidth, c.maxHeight), c.original);
}

INSTANTIATE_TEST_SUITE_P(SizeRules, Fits, testing::Values(
    // The single-precision ratio is a little below 20/3, the extended one meets the tie 112.5.
    FitCase{{1000, 750}, 150, 0, {150, 113}, {150, 112}},
    FitCase{{1000, 750}, 150, 100, {133, 100}, {133, 100}},
    FitCase{{750, 1000}, 150, 100, {75, 100}, {75, 100}},
    // The width step's 150 x 300 is discarded by the height step.
    FitCase{{1000, 2000}, 150, 100, {50, 100}, {50, 100}},
    FitCase{{640, 480}, 150, 0, {150, 112}, {150, 112}},
    FitCase{{3000, 2000}, 150, 0, {150, 100}, {150, 100}},
    FitCase{{100, 80}, 150, 100, {100, 80}, {100, 80}},
    // A limit equal to the side does not apply.
    FitCase{{150, 90}, 150, 0, {150, 90}, {150, 90}},
    FitCase{{2272, 1704}, 800, 600, {800, 600}, {800, 600}},
    FitCase{{1704, 2272}, 800, 600, {450, 600}, {450, 600}},
    FitCase{{1000, 750}, 0, 600, {800, 600}, {800, 600}},
    // The original's width step enlarges to 800 x 600, the height step gives
    // 667 x 500; neither side is smaller than the source, which stays.
    FitCase{{400, 300}, 800, 500, {400, 300}, {400, 300}},
    FitCase{{1000, 750}, 0, 0, {1000, 750}, {1000, 750}},
    FitCase{{1000, 750}, -5, -1, {1000, 750}, {1000, 750}},
    // A thin strip keeps a side of one pixel, also where the quotient of its
    // short side rounds to 0.
    FitCase{{2000, 10}, 150, 0, {150, 1}, {150, 1}},
    FitCase{{2000, 6}, 150, 0, {150, 1}, {150, 1}},
    FitCase{{6000, 20}, 150, 0, {150, 1}, {150, 1}},
    FitCase{{2000, 1}, 150, 0, {150, 1}, {150, 1}},
    FitCase{{10, 2000}, 0, 100, {1, 100}, {1, 100}},
    FitCase{{10, 2000}, 150, 100, {1, 100}, {1, 100}},
    FitCase{{6000, 20}, 800, 0, {800, 3}, {800, 3}},
    // A one-pixel side is never smaller than the source's, so only the other
    // side decides whether the original shrinks.
    FitCase{{1, 2000}, 0, 600, {1, 600}, {1, 600}},
    // An enlarging width step beyond the 32-bit range is dropped.
    FitCase{{10, 5000}, INT_MAX, 0, {10, 5000}, {10, 5000}},
    FitCase{{0, 0}, 150, 100, {0, 0}, {0, 0}}));

TEST(SizeRules, UpdateDimensionsUsesTheExtendedRatio) {
    // The extended ratio 240 / 200 lies a little above 1.2, so 477 / ratio
    // falls just below 397.5; exact arithmetic would give 398.
    EXPECT_EQ(UpdateDimensions({240, 477}, 200, 0), (PixelSize{200, 397}));
}

TEST(SizeRules, CanvasPlacementCentresWithTheOddPixelRightAndBottom) {
    const struct {
        PixelSize canvas;
        PixelSize picture;
        Rect expected;
    } cases[] = {
        {{150, 100}, {100, 60}, {25, 20, 125, 80}},
        {{150, 100}, {99, 61}, {25, 19, 124, 80}},
        {{150, 100}, {150, 100}, {0, 0, 150, 100}},
        // Larger than the canvas: one pixel cropped left, two right.
        {{100, 100}, {103, 100}, {-1, 0, 102, 100}},
        {{100, 100}, {100, 105}, {0, -2, 100, 103}},
    };
    for (const auto& c : cases) {
        const Rect r = CanvasPlacement(c.canvas, c.picture);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST(SizeRules, CanvasSideWithoutALimitIsThePicturesSide) {
    Picture picture(3, 2);
    picture.fill(0x0000FF);
    const struct {
        PixelSize canvas;
        PixelSize expected;
    } cases[] = {
        {{6, 0}, {6, 2}},
        {{0, 5}, {3, 5}},
        {{-4, -1}, {3, 2}},
        {{0, 0}, {3, 2}},
    };
    for (const auto& c : cases) {
        const Picture canvas = PlaceOnCanvas(picture, c.canvas, 0xFF0000);
        EXPECT_EQ((PixelSize{canvas.width(), canvas.height()}), c.expected) << c.canvas;
        const Rect place = CanvasPlacement(c.expected, {3, 2});
        EXPECT_EQ(pixel(canvas, place.left, place.top), 0x0000FFu) << c.canvas;
    }
}

TEST(SizeRules, PlaceOnCanvasFillsTheStripsAndCropsLargerPictures) {
    Picture small(3, 1);
    small.fill(0x0000FF);
    const Picture canvas = PlaceOnCanvas(small, {6, 4}, 0xFF0000);
    ASSERT_EQ(canvas.width(), 6);
    ASSERT_EQ(canvas.height(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(pixel(canvas, x, y), (y == 1 && x >= 1 && x <= 3) ? 0x0000FFu : 0xFF0000u) << x << "," << y;

    Picture wide(5, 1);
    for (int x = 0; x < 5; ++x) wide.fillRect(Rect{x, 0, x + 1, 1}, static_cast<Colour>(x + 1));
    const Picture cropped = PlaceOnCanvas(wide, {2, 1}, 0);
    EXPECT_EQ(pixel(cropped, 0, 0), 2u);
    EXPECT_EQ(pixel(cropped, 1, 0), 3u);
}

TEST(SizeRules, ColourBrightnessWeighsTheChannelsAndRoundsTiesToEven) {
    const struct {
        Colour colour;
        int expected;
    } cases[] = {
        {0x000000, 0},
        {0xFFFFFF, 255},
        {0x0000FF, 76},   // red, the lowest byte: 76.245
        {0x00FF00, 150},  // green: 149.685
        {0xFF0000, 29},   // blue: 29.07
        {0x563412, 46},   // 45.71
        {0xFA0000, 28},   // blue 250: 28.5
        {0x040C00, 8},    // green 12, blue 4: 7.5
        {0xA80400, 22},   // green 4, blue 168: 21.5
    };
    for (const auto& c : cases) EXPECT_EQ(ColourBrightness(c.colour), c.expected) << std::hex << c.colour;
}

}  // namespace
}  // namespace kavel
