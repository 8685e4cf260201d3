#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "metadata/TTagEntry.h"

namespace kavel {

// What a table row may carry besides its number and name. Written with
// designated initializers, so a row names only what it has.
struct TagRowDetails {
    const char* caption = "";
    const char* valueMap = "";
    const char* pattern = "";
    TagFormatter formatter = nullptr;
    SubValueFormatter subValues = nullptr;
};

// One row of a tag table as it is written in the source.
struct TagRow {
    std::uint16_t tag;
    const char* name;
    TagRowDetails details = {};
};

// Where a row without a stored caption takes its caption from.
enum class CaptionSource { SplitName, Name };

// The rows as tag definitions, in the same order.
std::vector<TTagEntry> TagEntries(std::span<const TagRow> rows, CaptionSource captions);

}  // namespace kavel
