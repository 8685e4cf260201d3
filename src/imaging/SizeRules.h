#pragma once

#include "imaging/Picture.h"

namespace kavel {

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize& other) const = default;
};

// Nearest integer with ties going to the even neighbour (2.5 gives 2, 3.5 gives 4).
long long RoundHalfToEven(long double value);

// Thumbnail size for a decoded picture of `source` pixels (after a lossless
// turn that is the turned size). A limit of 0 or less is off. A side that
// shrinks is never less than one pixel.
// The ratio is held in single precision, so the result can differ by a pixel
// from UpdateDimensions for the same limits.
PixelSize FitThumbSize(PixelSize source, int maxWidth, int maxHeight);

// Size of the scaled original, with the ratio in extended precision. The width
// limit may enlarge on its own, but a result that is not smaller on either side
// than the source gives the source size. A side is never less than one pixel.
PixelSize UpdateDimensions(PixelSize source, int maxOrigWidth, int maxOrigHeight);

// Where a picture goes on a fixed canvas: centred, with an odd pixel of
// difference on the right or bottom. Larger pictures get negative offsets and
// are cropped by the same rule.
Rect CanvasPlacement(PixelSize canvas, PixelSize picture);

// The fixed canvas for a picture: the limits, where a limit of 0 or less is
// off and that side is the picture's.
PixelSize CanvasSize(PixelSize limits, PixelSize picture);

// A new canvas of CanvasSize filled with `fill` and `picture` copied unscaled
// onto it at CanvasPlacement.
Picture PlaceOnCanvas(const Picture& picture, PixelSize limits, Colour fill);

// round(0.299 red + 0.587 green + 0.114 blue), computed exactly, 0..255.
int ColourBrightness(Colour colour);

}  // namespace kavel
