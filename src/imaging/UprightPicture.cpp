#include "imaging/UprightPicture.h"

#include <algorithm>

namespace kavel {

namespace {

// The shown pixel (x, y) is the stored pixel (u, v) with (u, v) = (y, x)
// when swapped, otherwise (x, y); then u counts from the right and v from
// the bottom where flipped.
struct Mapping {
    bool swap;
    bool flipU;
    bool flipV;
};

// Indexed by orientation value; 0 stands for every value that is none.
constexpr Mapping kMappings[] = {
    {false, false, false},  //
    {false, false, false},  // 1
    {false, true, false},   // 2 mirrored left-right
    {false, true, true},    // 3 turned by a half
    {false, false, true},   // 4 mirrored top-bottom
    {true, false, false},   // 5 transposed
    {true, false, true},    // 6 to be turned clockwise
    {true, true, true},     // 7 transversed
    {true, true, false},    // 8 to be turned counter-clockwise
};

const Mapping& mappingOf(int orientation) { return kMappings[TurnsUpright(orientation) ? orientation : 0]; }

}  // namespace

bool TurnsUpright(int orientation) { return orientation >= 2 && orientation <= 8; }

PixelSize UprightSize(PixelSize stored, int orientation) {
    if (mappingOf(orientation).swap) return {stored.height, stored.width};
    return stored;
}

Picture UprightPicture(const Picture& stored, int orientation) {
    const Mapping& mapping = mappingOf(orientation);
    const PixelSize size = UprightSize({stored.width(), stored.height()}, orientation);
    Picture shown(size.width, size.height);
    for (int y = 0; y < size.height; ++y) {
        std::uint8_t* target = shown.row(y);
        for (int x = 0; x < size.width; ++x) {
            int u = mapping.swap ? y : x;
            int v = mapping.swap ? x : y;
            if (mapping.flipU) u = stored.width() - 1 - u;
            if (mapping.flipV) v = stored.height() - 1 - v;
            std::copy_n(stored.row(v) + 3 * static_cast<std::size_t>(u), 3, target + 3 * static_cast<std::size_t>(x));
        }
    }
    return shown;
}

int OrientationAfterQuarterTurn(int orientation) {
    switch (orientation) {
        case 2: return 4;
        case 4: return 2;
        case 5: return 7;
        case 7: return 5;
        default: return orientation;
    }
}

}  // namespace kavel
