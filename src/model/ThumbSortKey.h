#pragma once

#include <cstdint>

#include "i18n/NameCollation.h"
#include "model/Thumb.h"

namespace kavel {

// What an entry sorts by under one key, read from it once: the name's
// collation key, the size, or the date the file's Exif block gives after
// parsing. Two keys compare with the sign that SortComparison's ascending
// comparison gives for their entries, so sorting many entries reads and
// transforms each entry once instead of once per pair.
class ThumbSortKey {
public:
    ThumbSortKey(SortKey key, const NameCollation& collation, const TThumb& entry);

    static int Compare(const ThumbSortKey& a, const ThumbSortKey& b);

private:
    SortKey key_;
    NameCollation::Key name_;
    std::int64_t size_ = 0;
    double date_ = 0;
};

}  // namespace kavel
