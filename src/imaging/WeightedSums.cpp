#include "imaging/WeightedSums.h"

#include <algorithm>
#include <cmath>
#include <immintrin.h>

namespace kavel {

namespace {

constexpr int kVectors = kSumLanes / 8;

void addInDoubleLanes(const float* samples, std::ptrdiff_t stride, const Tap* tap, const Tap* end, int lanes,
                      float* sums) {
    for (; tap != end; ++tap) {
        const float* values = samples + tap->index * stride;
        const double weight = tap->weight;
        for (int l = 0; l < lanes; ++l) sums[l] = static_cast<float>(sums[l] + values[l] * weight);
    }
}

// The same arithmetic four lanes to an instruction, for a full run of lanes.
// The product is exact in double, so a double fused multiply-add rounds the
// sum just as the addition of the product does. Processors with AVX2 have the
// fused instructions too; the rest take the plain loop above.
[[gnu::target("avx2,fma")]] void addInDoubleVectors(const float* samples, std::ptrdiff_t stride, const Tap* tap,
                                                    const Tap* end, float* sums) {
    constexpr int kHalves = kSumLanes / 4;
    __m256d partial[kHalves];
#pragma GCC unroll 12
    for (int v = 0; v < kHalves; ++v) partial[v] = _mm256_cvtps_pd(_mm_loadu_ps(sums + 4 * v));
    for (; tap != end; ++tap) {
        const float* values = samples + tap->index * stride;
        const __m256d weight = _mm256_set1_pd(tap->weight);
#pragma GCC unroll 12
        for (int v = 0; v < kHalves; ++v) {
            const __m256d value = _mm256_cvtps_pd(_mm_loadu_ps(values + 4 * v));
            partial[v] = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_fmadd_pd(value, weight, partial[v])));
        }
    }
#pragma GCC unroll 12
    for (int v = 0; v < kHalves; ++v) _mm_storeu_ps(sums + 4 * v, _mm256_cvtpd_ps(partial[v]));
}

using Sums = __m256[kVectors];

[[gnu::target("avx2,fma"), gnu::always_inline]] inline __m256 addInDouble(__m256 sum, __m256 value, __m256d weight) {
    const __m256d low = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(value)), weight,
                                        _mm256_cvtps_pd(_mm256_castps256_ps128(sum)));
    const __m256d high = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(value, 1)), weight,
                                         _mm256_cvtps_pd(_mm256_extractf128_ps(sum, 1)));
    return _mm256_set_m128(_mm256_cvtpd_ps(high), _mm256_cvtpd_ps(low));
}

[[gnu::target("avx2,fma"), gnu::always_inline]] inline void doubleStep(const float* values, float weight, Sums& sums) {
    const __m256d wide = _mm256_set1_pd(weight);
#pragma GCC unroll 6
    for (int v = 0; v < kVectors; ++v) sums[v] = addInDouble(sums[v], _mm256_loadu_ps(values + 8 * v), wide);
}

// Whether every sum is a whole multiple of the unit. Scaling by the inverse
// unit, a power of two, is exact, and the sums stay below 2^53 units.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline bool inUnits(const Sums& sums, __m256 unitInverse) {
    __m256 whole = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
#pragma GCC unroll 6
    for (int v = 0; v < kVectors; ++v) {
        const __m256 scaled = _mm256_mul_ps(sums[v], unitInverse);
        const __m256 truncated = _mm256_round_ps(scaled, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        whole = _mm256_and_ps(whole, _mm256_cmp_ps(scaled, truncated, _CMP_EQ_OQ));
    }
    return _mm256_movemask_ps(whole) == 0xff;
}

[[gnu::target("avx2,fma"), gnu::always_inline]] inline void fusedStep(const float* values, float weight, Sums& sums) {
    const __m256 narrow = _mm256_set1_ps(weight);
#pragma GCC unroll 6
    for (int v = 0; v < kVectors; ++v) sums[v] = _mm256_fmadd_ps(_mm256_loadu_ps(values + 8 * v), narrow, sums[v]);
}

