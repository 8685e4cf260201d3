#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "metadata/TTagEntry.h"

namespace kavel {

// Directory kinds a walk is given: they choose the table a tag is looked up in.
inline constexpr int kExifDirectory = 1;
inline constexpr int kGpsDirectory = 2;

// The two tag tables as definitions. ExifTagTable has 250 tag rows and the
// default row "Unknown" (tag 0) last; GpsTagTable one row for each GPS tag
// 0x0000 to 0x001E. Rows without a stored caption get theirs from
// SplitCaption when a table is first used.
const std::vector<TTagEntry>& ExifTagTable();
const std::vector<TTagEntry>& GpsTagTable();

// Makes both tables with their captions now, so that later readers find them ready.
void FillTagTableCaptions();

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
