#pragma once

#include "imaging/WeightTable.h"

#include <cstddef>

namespace kavel {

// The resampler's kernels: the sums of one weight list over up to kSumLanes
// channel values side by side. Lane l of `sums` is the sum over the taps of
// samples[tap.index * stride + l] × tap.weight, each value a whole number
// 0..255, added in list order, the product exact and the sum rounded to
// single precision after every addition. `sums` holds kSumLanes floats; the
// lanes from `lanes` on are left as they are.
constexpr int kSumLanes = 48;

// Adds the taps onto the sums already in `sums`, each product in double
// precision before rounding; exact for every list.
void AddInDoublePrecision(const float* samples, std::ptrdiff_t stride, const Tap* begin, const Tap* end, int lanes,
                          float* sums);

// The sums from 0 with one single-precision fused multiply-add per tap: the
// same sums as AddInDoublePrecision from 0 for taps up to FusedPrefixEnd,
// and only where FusedSumsSupported.
void SumFused(const float* samples, std::ptrdiff_t stride, const Tap* begin, const Tap* end, int lanes, float* sums);

// Whether the processor has the fused multiply-add instructions SumFused uses.
bool FusedSumsSupported();

// The end of the longest run of taps from `begin` whose sums SumFused gives
// exactly; the taps after it are added in double precision.
const Tap* FusedPrefixEnd(const Tap* begin, const Tap* end);

// The channel values of kSumLanes sums: clamped to 0..255 and rounded to the
// nearest whole number, ties to even.
void ChannelValues(const float* sums, float* values);

}  // namespace kavel
