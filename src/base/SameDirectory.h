#pragma once

#include <string>

namespace kavel {

// True when both paths name the same directory: the same text, or the same
// device and inode once links are followed, so "photos/.", "../photos",
// an absolute spelling and a link to the folder all count as the folder
// itself. A path that does not exist is no other directory.
bool SameDirectory(const std::string& a, const std::string& b);

}  // namespace kavel
