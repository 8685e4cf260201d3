#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kavel {

class TPreferences;
class TThumb;

// Digests of everything a save run makes an entry's files from, for an
// incremental run to tell whether a file it wrote before would come out the
// same now. Nothing where that cannot be told: a preview made from a held
// image, a photo changed since its preview was made, a photo held in memory,
// a file an external programme makes.

// The thumbnail and, where one is written, the double-size thumbnail: the
// photo's device, inode, size and modification time, the preview's limits
// and method, the sizes, canvas, Exif choice, comment, programme version and
// the names written.
std::optional<std::string> ThumbnailDigest(const TThumb& entry, const TPreferences& preferences);

// The new version of the original: the photo's device, inode, size and
// modification time, its size and limits, the method, filter, quality and
// canvas, the Exif choice, comment and the name written.
std::optional<std::string> OriginalDigest(const TThumb& entry, const TPreferences& preferences);

// A page is made from text alone: its digest is that of the text.
std::string PageDigest(const std::vector<std::string>& lines);

}  // namespace kavel
