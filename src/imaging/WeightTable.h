#pragma once

#include "imaging/FilterTable.h"

#include <cstddef>
#include <vector>

namespace kavel {

struct Tap {
    int index;  // source pixel, already brought into range
    float weight;
};

// The non-zero taps of every destination pixel along one axis, in the order in
// which they were found; each pixel's sum adds them in exactly this order.
class WeightTable {
public:
    WeightTable(int destinationLength, int sourceLength, FilterFunction filter, float support);

    int length() const { return static_cast<int>(first_.size()) - 1; }
    const Tap* begin(int i) const { return taps_.data() + first_[static_cast<std::size_t>(i)]; }
    const Tap* end(int i) const { return taps_.data() + first_[static_cast<std::size_t>(i) + 1]; }

    // The taps of pixel i before this one can be added with single-precision
    // fused multiply-adds bit for bit (see FusedPrefixEnd).
    const Tap* fusedEnd(int i) const { return taps_.data() + fusedEnd_[static_cast<std::size_t>(i)]; }

    // The same taps with every source index taken modulo `slots`.
    WeightTable inSlots(int slots) const;

private:
    WeightTable() = default;

    std::vector<Tap> taps_;
    std::vector<std::size_t> first_;
    std::vector<std::size_t> fusedEnd_;
};

}  // namespace kavel
