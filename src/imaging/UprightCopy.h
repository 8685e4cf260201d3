#pragma once

#include <string>

#include "imaging/JPEGImage.h"

namespace kavel {

// A copy of the photo at path, held as image, that shows its picture upright
// as the orientation value asks: its blocks turned without loss, or, where
// that would cut partial edge blocks, its decoded pixels turned and encoded
// again at quality 95, which the log says (level 3).
TJPEGImage UprightCopy(TJPEGImage& image, int orientation, const std::string& path);

}  // namespace kavel
