#pragma once

#include "imaging/WeightTable.h"

#include <cstddef>

namespace kavel {

// The resampler's kernels: the sums of one weight list over kSumLanes channel
// values side by side. Lane l of a sum is the sum over the taps of
// samples[tap.index * stride + l] × tap.weight, each value a whole number
// 0..255, added in list order, the product exact and the sum rounded to
// single precision after every addition.
constexpr int kSumLanes = 48;

// Adds the taps onto the sums already in `sums` (kSumLanes floats), each
// product in double precision before rounding; exact for every list. The
// lanes from `lanes` on are left as they are.
void AddInDoublePrecision(const float* samples, std::ptrdiff_t stride, const Tap* begin, const Tap* end, int lanes,
                          float* sums);

// The sums of `list` from 0 in all kSumLanes lanes (every lane must be
// readable): the sums of AddInDoublePrecision. Where FusedSumsSupported, the
// coarse taps of the list take one single-precision fused multiply-add each,
// which gives the same sums (see FusedUnit).
void ListSums(const float* samples, std::ptrdiff_t stride, const TapList& list, float* sums);

// The sums of two lists, each over its own samples (which may be the same),
// as ListSums gives them.
void PairSums(const float* firstSamples, const float* secondSamples, std::ptrdiff_t stride, const TapList& first,
              const TapList& second, float* firstSums, float* secondSums);

// Whether the processor has the fused multiply-add instructions the fast
// kernel uses.
bool FusedSumsSupported();

// The unit of the sums of a list for the fused kernel: a power of two that
// every sum stays below 2^53 times, or 0 when there is none.
float FusedUnit(const Tap* begin, const Tap* end);

// Whether a tap of this weight can be added with one fused multiply-add while
// the sums are whole multiples of `unit`: its unit in the last place is no
// finer than `unit`.
bool IsCoarse(float weight, float unit);

// The channel values of kSumLanes sums: clamped to 0..255 and rounded to the
// nearest whole number, ties to even.
void ChannelValues(const float* sums, float* values);

}  // namespace kavel
