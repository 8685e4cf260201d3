#include "imaging/SizeRules.h"

#include <algorithm>
#include <cmath>

namespace kavel {

namespace {

struct Fit {
    long long width;
    long long height;
};

// A very thin picture's short side can round to nothing; a picture without
// pixels cannot be written, so that side keeps one pixel, which the
// resampler draws as the average of the whole source side.
long long fittedSide(long double quotient) { return std::max(RoundHalfToEven(quotient), 1LL); }

// Both sides divided by the same ratio, each quotient taken in extended
// precision before it is rounded to whole pixels.
Fit divideBoth(PixelSize source, long double ratio) {
    return Fit{fittedSide(source.width / ratio), fittedSide(source.height / ratio)};
}

// The extended quotient of two 32-bit integers never lies close enough to a
// single-precision tie for its second rounding to differ from a direct one.
float singleRatio(int side, int limit) { return static_cast<float>(static_cast<long double>(side) / limit); }

long double extendedRatio(int side, int limit) { return static_cast<long double>(side) / limit; }

}  // namespace

long long RoundHalfToEven(long double value) {
    // The default floating-point environment rounds to nearest, ties to even.
    return static_cast<long long>(std::nearbyint(value));
}

PixelSize FitThumbSize(PixelSize source, int maxWidth, int maxHeight) {
    Fit fit{source.width, source.height};
    if (maxWidth > 0 && maxWidth < source.width) fit = divideBoth(source, singleRatio(source.width, maxWidth));
    if (maxHeight > 0 && maxHeight < fit.height) fit = divideBoth(source, singleRatio(source.height, maxHeight));
    return PixelSize{static_cast<int>(fit.width), static_cast<int>(fit.height)};
}

PixelSize UpdateDimensions(PixelSize source, int maxOrigWidth, int maxOrigHeight) {
    // A side of 0 would make the width ratio 0 and its quotients undefined.
    if (source.width <= 0 || source.height <= 0) return source;
    if (maxOrigWidth <= 0 && maxOrigHeight <= 0) return source;
    // 64-bit sides: an enlarging width step can exceed the 32-bit range before
    // it is dropped below.
    Fit fit{source.width, source.height};
    if (maxOrigWidth > 0) fit = divideBoth(source, extendedRatio(source.width, maxOrigWidth));
    if (maxOrigHeight > 0 && maxOrigHeight < fit.height)
        fit = divideBoth(source, extendedRatio(source.height, maxOrigHeight));
    if (fit.width < source.width || fit.height < source.height)
        return PixelSize{static_cast<int>(fit.width), static_cast<int>(fit.height)};
    return source;
}

Rect CanvasPlacement(PixelSize canvas, PixelSize picture) {
    const int left = (canvas.width - picture.width) / 2;
    const int top = (canvas.height - picture.height) / 2;
    return Rect{left, top, left + picture.width, top + picture.height};
}

PixelSize CanvasSize(PixelSize limits, PixelSize picture) {
    return PixelSize{limits.width > 0 ? limits.width : picture.width,
                     limits.height > 0 ? limits.height : picture.height};
}

Picture PlaceOnCanvas(const Picture& picture, PixelSize limits, Colour fill) {
    const PixelSize canvas = CanvasSize(limits, PixelSize{picture.width(), picture.height()});
    Picture result(canvas.width, canvas.height);
    result.fill(fill);
    const Rect place = CanvasPlacement(canvas, PixelSize{picture.width(), picture.height()});
    result.copyFrom(picture, place.left, place.top);
    return result;
}

int ColourBrightness(Colour colour) {
    const int red = colour & 0xFF;
    const int green = (colour >> 8) & 0xFF;
    const int blue = (colour >> 16) & 0xFF;
    const int thousandths = 299 * red + 587 * green + 114 * blue;
    const int whole = thousandths / 1000;
    const int rest = thousandths % 1000;
    const bool up = rest > 500 || (rest == 500 && whole % 2 == 1);
    return whole + (up ? 1 : 0);
}

}  // namespace kavel
