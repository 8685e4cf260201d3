#pragma once

#include <string>

namespace kavel::test {

// Whether jpegtran (Debian package libjpeg-turbo-progs) can be run.
bool JpegtranAvailable();

// The file jpegtran makes of `jpeg` with "-copy all -trim" and the transform
// that turns a picture stored with that orientation value (1-8) upright;
// empty when jpegtran fails. Scratch files go into `directory`.
std::string JpegtranUpright(const std::string& directory, const std::string& jpeg, int orientation);

}  // namespace kavel::test
