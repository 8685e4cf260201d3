#include "imaging/FilterTable.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

// Every formula is evaluated left to right in extended precision and rounded to
// single precision at the marked points, so the weights, and with them the
// resampled pixels, are the same on every build. Lanczos3 takes a shortcut
// through double precision that provably ends in the same floats.

namespace kavel {

namespace {

using Extended = long double;

float single(Extended value) { return static_cast<float>(value); }

float boxFilter(float x) {
    // Signed test: of two pixels exactly half a pixel away only the left one counts.
    return x > -0.5f && x <= 0.5f ? 1.0f : 0.0f;
}

float triangleFilter(float x) {
    x = std::fabs(x);
    if (x < 1.0f) return single(1.0L - x);
    return 0.0f;
}

float hermiteFilter(float x) {
    x = std::fabs(x);
    if (x < 1.0f) {
        const Extended square = Extended{x} * x;
        return single((2.0L * x - 3.0L) * square + 1.0L);
    }
    return 0.0f;
}

float bellFilter(float x) {
    x = std::fabs(x);
    if (x < 0.5f) return single(0.75L - Extended{x} * x);
    if (x < 1.5f) {
        const float t = single(Extended{x} - 1.5L);
        return single(0.5L * (Extended{t} * t));
    }
    return 0.0f;
}

float bSplineFilter(float x) {
    x = std::fabs(x);
    if (x < 1.0f) {
        const float s = single(Extended{x} * x);
        return single(0.5L * s * x - s + 2.0L / 3.0L);
    }
    if (x < 2.0f) {
        const float t = single(2.0L - x);
        return single(Extended{t} * t * t / 6.0L);
    }
    return 0.0f;
}

float sincExtended(float y) {
    if (y == 0.0f) return 1.0f;
    const float u = single(std::numbers::pi_v<Extended> * y);
    return single(std::sin(Extended{u}) / u);
}

float lanczos3Extended(float x) {
    x = std::fabs(x);
    if (x < 3.0f) {
        const float kernel = sincExtended(x);
        const float window = sincExtended(single(Extended{x} / 3.0L));
        return single(Extended{kernel} * window);
    }
    return 0.0f;
}

// Whether every number within `error` of `value` rounds to the same float as
// `value` itself. The midpoints between neighbouring floats are doubles, and
// rounding is monotonic, so the comparisons are exact even where the
// subtraction and addition round.
// The float next to a finite `value` upwards or downwards, as std::nextafter
// gives it, from the bits: one step in the last place away from or towards 0.
float neighbour(float value, bool up) {
    if (value == 0.0f) return up ? std::numeric_limits<float>::denorm_min() : -std::numeric_limits<float>::denorm_min();
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return std::bit_cast<float>((value > 0.0f) == up ? bits + 1 : bits - 1);
}

bool roundsAsItsNeighbours(double value, double error) {
    const float nearest = static_cast<float>(value);
    const double below = (double{nearest} + neighbour(nearest, false)) / 2.0;
    const double above = (double{nearest} + neighbour(nearest, true)) / 2.0;
    return value - error > below && value + error < above;
}

// sincExtended in double precision, which spares the extended sine, the
// dearest step of a weight table. Each of its two roundings to float is
// taken only when no number within the error bound of the double result
// rounds otherwise, so both give the same float; near a rounding boundary
// the extended evaluation decides.
//
// u: π y in double is within 2^-52.3 |π y| of the real product (π as a double
// is off by at most 2^-52, the product rounds by at most 2^-53 relatively),
// the extended product within 2^-63.3; together less than 2^-52 of the
// result, which is checked with a margin of two.
//
// sin(u) / u: the C library's double and extended sines are within one unit
// in the last place of the real sine (2^-52 and 2^-63 relatively), the two
// divisions round by 2^-53 and 2^-64, together less than 2^-51.4 of the
// result. The check allows 2^-44, room for sines a hundred times worse than
// documented, and still sends only about one quotient in 2^19 to the
// extended sine.
float sinc(float y) {
    if (y == 0.0f) return 1.0f;
    const double product = std::numbers::pi * y;
    if (roundsAsItsNeighbours(product, std::fabs(product) * 0x1p-51)) {
        const float u = static_cast<float>(product);
        const double quotient = std::sin(double{u}) / u;
        if (roundsAsItsNeighbours(quotient, std::fabs(quotient) * 0x1p-44)) return static_cast<float>(quotient);
    }
    return sincExtended(y);
}

// lanczos3Extended with sinc. The other two roundings need no check: x ÷ 3
// and the product of the two floats round the same from double as from
// extended precision, since a double holds the product exactly and a
// quotient of floats rounded to 53 bits and then to 24 rounds correctly.
float lanczos3Filter(float x) {
    x = std::fabs(x);
    if (x < 3.0f) {
        const float kernel = sinc(x);
        const float window = sinc(static_cast<float>(x / 3.0));
        return static_cast<float>(double{kernel} * window);
    }
    return 0.0f;
}

// Mitchell-Netravali cubic with B = C = 1/3.
float mitchellFilter(float x) {
    x = std::fabs(x);
    if (x >= 2.0f) return 0.0f;
    const float s = single(Extended{x} * x);
    if (x < 1.0f) {
        const float bracket = single(7.0L * x * s - 12.0L * s + 16.0L / 3.0L);
        return single(bracket / 6.0L);
    }
    const float bracket = single(-7.0L / 3.0L * x * s + 12.0L * s - 20.0L * x + 32.0L / 3.0L);
    return single(bracket / 6.0L);
}

}  // namespace

const std::array<ResampleFilter, 7> FilterTable{{
    {"Box", boxFilter, 0.5f, boxFilter},
    {"Triangle", triangleFilter, 1.0f, triangleFilter},
    {"Hermite", hermiteFilter, 1.0f, hermiteFilter},
    {"Bell", bellFilter, 1.5f, bellFilter},
    {"B-Spline", bSplineFilter, 2.0f, bSplineFilter},
    {"Lanczos3", lanczos3Filter, 3.0f, lanczos3Extended},
    {"Mitchell", mitchellFilter, 2.0f, mitchellFilter},
}};

int FindFilter(std::string_view name) {
    for (std::size_t i = 0; i < FilterTable.size(); ++i)
        if (FilterTable[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace kavel
