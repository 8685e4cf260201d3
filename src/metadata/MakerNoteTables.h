#pragma once

#include <vector>

#include "metadata/TTagEntry.h"

namespace kavel {

// The layouts of the maker notes that are decoded, one tag table each.
enum class MakerLayout {
    NikonFirst,
    NikonLater,
    Olympus,
    CasioFirst,
    CasioQvc,
    Fujifilm,
    Canon,
    Seiko,
    Sanyo,
    Minolta,
};

// The rows of a layout's table in ascending tag order. A row captioned
// "Skip" marks a tag that is read but neither shown nor listed.
const std::vector<TTagEntry>& MakerTable(MakerLayout layout);

}  // namespace kavel
