#pragma once

#include <vector>

#include "metadata/TTagEntry.h"

namespace kavel {

class TimgData;

// Stands for the IPTC segment a container found. The segment itself is kept
// and written back byte for byte by the container; its records are not parsed,
// so the list stays empty.
struct TIPTCdata {
    explicit TIPTCdata(TimgData& owner) : Owner(owner) {}

    int Count() const { return static_cast<int>(Records.size()); }

    TimgData& Owner;
    std::vector<TTagEntry> Records;
};

}  // namespace kavel
