#pragma once

#include <string>

namespace kavel {

class TimgData;

// What a container read from a file's metadata, as plain text lines for a
// person to inspect: the read's status, the tag list (the standard entries
// and the maker-note entries), the trace of every decoded entry and the
// trace of the maker note.
std::string ExifListing(const TimgData& data);

}  // namespace kavel