// The taps of the list from `tap` on, before which no tap was fine and the
// sums are in units: a coarse tap with one fused multiply-add while every sum
// is a multiple of the list's unit, any other tap in double precision, after
// which the sums are looked at again.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void finishList(const float* samples, std::ptrdiff_t stride,
                                                                      const TapList& list, const Tap* tap,
                                                                      Sums& sums) {
    const __m256 unitInverse = _mm256_set1_ps(list.unitInverse);
    bool inUnit = true;
    for (const std::uint32_t* fine = list.fineBegin;; ++fine) {
        const Tap* coarseEnd = fine == list.fineEnd ? list.end : list.begin + *fine;
        for (; !inUnit && tap != coarseEnd; ++tap) {
            doubleStep(samples + tap->index * stride, tap->weight, sums);
            inUnit = inUnits(sums, unitInverse);
        }
        for (; tap != coarseEnd; ++tap) fusedStep(samples + tap->index * stride, tap->weight, sums);
        if (tap == list.end) break;
        doubleStep(samples + tap->index * stride, tap->weight, sums);
        inUnit = inUnits(sums, unitInverse);
        ++tap;
    }
}

[[gnu::target("avx2,fma"), gnu::always_inline]] inline void clear(Sums& sums) {
#pragma GCC unroll 6
    for (int v = 0; v < kVectors; ++v) sums[v] = _mm256_setzero_ps();
}

[[gnu::target("avx2,fma"), gnu::always_inline]] inline void store(const Sums& sums, float* to) {
#pragma GCC unroll 6
    for (int v = 0; v < kVectors; ++v) _mm256_storeu_ps(to + 8 * v, sums[v]);
}

[[gnu::target("avx2,fma")]] void listSumsFused(const float* samples, std::ptrdiff_t stride, const TapList& list,
                                               float* result) {
    Sums sums;
    clear(sums);
    finishList(samples, stride, list, list.begin, sums);
    store(sums, result);
}

// The taps before the first fine one of either list, where each list only
// takes fused steps, two lists side by side: twelve sums in flight hide the
// latency of the fused multiply-add, which six leave waiting.
[[gnu::target("avx2,fma")]] void pairSumsFused(const float* firstSamples, const float* secondSamples,
                                               std::ptrdiff_t stride, const TapList& first, const TapList& second,
                                               float* firstSums, float* secondSums) {
    Sums one;
    Sums two;
    clear(one);
    clear(two);
    const auto coarseRun = [](const TapList& list) {
        return list.fineBegin == list.fineEnd ? list.end - list.begin : std::ptrdiff_t{*list.fineBegin};
    };
    const std::ptrdiff_t common = std::min(coarseRun(first), coarseRun(second));
    const Tap* a = first.begin;
    const Tap* b = second.begin;
    for (const Tap* end = a + common; a != end; ++a, ++b) {
        const float* fromA = firstSamples + a->index * stride;
        const float* fromB = secondSamples + b->index * stride;
        const __m256 weightA = _mm256_set1_ps(a->weight);
        const __m256 weightB = _mm256_set1_ps(b->weight);
#pragma GCC unroll 6
        for (int v = 0; v < kVectors; ++v) {
            one[v] = _mm256_fmadd_ps(_mm256_loadu_ps(fromA + 8 * v), weightA, one[v]);
            two[v] = _mm256_fmadd_ps(_mm256_loadu_ps(fromB + 8 * v), weightB, two[v]);
        }
    }
    finishList(firstSamples, stride, first, a, one);
    finishList(secondSamples, stride, second, b, two);
    store(one, firstSums);
    store(two, secondSums);
}

[[gnu::target("avx2")]] void channelValuesAvx2(const float* sums, float* values) {
    const __m256 zero = _mm256_setzero_ps();
    const __m256 full = _mm256_set1_ps(255.0f);
#pragma GCC unroll 6
    for (int v = 0; v < kVectors; ++v) {
        const __m256 clamped = _mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(sums + 8 * v), zero), full);
        _mm256_storeu_ps(values + 8 * v, _mm256_round_ps(clamped, _MM_FROUND_CUR_DIRECTION));
    }
}

bool hasAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

}  // namespace

void AddInDoublePrecision(const float* samples, std::ptrdiff_t stride, const Tap* begin, const Tap* end, int lanes,
                          float* sums) {
    if (begin == end) return;
    if (lanes == kSumLanes && FusedSumsSupported())
        addInDoubleVectors(samples, stride, begin, end, sums);
    else
        addInDoubleLanes(samples, stride, begin, end, lanes, sums);
}

