/*
 * Holds ResampleBitmap and its filters to values worked out by hand and to a slow reference
 * resampler that must agree byte for byte. The filter tests come first: table order, exact names,
 * sample values, and equality of each filter's fast and extended forms. The resampling tests then
 * draw small grey lines or seeded random pictures through resampled() and read them back with
 * redValues(). The parameterised test at the end runs a list of sizes through both resamplers with
 * every filter, so rounding in the reference has to follow the same steps as the code under test.
 */
#include "imaging/Resampler.h"

#include "imaging/FilterTable.h"
#include "imaging/SizeRules.h"
#include "imaging/WeightTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kavel {
namespace {

// Throws on an unknown name, because FindFilter answers -1 and that would become a huge index once
// cast to size_t.
const ResampleFilter& filterNamed(const std::string& name) {
    const int index = FindFilter(name);
    if (index < 0) throw std::invalid_argument("no filter " + name);
    return FilterTable[static_cast<std::size_t>(index)];
}

Picture resampled(const Picture& source, int width, int height, const std::string& filterName) {
    const ResampleFilter& filter = filterNamed(filterName);
    Picture destination(width, height);
    ResampleBitmap(source, destination, filter.function, filter.support);
    return destination;
}

// The standard fixes the output of mt19937, so one seed gives the same picture on each run and
// platform. Each byte is the low eight bits of one draw.
Picture randomPicture(int width, int height, unsigned seed) {
    Picture picture(width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        std::generate_n(picture.row(y), picture.rowBytes(), [&] { return static_cast<std::uint8_t>(random()); });
    return picture;
}

// A picture one pixel high (or wide) with the given grey values.
Picture greyLine(const std::vector<int>& values, bool vertical = false) {
    const int n = static_cast<int>(values.size());
    Picture picture(vertical ? 1 : n, vertical ? n : 1);
    for (int i = 0; i < n; ++i) {
        // The multiplication copies the value into all three channels: 120 is 0x78 and becomes
        // 0x787878. Values must stay within 0 to 255, or they would carry into the next channel.
        const Colour grey = static_cast<Colour>(values[static_cast<std::size_t>(i)]) * 0x010101u;
        picture.fillRect(vertical ? Rect{0, i, 1, i + 1} : Rect{i, 0, i + 1, 1}, grey);
    }
    return picture;
}

// Reads row by row and takes only the first byte of each pixel, which is enough for grey pictures
// where the three channels are equal.
std::vector<int> redValues(const Picture& picture) {
    std::vector<int> values;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) values.push_back(picture.row(y)[x * 3]);
    return values;
}

// The resampler written out plainly, one pixel channel and one tap at a time,
// with the filters evaluated in extended precision, to hold the fast passes
// against.
namespace reference {

// One contribution to a destination pixel. The index is the source position after mirroring, so
// the same index can occur in several taps of one list.
struct Tap {
    int index;
    float weight;
};

using Extended = long double;

// Returns one list of taps per destination pixel along a single axis. The scale maps first pixel
// to first and last to last: four pixels to two gives 1/3, so destination pixel 1 is centred on
// source pixel 3.
std::vector<std::vector<Tap>> weights(int destinationLength, int sourceLength, const ResampleFilter& filter) {
    // Sides of one pixel need their own scale. With a source of one the general formula would
    // divide by zero, and with a destination of one it would give a scale of 0, which later lines
    // divide by.
    float scale;
    if (sourceLength == 1)
        scale = static_cast<float>(destinationLength);
    else if (destinationLength == 1)
        scale = static_cast<float>(1.0L / sourceLength);
    else
        scale = static_cast<float>(static_cast<Extended>(destinationLength - 1) / (sourceLength - 1));
    std::vector<std::vector<Tap>> lists(static_cast<std::size_t>(destinationLength));
    for (int i = 0; i < destinationLength; ++i) {
        // A single destination pixel sits at the middle of the source side, 4.5 for ten pixels; i
        // divided by the scale would put it at 0.
        const float centre = destinationLength == 1 && sourceLength > 1
                                 ? static_cast<float>((sourceLength - 1) / 2.0L)
                                 : static_cast<float>(i / static_cast<Extended>(scale));
        float reach = filter.support;
        float filterScale = 1.0f;
        // When shrinking, the filter is stretched by 1/scale so that it covers all source pixels
        // falling into one destination pixel. Ten pixels to one with Box widens the reach from 0.5
        // to 5.
        if (scale < 1.0f) {
            reach = static_cast<float>(filter.support / static_cast<Extended>(scale));
            filterScale = static_cast<float>(1.0L / scale);
        }
        // Rounding outwards takes in both ends of the window, so some positions may lie just
        // beyond the support. Those get weight 0 and are skipped below.
        const long long left = static_cast<long long>(std::floor(static_cast<Extended>(centre) - reach));
        const long long right = static_cast<long long>(std::ceil(static_cast<Extended>(centre) + reach));
        for (long long j = left; j <= right; ++j) {
            float weight;
            if (scale < 1.0f) {
                // The casts to float decide where rounding happens. Dropping one could change the
                // last bit of a weight and, through it, a byte in the exact picture comparison.
                // Dividing the result by filterScale keeps the sum of the stretched filter's
                // weights near one.
                const float a = static_cast<float>((static_cast<Extended>(centre) - j) / filterScale);
                weight = static_cast<float>(filter.extended(a) / static_cast<Extended>(filterScale));
            } else {
                weight = filter.extended(static_cast<float>(static_cast<Extended>(centre) - j));
            }
            if (weight == 0.0f) continue;
            // The two edges mirror differently. With a length of 4, position -1 goes to 1, leaving
            // out the edge pixel, while 4 goes to 3 and 5 to 2, repeating it.
            long long n = j;
            if (j < 0) n = -j;
            if (j >= sourceLength) n = 2LL * sourceLength - j - 1;
            // A wide filter on a short side can reach past the mirror image too: with a length of
            // 2, position -3 mirrors to 3 and is held at 1.
            n = std::clamp<long long>(n, 0, sourceLength - 1);
            lists[static_cast<std::size_t>(i)].push_back(Tap{static_cast<int>(n), weight});
        }
    }
    return lists;
}

// Sums one channel of one pixel; step is the distance in bytes between neighbouring samples, 3
// along a row and the row stride down a column. The product is taken in double but the sum is
// rounded to float after each tap, so the order of the taps can affect the result.
std::uint8_t weightedSum(const std::vector<Tap>& taps, const std::uint8_t* first, std::ptrdiff_t step) {
    float sum = 0.0f;
    for (const Tap& tap : taps)
        sum = static_cast<float>(sum + static_cast<double>(first[tap.index * step]) * tap.weight);
    // The limits come before the cast because converting a float outside the byte range to uint8_t
    // is undefined. In the default rounding mode nearbyint takes a half to the even neighbour, so
    // 2.5 gives 2.
    if (sum > 255.0f) return 255;
    if (sum < 0.0f) return 0;
    return static_cast<std::uint8_t>(std::nearbyint(sum));
}

// Works in two passes, across and then down. The picture in between is already rounded and clamped
// to bytes, so swapping the passes could give different pixels.
Picture resample(const Picture& source, int width, int height, const ResampleFilter& filter) {
    Picture between(width, source.height());
    const auto columns = weights(width, source.width(), filter);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                between.row(y)[x * 3 + c] = weightedSum(columns[static_cast<std::size_t>(x)], source.row(y) + c, 3);
    Picture destination(width, height);
    const auto rows = weights(height, source.height(), filter);
    const auto stride = static_cast<std::ptrdiff_t>(between.rowBytes());
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            for (int c = 0; c < 3; ++c)
                destination.row(y)[x * 3 + c] =
                    weightedSum(rows[static_cast<std::size_t>(y)], between.data() + x * 3 + c, stride);
    return destination;
}

}  // namespace reference

// The order matters as well as the contents, since other tests pick filters by position, such as
// FilterTable[5] for Lanczos3.
TEST(FilterTable, ListsTheSevenFiltersWithTheirSupports) {
    const struct {
        const char* name;
        float support;
    } expected[] = {{"Box", 0.5f},      {"Triangle", 1.0f}, {"Hermite", 1.0f}, {"Bell", 1.5f},
                    {"B-Spline", 2.0f}, {"Lanczos3", 3.0f}, {"Mitchell", 2.0f}};
    // Stops the test on a different count, so the loop cannot index past the expected rows.
    ASSERT_EQ(FilterTable.size(), std::size(expected));
    for (std::size_t i = 0; i < FilterTable.size(); ++i) {
        EXPECT_EQ(FilterTable[i].name, expected[i].name);
        EXPECT_EQ(FilterTable[i].support, expected[i].support);
        EXPECT_EQ(FindFilter(expected[i].name), static_cast<int>(i));
    }
}

TEST(FilterTable, FindFilterComparesExactly) {
    for (const char* name : {"lanczos3", "LANCZOS3", "Lanczos", "Lanczos3 ", "", "b-spline"})
        EXPECT_EQ(FindFilter(name), -1) << name;
}

TEST(FilterTable, FilterValues) {
    const struct {
        const char* name;
        float x;
        float expected;
        float tolerance;
    } cases[] = {
        {"Box", 0.0f, 1.0f, 0.0f},
        {"Box", 0.5f, 1.0f, 0.0f},
        {"Box", -0.5f, 0.0f, 0.0f},
        {"Box", 0.51f, 0.0f, 0.0f},
        {"Triangle", 0.25f, 0.75f, 0.0f},
        {"Triangle", -1.0f, 0.0f, 0.0f},
        {"Hermite", 0.5f, 0.5f, 0.0f},
        {"Hermite", 1.0f, 0.0f, 0.0f},
        {"Bell", 0.0f, 0.75f, 0.0f},
        {"Bell", 1.0f, 0.125f, 0.0f},
        {"Bell", -1.5f, 0.0f, 0.0f},
        {"B-Spline", 0.0f, 2.0f / 3.0f, 0.0f},
        {"B-Spline", 1.0f, 1.0f / 6.0f, 1e-7f},
        {"B-Spline", 2.0f, 0.0f, 0.0f},
        {"Lanczos3", 0.0f, 1.0f, 0.0f},
        {"Lanczos3", 0.5f, 0.6079f, 1e-4f},
        {"Lanczos3", -0.5f, 0.6079f, 1e-4f},
        {"Lanczos3", 1.0f, 0.0f, 1e-6f},
        {"Lanczos3", 2.0f, 0.0f, 1e-6f},
        {"Lanczos3", 3.0f, 0.0f, 0.0f},
        {"Mitchell", 0.0f, 8.0f / 9.0f, 1e-7f},
        {"Mitchell", 1.0f, 1.0f / 18.0f, 1e-7f},
        {"Mitchell", -1.0f, 1.0f / 18.0f, 1e-7f},
        {"Mitchell", 2.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(filterNamed(c.name).function(c.x), c.expected, c.tolerance) << c.name << " at " << c.x;
}

TEST(FilterTable, SymmetricFiltersGiveTheSameValueOnBothSides) {
    for (const ResampleFilter& filter : FilterTable) {
        // Box differs at its two ends, 0.5 and -0.5, so it cannot pass this test.
        if (filter.name == "Box") continue;
        // The step is 1/16, which a float holds exactly, so x gathers no error and hits the whole
        // and half distances. The range runs past 3, the widest support.
        for (float x = 0.0f; x < 3.5f; x += 0.0625f)
            EXPECT_EQ(filter.function(x), filter.function(-x)) << filter.name << " at " << x;
    }
}

// Every weight of every filter for a grid of sizes is the same float whether
// the filter is evaluated directly in extended precision or by its shortcut.
TEST(FilterTable, ShortcutsGiveTheExtendedWeightsForAGridOfSizes) {
    // The list includes 1 for the special scales of one-pixel sides, and pairing it with itself
    // gives shrinking, enlarging and unchanged sizes.
    const int sizes[] = {1, 2, 3, 7, 100, 150, 533, 800, 1280, 3000, 4000, 6000};
    for (const ResampleFilter& filter : FilterTable)
        for (const int source : sizes)
            for (const int destination : sizes) {
                const WeightTable direct(destination, source, filter.function, filter.support);
                const WeightTable extended(destination, source, filter.extended, filter.support);
                ASSERT_EQ(direct.length(), extended.length());
                for (int i = 0; i < direct.length(); ++i) {
                    const std::vector<Tap> got(direct.begin(i), direct.end(i));
                    const std::vector<Tap> expected(extended.begin(i), extended.end(i));
                    // Must hold before the taps are compared, because the loop indexes both lists
                    // by the length of the first.
                    ASSERT_EQ(got.size(), expected.size()) << filter.name << " " << source << " to " << destination;
                    for (std::size_t k = 0; k < got.size(); ++k) {
                        ASSERT_EQ(got[k].index, expected[k].index);
                        // Comparing bits is stricter than comparing floats: it also tells 0 from
                        // -0.
                        ASSERT_EQ(std::bit_cast<std::uint32_t>(got[k].weight),
                                  std::bit_cast<std::uint32_t>(expected[k].weight))
                            << filter.name << " " << source << " to " << destination << ", pixel " << i << ", tap "
                            << k;
                    }
                }
            }
}

// Every float argument in the filters' reach, both signs: about 2^30 per
// filter with a shortcut, so it is left out of the usual run
// (--gtest_also_run_disabled_tests runs it, in a minute or two).
TEST(FilterTable, DISABLED_ShortcutsGiveTheExtendedValueForEveryArgument) {
    for (const ResampleFilter& filter : FilterTable) {
        // With the same function in both places there is no shortcut to check.
        if (filter.function == filter.extended) continue;
        // The bit patterns of non-negative floats rise with their values, so counting from 0 to
        // this pattern visits each float from 0 up to the support. For a support of 2 the last
        // pattern is 0x40000000.
        const std::uint32_t last = std::bit_cast<std::uint32_t>(filter.support);
        // hardware_concurrency may return 0 when the count is unknown, and a step of 0 would never
        // end the loops.
        const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
        std::atomic<long long> differing{0};
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                // Each worker takes every threads-th pattern from its own start: with four
                // threads, worker 1 takes 1, 5, 9 and so on. No pattern is visited twice, and only
                // the atomic counter is written by several threads.
                for (std::uint32_t b = t; b <= last; b += threads)
                    for (const float x : {std::bit_cast<float>(b), -std::bit_cast<float>(b)})
                        if (std::bit_cast<std::uint32_t>(filter.function(x)) !=
                            std::bit_cast<std::uint32_t>(filter.extended(x)))
                            ++differing;
            });
        // The workers hold references to the counter and the filter, so they must finish before
        // the total is read and the loop body ends.
        for (std::thread& worker : workers) worker.join();
        EXPECT_EQ(differing.load(), 0) << filter.name;
    }
}

// The quality number passes straight through as the method, even 7, and the filter is looked up
// whatever the method is. Only Resample depends on finding one; External keeps its method with a
// filter of -1.
TEST(Resampler, MethodSelection) {
    const struct {
        int quality;
        const char* algorithm;
        ScaleMethod method;
        int filter;
    } cases[] = {
        {1, "Lanczos3", ScaleMethod::Resample, 5},
        {1, "Box", ScaleMethod::Resample, 0},
        // An unknown name turns Resample into the plain stretch.
        {1, "lanczos3", ScaleMethod::Poor, -1},
        {0, "Mitchell", ScaleMethod::Poor, 6},
        {2, "Lanczos3", ScaleMethod::External, 5},
        {2, "nothing", ScaleMethod::External, -1},
        {7, "Bell", static_cast<ScaleMethod>(7), 3},
    };
    for (const auto& c : cases) {
        const ScaleChoice choice = SelectScaleMethod(c.quality, c.algorithm);
        EXPECT_EQ(choice.method, c.method) << c.quality << " " << c.algorithm;
        EXPECT_EQ(choice.filter, c.filter) << c.quality << " " << c.algorithm;
    }
}

TEST(Resampler, SourceWithoutPixelsIsTooSmall) {
    for (const Picture& source : {Picture(), Picture(0, 4), Picture(4, 0)}) {
        Picture destination(2, 2);
        try {
            ResampleBitmap(source, destination, FilterTable[0].function, FilterTable[0].support);
            // Reached only when nothing was thrown; without it a missing error would pass
            // unnoticed.
            ADD_FAILURE() << "no error for " << source.width() << " x " << source.height();
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Source bitmap too small");
        }
    }
}

// An empty destination is no error, unlike an empty source: the call must return and leave the
// picture as it was.
TEST(Resampler, EmptyDestinationHasNothingToDraw) {
    const Picture source = randomPicture(5, 5, 1);
    for (const Picture& empty : {Picture(), Picture(0, 3), Picture(3, 0)}) {
        Picture destination = empty;
        ResampleBitmap(source, destination, FilterTable[5].function, FilterTable[5].support);
        EXPECT_EQ(destination, empty);
    }
}

// Four pixels to two with Triangle: pixel 0 takes (2, 1/9), (1, 2/9), (0, 3/9),
// (1, 2/9), (2, 1/9) and pixel 1 takes (1, 1/9), (2, 2/9), (3, 3/9), (3, 2/9),
// (2, 1/9). A single white source pixel shows the sum of its weights in each.
TEST(Resampler, ShrinkingFourToTwoWithTriangleMirrorsAtTheEdges) {
    const struct {
        int white;
        std::vector<int> expected;
    } cases[] = {
        {0, {85, 0}},    // 255 * 3/9
        {1, {113, 28}},  // 255 * 4/9 and 255 * 1/9
        {2, {57, 85}},   // 255 * 2/9 and 255 * 3/9
        {3, {0, 142}},   // 255 * 5/9, two of them through the mirror
    };
    for (const bool vertical : {false, true})
        for (const auto& c : cases) {
            std::vector<int> line(4, 0);
            line[static_cast<std::size_t>(c.white)] = 255;
            // Running the line both ways tests each pass by itself. The other side stays at one
            // pixel, where Triangle gives weight 1 at distance 0 and 0 at distance 1, so that pass
            // changes nothing.
            const Picture result = resampled(greyLine(line, vertical), vertical ? 1 : 2, vertical ? 2 : 1, "Triangle");
            EXPECT_EQ(redValues(result), c.expected) << "white at " << c.white << (vertical ? " vertical" : "");
        }
}

TEST(Resampler, UnchangedSizeReproducesOrSoftensPerFilter) {
    // At an unchanged size each centre falls on a source pixel, so only filter values at whole
    // distances count. Bell gives 120 * 0.125 = 15 beside the impulse and 120 * 0.75 = 90 on it;
    // Mitchell gives 6.67 and 106.67, rounded to 7 and 107.
    const struct {
        const char* name;
        std::vector<int> expected;
    } cases[] = {
        {"Box", {0, 0, 120, 0, 0}},
        {"Triangle", {0, 0, 120, 0, 0}},
        {"Hermite", {0, 0, 120, 0, 0}},
        {"Bell", {0, 15, 90, 15, 0}},        // 0.125, 0.75, 0.125
        {"B-Spline", {0, 20, 80, 20, 0}},    // 1/6, 2/3, 1/6
        {"Lanczos3", {0, 0, 120, 0, 0}},     // weights at whole distances vanish
        {"Mitchell", {0, 7, 107, 7, 0}},     // 1/18, 8/9, 1/18
    };
    const Picture impulse = greyLine({0, 0, 120, 0, 0});
    for (const auto& c : cases) EXPECT_EQ(redValues(resampled(impulse, 5, 1, c.name)), c.expected) << c.name;

    // Filters that vanish at whole distances other than 0 must return any picture unchanged, not
    // just an impulse.
    const Picture photo = randomPicture(23, 19, 7);
    for (const char* name : {"Box", "Triangle", "Hermite", "Lanczos3"})
        EXPECT_EQ(resampled(photo, 23, 19, name), photo) << name;
}

TEST(Resampler, SumsOutsideTheByteRangeAreClamped) {
    // Lanczos3 and Mitchell ring at an edge, below the dark side and above the
    // bright one. Between 0 and 255 the same ringing leaves the byte range.
    const std::vector<int> soft = {50, 50, 50, 50, 50, 200, 200, 200, 200, 200};
    // This line is the soft one stretched from 50..200 to 0..255, a factor of 1.7. A soft value of
    // 47, three below the dark side, corresponds to about -5 here and must come out as 0; 203
    // corresponds to about 260 and must come out as 255.
    const std::vector<int> hard = {0, 0, 0, 0, 0, 255, 255, 255, 255, 255};
    for (const char* name : {"Lanczos3", "Mitchell"}) {
        const std::vector<int> ringing = redValues(resampled(greyLine(soft), 37, 1, name));
        const std::vector<int> clamped = redValues(resampled(greyLine(hard), 37, 1, name));
        int below = 0;
        int above = 0;
        for (std::size_t i = 0; i < ringing.size(); ++i) {
            if (ringing[i] <= 47) {
                EXPECT_EQ(clamped[i], 0) << name << " at " << i;
                ++below;
            }
            if (ringing[i] >= 203) {
                EXPECT_EQ(clamped[i], 255) << name << " at " << i;
                ++above;
            }
        }
        // Without ringing neither condition in the loop would be met and the test would check
        // nothing, so both sides must occur at least once.
        EXPECT_GT(below, 0) << name;
        EXPECT_GT(above, 0) << name;
    }
}

TEST(Resampler, OnePixelSourceEnlargesToOneColour) {
    Picture dot(1, 1);
    dot.fill(0x3C7AB4);
    // All taps fold onto the single source pixel, so the colour survives when the weights add up
    // to one. For Triangle at a centre of 1/6 they are 5/6 and 1/6.
    for (const char* name : {"Box", "Triangle", "Hermite"}) {
        Picture expected(6, 4);
        expected.fill(0x3C7AB4);
        EXPECT_EQ(resampled(dot, 6, 4, name), expected) << name;
    }
}

TEST(Resampler, OnePixelSideAveragesTheWholeSourceSide) {
    // A 2000 x 10 strip makes a thumbnail one pixel high.
    ASSERT_EQ(FitThumbSize({2000, 10}, 150, 0), (PixelSize{150, 1}));

    // Box weighs each of the ten rows by 1/10; the other filters reach over
    // the mirrored edges and land near the mean.
    Picture strip(40, 10);
    // The rows run from 0 to 180 in steps of 20, so their mean is 90.
    for (int y = 0; y < 10; ++y) strip.fillRect(Rect{0, y, 40, y + 1}, static_cast<Colour>(20 * y) * 0x010101u);
    for (int v : redValues(resampled(strip, 40, 1, "Box"))) EXPECT_EQ(v, 90);
    for (const ResampleFilter& filter : FilterTable) {
        Picture destination(40, 1);
        ResampleBitmap(strip, destination, filter.function, filter.support);
        for (int v : redValues(destination)) EXPECT_NEAR(v, 90, 5) << filter.name;
    }

    // The same across, and for both sides at once.
    Picture column(10, 40);
    for (int x = 0; x < 10; ++x) column.fillRect(Rect{x, 0, x + 1, 40}, static_cast<Colour>(20 * x) * 0x010101u);
    for (int v : redValues(resampled(column, 1, 40, "Box"))) EXPECT_EQ(v, 90);
    // The first pass averages each row to 90, and the second averages forty equal values.
    EXPECT_EQ(redValues(resampled(column, 1, 1, "Box")), std::vector<int>{90});
}

struct SizeCase {
    PixelSize source;
    PixelSize destination;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SizeCase. A failing case is then named like 300x200 to 150x100.
void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.source.width << "x" << c.source.height << " to " << c.destination.width << "x" << c.destination.height;
}

class MatchesTheReference : public testing::TestWithParam<SizeCase> {};

TEST_P(MatchesTheReference, ForEveryFilter) {
    const SizeCase& c = GetParam();
    // The seed depends only on the source width, so a failing case can be repeated with the same
    // pixels.
    const Picture source = randomPicture(c.source.width, c.source.height, 12345u + c.source.width);
    for (const ResampleFilter& filter : FilterTable) {
        Picture destination(c.destination.width, c.destination.height);
        ResampleBitmap(source, destination, filter.function, filter.support);
        // The comparison is exact, with no tolerance for a fast pass that rounds or adds in a
        // different way.
        EXPECT_EQ(destination, reference::resample(source, c.destination.width, c.destination.height, filter))
            << filter.name;
    }
}

// Each case gives the source size and then the destination size. Several have sides of one pixel
// because the scale is chosen separately there: 3x1 to 1x5 takes the single-destination scale
// across and the single-source scale down.
INSTANTIATE_TEST_SUITE_P(Resampler, MatchesTheReference, testing::Values(
    SizeCase{{300, 200}, {150, 100}},  // full runs of the vector kernel
    SizeCase{{37, 23}, {11, 7}},       // partial blocks of rows and runs of pixels
    SizeCase{{20, 15}, {41, 29}},      // enlarging
    SizeCase{{64, 40}, {64, 40}},      // unchanged size
    SizeCase{{123, 45}, {47, 98}},     // narrower and taller
    SizeCase{{40, 500}, {13, 37}},     // a window of rows much lower than the source
    SizeCase{{5, 3}, {17, 2}},
    SizeCase{{2, 2}, {9, 9}},          // wide filters reach past the mirror image
    SizeCase{{3, 1}, {1, 5}},
    SizeCase{{1, 1}, {5, 5}},
    SizeCase{{1, 7}, {3, 1}},
    SizeCase{{100, 60}, {1, 1}},
    SizeCase{{400, 17}, {33, 1}},
    SizeCase{{2000, 10}, {150, 1}},
    SizeCase{{48, 33}, {16, 20}},
    SizeCase{{1200, 90}, {60, 5}},     // thumbnail shrink: fused and double lists side by side
    SizeCase{{640, 427}, {401, 268}},
    SizeCase{{1000, 20}, {151, 7}},    // columns made in steps into a ring many times round
    SizeCase{{6000, 18}, {150, 3}},    // the widest lists of a thumbnail
    SizeCase{{24000, 5}, {150, 2}},    // lists of nearly a thousand taps, a ring many steps long
    SizeCase{{4000, 20}, {1, 2}},      // one list over the whole row
    SizeCase{{4000, 17}, {800, 2}},
    SizeCase{{130, 33}, {129, 17}},    // an odd number of pixels across, steps ending at the edge
    SizeCase{{65, 64}, {64, 63}},
    SizeCase{{63, 16}, {2, 16}},       // one whole block of rows
    SizeCase{{17, 3000}, {3, 150}},    // a source far taller than wide
    SizeCase{{3000, 1}, {800, 1}},
    SizeCase{{1, 3000}, {1, 150}}));

}  // namespace
}  // namespace kavel
