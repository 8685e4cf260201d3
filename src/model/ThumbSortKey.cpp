/*
 * Reads from an entry the one value that a sort compares, then orders such values without going
 * back to the entry. The constructor fills only the field its key needs, besides the size, and
 * Compare picks the field by the left key, so both sides must be built for the same SortKey.
 */
#include "model/ThumbSortKey.h"

namespace kavel {

namespace {

double dateOf(SortKey key, const TThumb& entry) {
    switch (key) {
        case SortKey::ShotDate: return entry.ShotDate();
        case SortKey::FileTimestamp: return entry.FileTimestamp;
        case SortKey::CreationTime: return entry.FileCreationTime;
        // Name and Size land here, so building their keys never asks for a shot date.
        default: return 0;
    }
}

int sign(double difference) { return (difference > 0) - (difference < 0); }

}  // namespace

ThumbSortKey::ThumbSortKey(SortKey key, const NameCollation& collation, const TThumb& entry)
    : key_(key),
      name_(key == SortKey::Name ? collation.KeyOf(entry.Filename()) : NameCollation::Key{}),
      size_(entry.Size),
      date_(dateOf(key, entry)) {}

int ThumbSortKey::Compare(const ThumbSortKey& a, const ThumbSortKey& b) {
    switch (a.key_) {
        case SortKey::Name: return NameCollation::Compare(a.name_, b.name_);
        case SortKey::Size: return (a.size_ > b.size_) - (a.size_ < b.size_);
        default: return sign(a.date_ - b.date_);
    }
}

}  // namespace kavel