void ListSums(const float* samples, std::ptrdiff_t stride, const TapList& list, float* sums) {
    if (FusedSumsSupported()) {
        listSumsFused(samples, stride, list, sums);
        return;
    }
    std::fill_n(sums, kSumLanes, 0.0f);
    addInDoubleLanes(samples, stride, list.begin, list.end, kSumLanes, sums);
}

void PairSums(const float* firstSamples, const float* secondSamples, std::ptrdiff_t stride, const TapList& first,
              const TapList& second, float* firstSums, float* secondSums) {
    if (FusedSumsSupported()) {
        pairSumsFused(firstSamples, secondSamples, stride, first, second, firstSums, secondSums);
        return;
    }
    ListSums(firstSamples, stride, first, firstSums);
    ListSums(secondSamples, stride, second, secondSums);
}

bool FusedSumsSupported() {
    static const bool fused = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return fused;
}

// The sums of a list are s(0) = 0 and s(k) = float(s(k-1) + v(k) × w(k)) with
// channel values v(k) whole numbers 0..255 and float weights w(k). The double
// product is exact (8 + 24 significant bits), so the double path rounds twice,
// x(k) = s(k-1) + v(k) × w(k) first to double and then to float, where one
// fused multiply-add rounds x(k) once. The two agree whenever x(k) is a
// double.
//
// Let A be the sum of |w(k)| over the n taps of the list. Each rounding to
// float enlarges a magnitude by at most a factor 1 + 2^-24, a rounding to
// double by 1 + 2^-53, so |x(k)| and |s(k)| stay below 255 A (1 + 2^-24)^n
// (1 + 2^-53)^n whichever way each tap is added. For n <= 2^20 the factors
// are below e^(1/16) (1 + 2^-32) < 1.0646; A summed in double is low by a
// factor of at most 1 - 2^-33, so with U the smallest power of two for which
// 255 A 1.07 <= 2^53 U, every |x(k)| is below 2^53 U.
//
// Now let s(k-1) be a whole multiple of U and let the weight w(k) be coarse:
// its unit in the last place, 2^(e - 23) for 2^e <= |w| < 2^(e + 1) and
// 2^-149 below the normal range, is U or more. Then w(k), the product and
// x(k) are multiples of U below 2^53 U in magnitude, so x(k) is a double and
// the fused step gives the double path's float. That float is a multiple of
// U again: below 2^24 U it is x(k) itself; from there on its own unit is U or
// more. So from sums in units of U, a run of coarse taps is added exactly by
// fused multiply-adds; after any other tap, added in double precision, the
// sums are in units of U again as soon as each of them is a multiple of U,
// which the kernel tests. U is kept within 2^-126 .. 1 so that its inverse is
// a float; a larger U would leave no coarse weights anyway.
//
// The lists of the seven filters have A between 0.6 and about 1.55, so U is
// 2^-44 and the coarse weights are those of 2^-21 and more; the fine ones are
// weights that Lanczos3 puts near the zeros of its sines, a few in a hundred
// lists. After a fine tap the sums are in units of 2^-44 again unless a sum
// is nearly 0 and not 0, as over black pixels.
float FusedUnit(const Tap* begin, const Tap* end) {
    constexpr std::ptrdiff_t kLongest = std::ptrdiff_t{1} << 20;
    if (end - begin > kLongest) return 0.0f;
    double absoluteSum = 0.0;
    for (const Tap* tap = begin; tap != end; ++tap) absoluteSum += std::fabs(static_cast<double>(tap->weight));
    int exponent = 0;
    std::frexp(255.0 * absoluteSum * 1.07, &exponent);  // the bound is below 2^exponent
    const int unit = std::max(exponent - 53, -126);
    return unit > 0 ? 0.0f : std::ldexp(1.0f, unit);
}

bool IsCoarse(float weight, float unit) {
    int exponent = 0;
    std::frexp(weight, &exponent);  // 2^(exponent - 1) <= |weight| < 2^exponent
    return unit > 0.0f && std::ldexp(1.0f, std::max(exponent - 24, -149)) >= unit;
}

void ChannelValues(const float* sums, float* values) {
    if (hasAvx2()) {
        channelValuesAvx2(sums, values);
        return;
    }
    for (int l = 0; l < kSumLanes; ++l) {
        const float sum = sums[l];
        values[l] = sum > 255.0f ? 255.0f : (sum < 0.0f ? 0.0f : std::nearbyint(sum));
    }
}

}  // namespace kavel
