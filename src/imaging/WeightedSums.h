#pragma once

#include "imaging/WeightTable.h"

#include <cstddef>

namespace kavel {

// The resampler's kernels: the sums of one weight list over up to kSumLanes
// channel values side by side. Lane l of `sums` is the sum over the taps of
// samples[tap.index * stride + l] × tap.weight, each a whole number 0..255,
// taken in list order from 0, the product exact and the sum rounded to single
// precision after every addition. `sums` holds kSumLanes floats; the lanes
// from `lanes` on are left as they were.
constexpr int kSumLanes = 48;

// Adds each product in double precision before rounding; exact for every list.
void SumInDoublePrecision(const float* samples, std::ptrdiff_t stride, const Tap* begin, const Tap* end, int lanes,
                          float* sums);

// One single-precision fused multiply-add per product: the same sums where
// FusedSumsAreExact holds for the list, and only where FusedSumsSupported.
void SumFused(const float* samples, std::ptrdiff_t stride, const Tap* begin, const Tap* end, int lanes, float* sums);

// Whether the processor has the fused multiply-add instructions SumFused uses.
bool FusedSumsSupported();

// Whether SumFused gives exactly the sums of SumInDoublePrecision for the list.
bool FusedSumsAreExact(const Tap* begin, const Tap* end);

// The channel values of kSumLanes sums: clamped to 0..255 and rounded to the
// nearest whole number, ties to even.
void ChannelValues(const float* sums, float* values);

}  // namespace kavel
