#include "imaging/WeightedSums.h"

#include "imaging/FilterTable.h"
#include "imaging/WeightTable.h"

#include <gtest/gtest.h>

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

// Whether the fused kernel up to FusedPrefixEnd and the double one after it
// give the bits of the double kernel alone, for every lane, in a full run and
// in a short one.
bool kernelsAgree(const std::vector<Tap>& taps, std::mt19937& random) {
    const std::vector<float> samples = samplesFor(taps, random);
    const Tap* begin = taps.data();
    const Tap* end = begin + taps.size();
    const Tap* split = FusedPrefixEnd(begin, end);
    for (const int lanes : {kSumLanes, 29}) {
        float fused[kSumLanes] = {};
        float exact[kSumLanes] = {};
        SumFused(samples.data(), kSumLanes, begin, split, lanes, fused);
        AddInDoublePrecision(samples.data(), kSumLanes, split, end, lanes, fused);
        AddInDoublePrecision(samples.data(), kSumLanes, begin, end, lanes, exact);
        if (bits(fused, kSumLanes) != bits(exact, kSumLanes)) return false;
    }
    return true;
}

TEST(WeightedSums, FusedPrefixesGiveTheSumsOfTheDoubleKernelOnEveryList) {
    if (!FusedSumsSupported()) GTEST_SKIP() << "no fused multiply-add on this processor";
    const int sources[] = {1, 2, 3, 5, 17, 100, 641, 1280, 3000, 4000};
    const int destinations[] = {1, 2, 7, 100, 150, 533, 800, 1200};
    std::mt19937 random(2026);
    for (const ResampleFilter& filter : FilterTable) {
        std::ptrdiff_t fused = 0;
        std::ptrdiff_t taps = 0;
        for (const int source : sources)
            for (const int destination : destinations) {
                const WeightTable table(destination, source, filter.function, filter.support);
                for (int i = 0; i < table.length(); ++i) {
                    fused += table.fusedEnd(i) - table.begin(i);
                    taps += table.end(i) - table.begin(i);
                    ASSERT_EQ(table.fusedEnd(i), FusedPrefixEnd(table.begin(i), table.end(i)));
                    ASSERT_TRUE(kernelsAgree(ownRows(table.begin(i), table.end(i)), random))
                        << filter.name << " " << source << " to " << destination << ", pixel " << i;
                }
            }
        // Most taps go through the fused kernel, so the comparison is not empty.
        EXPECT_GT(fused, taps / 2) << filter.name;
    }
}

float power(int exponent) { return std::ldexp(1.0f, exponent); }

TEST(WeightedSums, FusedPrefixEndsAtTheFirstTapBeyondTheBound) {
    const struct {
        std::vector<float> weights;
        std::ptrdiff_t fused;
    } cases[] = {
        {{}, 0},
        {{1.0f, 1.5f * power(-21)}, 2},     // units of 2^-44, sums below 2^9
        {{1.0f, power(-22)}, 1},            // a unit of 2^-45 needs sums below 2^8
        {{power(-22), 1.0f}, 1},            // the same bound, met by the first tap alone
        {{0.9f, 0.9f, power(-21)}, 3},      // 255 × 1.8 × 1.07 < 512
        {{1.0f, 0.9f, power(-21), 0.5f}, 2},  // 255 × 1.9 × 1.07 > 512
        {{0.5f, 0.5f, 0.5f, 0.5f}, 4},      // coarse weights leave room for large sums
        {{-0.25f, 1.5f, -0.25f}, 3},
    };
    for (const auto& c : cases) {
        std::vector<Tap> taps;
        for (const float weight : c.weights) taps.push_back(Tap{0, weight});
        EXPECT_EQ(FusedPrefixEnd(taps.data(), taps.data() + taps.size()) - taps.data(), c.fused)
            << ::testing::PrintToString(c.weights);
    }
}

TEST(WeightedSums, TheBoundIsNeeded) {
    if (!FusedSumsSupported()) GTEST_SKIP() << "no fused multiply-add on this processor";
    // 205 × 5237765 = 2^30 + 1, so the second product is 2^-24 + 2^-54 and
    // 1 plus it lies just above the midpoint between 1 and the next float.
    // Rounded to double first, the 2^-54 is lost and the tie goes to 1.
    const Tap taps[] = {{0, 1.0f}, {1, std::ldexp(5237765.0f, -54)}};
    ASSERT_EQ(FusedPrefixEnd(std::begin(taps), std::end(taps)), taps + 1);
    std::vector<float> samples(2 * kSumLanes, 0.0f);
    samples[0] = 1.0f;
    samples[kSumLanes] = 205.0f;
    float fused[kSumLanes] = {};
    float exact[kSumLanes] = {};
    SumFused(samples.data(), kSumLanes, std::begin(taps), std::end(taps), kSumLanes, fused);
    AddInDoublePrecision(samples.data(), kSumLanes, std::begin(taps), std::end(taps), kSumLanes, exact);
    EXPECT_EQ(exact[0], 1.0f);
    EXPECT_EQ(fused[0], 1.0f + power(-23));
}

TEST(WeightedSums, ShortRunsLeaveTheOtherLanesAlone) {
    const Tap taps[] = {{0, 0.5f}, {1, 0.25f}};
    std::vector<float> samples(2 * kSumLanes, 100.0f);
    for (const bool fused : {false, true}) {
        if (fused && !FusedSumsSupported()) continue;
        float sums[kSumLanes];
        for (int l = 0; l < kSumLanes; ++l) sums[l] = l < 11 ? 0.0f : -1.0f;
        (fused ? SumFused : AddInDoublePrecision)(samples.data(), kSumLanes, std::begin(taps), std::end(taps), 11,
                                                  sums);
        for (int l = 0; l < kSumLanes; ++l) EXPECT_EQ(sums[l], l < 11 ? 75.0f : -1.0f) << l << " fused " << fused;
    }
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
