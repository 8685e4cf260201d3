#pragma once

#include <map>
#include <string>

namespace kavel::test {

// A folder as photographers bring them: a large photo, small ones, three
// progressive ones (subsampled, not subsampled, grey), grey, CMYK, a long
// strip, one with a comment, one with a colour profile, one named inactive, a cut-off file that still
// decodes, a file that is no JPEG at all, and a thumbnail left from an
// earlier run. Whatever the directory held before is removed first.
void writeMixedPhotoFolder(const std::string& directory);

// The file of that folder which no scan can load.
inline const char* const kUnloadablePhoto = "f-text.jpg";

// Every regular file below directory (recursively) by its path relative to
// it, with its bytes.
std::map<std::string, std::string> filesBelow(const std::string& directory);

}  // namespace kavel::test
