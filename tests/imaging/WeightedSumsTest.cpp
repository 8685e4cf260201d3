#include "imaging/WeightedSums.h"

#include "imaging/FilterTable.h"
#include "imaging/WeightTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kavel {
namespace {

// The taps of one list, each reading a row of its own.
std::vector<Tap> ownRows(const Tap* begin, const Tap* end) {
    std::vector<Tap> taps(begin, end);
    for (std::size_t k = 0; k < taps.size(); ++k) taps[k].index = static_cast<int>(k);
    return taps;
}

// One row of kSumLanes values per tap. The first lanes are the extremes:
// every value 255, 255 under the positive weights only (the largest sum),
// under the negative ones only (the most negative), every value 0; the rest
// are random bytes.
std::vector<float> samplesFor(const std::vector<Tap>& taps, std::mt19937& random) {
    std::vector<float> samples(taps.size() * kSumLanes);
    for (float& sample : samples) sample = static_cast<float>(random() % 256);
    for (const Tap& tap : taps) {
        float* row = samples.data() + static_cast<std::size_t>(tap.index) * kSumLanes;
        row[0] = 255.0f;
        row[1] = tap.weight > 0.0f ? 255.0f : 0.0f;
        row[2] = tap.weight < 0.0f ? 255.0f : 0.0f;
        row[3] = 0.0f;
    }
    return samples;
}

std::vector<std::uint32_t> bits(const float* sums, int lanes) {
    std::vector<std::uint32_t> result;
    for (int l = 0; l < lanes; ++l) result.push_back(std::bit_cast<std::uint32_t>(sums[l]));
    return result;
}

TapList listOf(const std::vector<Tap>& taps, std::vector<std::uint32_t>& fine) {
    const Tap* begin = taps.data();
    const Tap* end = begin + taps.size();
    const float unit = FusedUnit(begin, end);
    fine.clear();
    for (const Tap* tap = begin; tap != end; ++tap)
        if (!IsCoarse(tap->weight, unit)) fine.push_back(static_cast<std::uint32_t>(tap - begin));
    return TapList{begin, end, fine.data(), fine.data() + fine.size(), unit > 0.0f ? 1.0f / unit : 0.0f};
}

std::vector<std::uint32_t> listSumBits(const std::vector<Tap>& taps, const std::vector<float>& samples) {
    std::vector<std::uint32_t> fine;
    float sums[kSumLanes];
    ListSums(samples.data(), kSumLanes, listOf(taps, fine), sums);
    return bits(sums, kSumLanes);
}

std::vector<std::uint32_t> doubleSumBits(const std::vector<Tap>& taps, const std::vector<float>& samples) {
    float sums[kSumLanes] = {};
    AddInDoublePrecision(samples.data(), kSumLanes, taps.data(), taps.data() + taps.size(), kSumLanes, sums);
    return bits(sums, kSumLanes);
}

// Every list of the seven filters over a grid of sizes, with the extreme
// values, random ones and, after the first fine tap, sums that are nearly 0:
// the list kernel gives the bits of the double kernel.
TEST(WeightedSums, ListSumsAreTheSumsOfTheDoubleKernelOnEveryList) {
    const int sources[] = {1, 2, 3, 5, 17, 100, 641, 1280, 3000, 4000};
    const int destinations[] = {1, 2, 7, 100, 150, 533, 800, 1200};
    std::mt19937 random(2026);
    for (const ResampleFilter& filter : FilterTable) {
        std::ptrdiff_t fine = 0;
        std::ptrdiff_t taps = 0;
        for (const int source : sources)
            for (const int destination : destinations) {
                const WeightTable table(destination, source, filter.function, filter.support);
                for (int i = 0; i < table.length(); ++i) {
                    const TapList list = table.list(i);
                    fine += list.fineEnd - list.fineBegin;
                    taps += list.end - list.begin;
                    const std::vector<Tap> own = ownRows(list.begin, list.end);
                    std::vector<float> samples = samplesFor(own, random);
                    if (list.fineBegin != list.fineEnd) {
                        for (std::uint32_t k = 0; k <= *list.fineBegin; ++k) {
                            float* row = samples.data() + static_cast<std::size_t>(k) * kSumLanes;
                            row[4] = k == *list.fineBegin ? 1.0f : 0.0f;
                            row[5] = k == *list.fineBegin ? 255.0f : 0.0f;
                        }
                    }
                    ASSERT_EQ(listSumBits(own, samples), doubleSumBits(own, samples))
                        << filter.name << " " << source << " to " << destination << ", pixel " << i;
                }
            }
        // Most taps go through the fused kernel where there is one, so the
        // comparison is not empty.
        if (FusedSumsSupported()) {
            EXPECT_LT(fine, taps / 2) << filter.name;
        }
    }
}

// Neighbouring lists of a grid of sizes summed side by side over the same
// random samples, each with its own first fine tap, and one list over the
// samples and over those one row further on: the same bits as the double
// kernel gives each sum alone.
TEST(WeightedSums, PairSumsAreTheSumsOfTheDoubleKernel) {
    const int sources[] = {2, 5, 17, 100, 641, 3000, 6000, 24000};
    const int destinations[] = {1, 2, 7, 100, 150, 533, 800};
    std::mt19937 random(7);
    for (const ResampleFilter& filter : FilterTable)
        for (const int source : sources)
            for (const int destination : destinations) {
                const WeightTable table(destination, source, filter.function, filter.support);
                std::vector<float> samples(static_cast<std::size_t>(source + 1) * kSumLanes);
                for (float& sample : samples) sample = static_cast<float>(random() % 256);
                const float* further = samples.data() + kSumLanes;
                const auto exactBits = [&](const float* from, int i) {
                    float exact[kSumLanes] = {};
                    AddInDoublePrecision(from, kSumLanes, table.begin(i), table.end(i), kSumLanes, exact);
                    return bits(exact, kSumLanes);
                };
                for (int i = 0; i < table.length(); ++i) {
                    const int next = std::min(i + 1, table.length() - 1);
                    float pair[2][kSumLanes];
                    PairSums(samples.data(), samples.data(), kSumLanes, table.list(i), table.list(next), pair[0],
                             pair[1]);
                    ASSERT_EQ(bits(pair[0], kSumLanes), exactBits(samples.data(), i))
                        << filter.name << " " << source << " to " << destination << ", pixel " << i;
                    ASSERT_EQ(bits(pair[1], kSumLanes), exactBits(samples.data(), next))
                        << filter.name << " " << source << " to " << destination << ", pixel " << next;
                    PairSums(samples.data(), further, kSumLanes, table.list(i), table.list(i), pair[0], pair[1]);
                    ASSERT_EQ(bits(pair[1], kSumLanes), exactBits(further, i))
                        << filter.name << " " << source << " to " << destination << ", pixel " << i;
                }
            }
}

float power(int exponent) { return std::ldexp(1.0f, exponent); }

TEST(WeightedSums, FusedUnitKeepsTheSumsBelow2To53Units) {
    const struct {
        std::vector<float> weights;
        int unit;
    } cases[] = {
        {{}, -53},
        {{1.0f, 1.5f * power(-21)}, -44},         // 255 × 1.07 is below 2^9
        {{0.9f, 0.9f, power(-21)}, -44},          // 255 × 1.8 × 1.07 < 512
        {{1.0f, 0.9f, power(-21), 0.5f}, -43},    // 255 × 2.4 × 1.07 > 512
        {{0.25f, -0.25f}, -45},                   // 255 × 0.5 × 1.07 < 256
        {{power(-120)}, -126},                    // the inverse of the unit stays a float
    };
    for (const auto& c : cases) {
        std::vector<Tap> taps;
        for (const float weight : c.weights) taps.push_back(Tap{0, weight});
        EXPECT_EQ(FusedUnit(taps.data(), taps.data() + taps.size()), power(c.unit))
            << ::testing::PrintToString(c.weights);
    }
    const std::vector<Tap> huge(2, Tap{0, power(50)});
    EXPECT_EQ(FusedUnit(huge.data(), huge.data() + huge.size()), 0.0f);
}

TEST(WeightedSums, CoarseWeightsHaveNoBitsBelowTheUnit) {
    const struct {
        float weight;
        int unit;
        bool coarse;
    } cases[] = {
        {1.0f, -44, true},
        {-0.3f, -44, true},
        {power(-21), -44, true},                  // its last bit is worth 2^-44
        {1.5f * power(-22), -44, false},          // 2^-45
        {-power(-22), -44, false},
        {power(-22), -45, true},
        {power(-140), -126, false},               // below the normal range: 2^-149
        {power(-140), -149, true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsCoarse(c.weight, power(c.unit)), c.coarse) << c.weight << " " << c.unit;
    EXPECT_FALSE(IsCoarse(1.0f, 0.0f));
}

TEST(WeightedSums, TheBoundIsNeeded) {
    // 205 × 5237765 = 2^30 + 1, so the second product is 2^-24 + 2^-54 and
    // 1 plus it lies just above the midpoint between 1 and the next float.
    // Rounded to double first, the 2^-54 is lost and the tie goes to 1.
    const std::vector<Tap> taps = {{0, 1.0f}, {1, std::ldexp(5237765.0f, -54)}};
    EXPECT_EQ(std::fma(205.0f, taps[1].weight, 1.0f), 1.0f + power(-23));
    EXPECT_FALSE(IsCoarse(taps[1].weight, FusedUnit(taps.data(), taps.data() + 2)));
    std::vector<float> samples(2 * kSumLanes, 0.0f);
    samples[0] = 1.0f;
    samples[kSumLanes] = 205.0f;
    EXPECT_EQ(doubleSumBits(taps, samples)[0], std::bit_cast<std::uint32_t>(1.0f));
    EXPECT_EQ(listSumBits(taps, samples), doubleSumBits(taps, samples));
}

TEST(WeightedSums, ASumNearly0AfterAFineTapKeepsTheNextTapsInDoublePrecision) {
    // 97 × 172961 = 2^24 + 1, so the coarse tap's product is the midpoint
    // between 1 and the next float; the fine tap's 2^-60 before it is lost in
    // double precision, and the tie goes to 1, where one fused multiply-add
    // would round up.
    const std::vector<Tap> taps = {{0, power(-60)}, {1, std::ldexp(172961.0f, -24)}};
    std::vector<std::uint32_t> fine;
    const TapList list = listOf(taps, fine);
    ASSERT_EQ(fine, std::vector<std::uint32_t>{0});
    EXPECT_EQ(std::fma(97.0f, taps[1].weight, power(-60)), 1.0f + power(-23));
    std::vector<float> samples(2 * kSumLanes, 0.0f);
    samples[0] = 1.0f;
    samples[kSumLanes] = 97.0f;
    float sums[kSumLanes];
    ListSums(samples.data(), kSumLanes, list, sums);
    EXPECT_EQ(sums[0], 1.0f);
    EXPECT_EQ(bits(sums, kSumLanes), doubleSumBits(taps, samples));
}

TEST(WeightedSums, ShortRunsLeaveTheOtherLanesAlone) {
    const Tap taps[] = {{0, 0.5f}, {1, 0.25f}};
    std::vector<float> samples(2 * kSumLanes, 100.0f);
    float sums[kSumLanes];
    for (int l = 0; l < kSumLanes; ++l) sums[l] = l < 11 ? 0.0f : -1.0f;
    AddInDoublePrecision(samples.data(), kSumLanes, std::begin(taps), std::end(taps), 11, sums);
    for (int l = 0; l < kSumLanes; ++l) EXPECT_EQ(sums[l], l < 11 ? 75.0f : -1.0f) << l;
}

TEST(WeightedSums, DoubleKernelAddsOntoTheSumsGiven) {
    const Tap taps[] = {{0, 0.5f}};
    std::vector<float> samples(kSumLanes, 10.0f);
    for (const int lanes : {kSumLanes, 5}) {
        float sums[kSumLanes];
        std::fill_n(sums, kSumLanes, 2.0f);
        AddInDoublePrecision(samples.data(), kSumLanes, std::begin(taps), std::end(taps), lanes, sums);
        for (int l = 0; l < lanes; ++l) EXPECT_EQ(sums[l], 7.0f) << l;
    }
}

TEST(WeightedSums, ChannelValuesClampAndRoundHalfToEven) {
    float sums[kSumLanes] = {-0.5f, -3.0f, 0.5f, 1.5f, 2.5f, 254.5f, 255.4f, 255.6f, 1000.0f, 127.49f, 127.51f};
    float values[kSumLanes];
    ChannelValues(sums, values);
    const float expected[] = {0.0f, 0.0f, 0.0f, 2.0f, 2.0f, 254.0f, 255.0f, 255.0f, 255.0f, 127.0f, 128.0f};
    for (std::size_t l = 0; l < std::size(expected); ++l) EXPECT_EQ(values[l], expected[l]) << sums[l];
}

}  // namespace
}  // namespace kavel
