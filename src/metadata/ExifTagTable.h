#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "metadata/TTagEntry.h"

namespace kavel {

// Directory kinds a walk is given: they choose the table a tag is looked up in.
inline constexpr int kExifDirectory = 1;
inline constexpr int kGpsDirectory = 2;

// The definition of a tag in the table of a directory kind: the last row with
// that number, or the default row "Unknown" (tag 0) when there is none or the
// kind is unknown.
const TTagEntry& FindTag(std::uint16_t tag, int kind);

// The Exif table row whose name equals `name` ignoring ASCII case, or null.
const TTagEntry* FindExifTagByName(std::string_view name);

// The caption made from a tag name: a blank goes before each capital letter
// that follows a character other than a capital, so "DateTimeOriginal" reads
// "Date Time Original" and runs of capitals stay together.
std::string SplitCaption(std::string_view name);

}  // namespace kavel
