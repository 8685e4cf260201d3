#pragma once

#include "imaging/FilterTable.h"
#include "imaging/Picture.h"
#include "imaging/RowSource.h"

#include <string_view>

namespace kavel {

// How thumbnails and scaled originals are made. The values are those of the
// ThumbsQuality and OriginalQuality settings; a hand-edited preferences file
// can hold others, which SelectScaleMethod passes on as they are.
enum class ScaleMethod : int { Poor = 0, Resample = 1, External = 2 };

struct ScaleChoice {
    ScaleMethod method;
    int filter;  // index into FilterTable, -1 when the name matched none
};

// The method for a quality setting and a filter name: Resample with a name
// FindFilter does not know becomes Poor.
ScaleChoice SelectScaleMethod(int quality, std::string_view algorithm);

// Filtered two-pass stretch of the whole `source` onto `destination`, whose
// size the caller sets: every row is resampled to the destination width, then
// every column to the destination height. The weights are not normalised; each
// sum is clamped to 0..255. A destination side of one pixel from a longer
// source side takes the filtered average of that whole side.
// Throws std::runtime_error("Source bitmap too small") when `source` has no pixels.
void ResampleBitmap(const Picture& source, Picture& destination, FilterFunction filter, float support);
// The same from rows handed out top down, of which only a band is held at a
// time; every row of the source is taken, also those no sum uses.
void ResampleBitmap(RowSource& source, Picture& destination, FilterFunction filter, float support);

}  // namespace kavel
