#pragma once

#include "imaging/FilterTable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kavel {

struct Tap {
    int index;  // source pixel, already brought into range
    float weight;
};

// One destination pixel's taps, with the positions (counted from `begin`) of
// those that the fused kernel cannot add exactly, and the inverse of the unit
// its sums keep to (see FusedUnit).
struct TapList {
    const Tap* begin;
    const Tap* end;
    const std::uint32_t* fineBegin;
    const std::uint32_t* fineEnd;
    float unitInverse;
};

// The non-zero taps of every destination pixel along one axis, in the order in
// which they were found; each pixel's sum adds them in exactly this order.
class WeightTable {
public:
    WeightTable(int destinationLength, int sourceLength, FilterFunction filter, float support);

    int length() const { return static_cast<int>(first_.size()) - 1; }
    const Tap* begin(int i) const { return taps_.data() + first_[static_cast<std::size_t>(i)]; }
    const Tap* end(int i) const { return taps_.data() + first_[static_cast<std::size_t>(i) + 1]; }

    TapList list(int i) const {
        const auto at = static_cast<std::size_t>(i);
        return TapList{begin(i), end(i), fine_.data() + fineFirst_[at], fine_.data() + fineFirst_[at + 1],
                       unitInverse_[at]};
    }

    // The same taps with every source index taken modulo `slots`.
    WeightTable inSlots(int slots) const;

private:
    WeightTable() = default;
    void noteFineTaps(int i);

    std::vector<Tap> taps_;
    std::vector<std::size_t> first_;
    std::vector<std::uint32_t> fine_;
    std::vector<std::size_t> fineFirst_;
    std::vector<float> unitInverse_;
};

}  // namespace kavel
