#pragma once

#include <string>

namespace kavel {

// One JPEG segment as kept by the container: Bytes holds the segment after its
// two marker bytes, that is the big-endian length field followed by the
// payload; Length is the value of that field.
struct tSection {
    std::string Bytes;
    int Marker = 0;
    int Length = 0;
};

}  // namespace kavel
