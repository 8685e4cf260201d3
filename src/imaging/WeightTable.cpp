#include "imaging/WeightTable.h"

#include "imaging/WeightedSums.h"

#include <algorithm>
#include <cmath>

namespace kavel {

namespace {

using Extended = long double;

float single(Extended value) { return static_cast<float>(value); }

// Maps the first and last pixel centres onto each other. A single destination
// pixel from a longer source spans the whole source instead of dividing by 0.
float scaleFactor(int destinationLength, int sourceLength) {
    if (sourceLength == 1) return static_cast<float>(destinationLength);
    if (destinationLength == 1) return single(1.0L / sourceLength);
    return single(static_cast<Extended>(destinationLength - 1) / (sourceLength - 1));
}

// A single destination pixel from a longer source sits over the middle of it.
float centreOf(int i, float scale, int destinationLength, int sourceLength) {
    if (destinationLength == 1 && sourceLength > 1) return single((sourceLength - 1) / 2.0L);
    return single(i / Extended{scale});
}

// Mirrors once at each edge; a wide filter on a short side can reach past the
// mirror image too, and that is clamped to the edge pixel.
int sourceIndex(long long j, int length) {
    const long long mirrored = j < 0 ? -j : (j >= length ? 2LL * length - j - 1 : j);
    return static_cast<int>(std::clamp<long long>(mirrored, 0, length - 1));
}

}  // namespace

WeightTable::WeightTable(int destinationLength, int sourceLength, FilterFunction filter, float support) {
    const float scale = scaleFactor(destinationLength, sourceLength);
    const bool shrinking = scale < 1.0f;
    const float reach = shrinking ? single(support / Extended{scale}) : support;
    const float filterScale = shrinking ? single(1.0L / scale) : 1.0f;

    first_.reserve(static_cast<std::size_t>(destinationLength) + 1);
    taps_.reserve(static_cast<std::size_t>(destinationLength) * static_cast<std::size_t>(2.0f * reach + 2.0f));
    unitInverse_.reserve(static_cast<std::size_t>(destinationLength));
    first_.push_back(0);
    fineFirst_.push_back(0);
    for (int i = 0; i < destinationLength; ++i) {
        const float centre = centreOf(i, scale, destinationLength, sourceLength);
        const auto left = static_cast<long long>(std::floor(Extended{centre} - reach));
        const auto right = static_cast<long long>(std::ceil(Extended{centre} + reach));
        for (long long j = left; j <= right; ++j) {
            const float weight = shrinking
                ? single(filter(single((Extended{centre} - j) / filterScale)) / Extended{filterScale})
                : filter(single(Extended{centre} - j));
            if (weight != 0.0f) taps_.push_back(Tap{sourceIndex(j, sourceLength), weight});
        }
        first_.push_back(taps_.size());
        noteFineTaps(i);
    }
}

void WeightTable::noteFineTaps(int i) {
    const float unit = FusedUnit(begin(i), end(i));
    unitInverse_.push_back(unit > 0.0f ? 1.0f / unit : 0.0f);
    for (const Tap* tap = begin(i); tap != end(i); ++tap)
        if (!IsCoarse(tap->weight, unit)) fine_.push_back(static_cast<std::uint32_t>(tap - begin(i)));
    fineFirst_.push_back(fine_.size());
}

WeightTable WeightTable::inSlots(int slots) const {
    WeightTable table;
    table.first_ = first_;
    table.taps_ = taps_;
    table.fine_ = fine_;
    table.fineFirst_ = fineFirst_;
    table.unitInverse_ = unitInverse_;
    for (Tap& tap : table.taps_) tap.index %= slots;
    return table;
}

}  // namespace kavel
