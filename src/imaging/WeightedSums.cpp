#include "imaging/WeightedSums.h"

#include <algorithm>
#include <climits>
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

[[gnu::target("avx2,fma")]] void sumFusedFull(const float* samples, std::ptrdiff_t stride, const Tap* tap,
                                              const Tap* end, float* sums) {
    __m256 partial[kVectors];
#pragma GCC unroll 6
    for (int v = 0; v < kVectors; ++v) partial[v] = _mm256_setzero_ps();
    for (; tap != end; ++tap) {
        const float* values = samples + tap->index * stride;
        const __m256 weight = _mm256_set1_ps(tap->weight);
#pragma GCC unroll 6
        for (int v = 0; v < kVectors; ++v)
            partial[v] = _mm256_fmadd_ps(_mm256_loadu_ps(values + 8 * v), weight, partial[v]);
    }
#pragma GCC unroll 6
    for (int v = 0; v < kVectors; ++v) _mm256_storeu_ps(sums + 8 * v, partial[v]);
}

// A short run reads and writes only its own lanes: the values behind it may
// be the end of the buffer.
[[gnu::target("avx2,fma")]] void sumFusedPartial(const float* samples, std::ptrdiff_t stride, const Tap* tap,
                                                 const Tap* end, int lanes, float* sums) {
    __m256i masks[kVectors];
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
#pragma GCC unroll 6
    for (int v = 0; v < kVectors; ++v) masks[v] = _mm256_cmpgt_epi32(_mm256_set1_epi32(lanes - 8 * v), lane);
    __m256 partial[kVectors];
#pragma GCC unroll 6
    for (int v = 0; v < kVectors; ++v) partial[v] = _mm256_setzero_ps();
    for (; tap != end; ++tap) {
        const float* values = samples + tap->index * stride;
        const __m256 weight = _mm256_set1_ps(tap->weight);
#pragma GCC unroll 6
        for (int v = 0; v < kVectors; ++v)
            partial[v] = _mm256_fmadd_ps(_mm256_maskload_ps(values + 8 * v, masks[v]), weight, partial[v]);
    }
#pragma GCC unroll 6
    for (int v = 0; v < kVectors; ++v) _mm256_maskstore_ps(sums + 8 * v, masks[v], partial[v]);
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

void SumFused(const float* samples, std::ptrdiff_t stride, const Tap* begin, const Tap* end, int lanes, float* sums) {
    if (lanes == kSumLanes)
        sumFusedFull(samples, stride, begin, end, sums);
    else
        sumFusedPartial(samples, stride, begin, end, lanes, sums);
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
// double, which the following shows for the n taps this function accepts.
//
// Let q be the smallest unit in the last place among their weights:
// 2^(e - 23) for a weight with 2^e <= |w| < 2^(e + 1), 2^-149 below the
// normal range. Every weight is a whole multiple of its own unit and so of q,
// and so is every product. Every s(k) is a multiple of q too: x(k) is one by
// induction; if |x(k)| < 2^24 q it is a float already and s(k) = x(k);
// otherwise rounding keeps |s(k)| >= 2^24 q, whose unit is at least 2q.
//
// Each rounding to float enlarges a magnitude by at most a factor 1 + 2^-24,
// so with A the sum of |w(k)| over the n taps, |x(k)| <= 255 A (1 + 2^-24)^n.
// A multiple of q below 2^53 q in magnitude is a double. For n <= 2^20 the
// factor is below e^(1/16) < 1.0646; A summed in double is low by a factor
// of at most 1 - 2^-33, and the test's own product is rounded by less than
// 2^-51, so 255 A 1.07 <= 2^53 q, evaluated below, proves the bound.
//
// The bound holds for the first k taps as soon as it holds for the first
// k + 1, and each x(k) depends on the taps up to k only, so the fused kernel
// can take the taps up to the first that breaks the bound and the double one
// the rest, from the sums the fused one leaves.
//
// A list of weights of 2^-21 and more has q >= 2^-44 and needs A <= 1.87,
// and the lists of the seven filters have A between 0.6 and about 1.55; the
// taps that break the bound are weights below 2^-21, which Lanczos3 puts near
// the zeros of its sines, in more lists the more taps a list has.
const Tap* FusedPrefixEnd(const Tap* begin, const Tap* end) {
    constexpr std::ptrdiff_t kLongest = std::ptrdiff_t{1} << 20;
    if (end - begin > kLongest) end = begin + kLongest;
    double absoluteSum = 0.0;
    int finest = INT_MAX;
    for (const Tap* tap = begin; tap != end; ++tap) {
        absoluteSum += std::fabs(static_cast<double>(tap->weight));
        int exponent = 0;
        std::frexp(tap->weight, &exponent);  // 2^(exponent - 1) <= |w| < 2^exponent
        finest = std::min(finest, std::max(exponent - 24, -149));
        if (255.0 * absoluteSum * 1.07 > std::ldexp(1.0, finest + 53)) return tap;
    }
    return end;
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
