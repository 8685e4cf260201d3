#include "imaging/FilterTable.h"

#include <cmath>
#include <numbers>

// Every formula is evaluated left to right in extended precision and rounded to
// single precision at the marked points, so the weights, and with them the
// resampled pixels, are the same on every build.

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

float sinc(float y) {
    if (y == 0.0f) return 1.0f;
    const float u = single(std::numbers::pi_v<Extended> * y);
    return single(std::sin(Extended{u}) / u);
}

float lanczos3Filter(float x) {
    x = std::fabs(x);
    if (x < 3.0f) {
        const float kernel = sinc(x);
        const float window = sinc(single(Extended{x} / 3.0L));
        return single(Extended{kernel} * window);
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
    {"Box", boxFilter, 0.5f},
    {"Triangle", triangleFilter, 1.0f},
    {"Hermite", hermiteFilter, 1.0f},
    {"Bell", bellFilter, 1.5f},
    {"B-Spline", bSplineFilter, 2.0f},
    {"Lanczos3", lanczos3Filter, 3.0f},
    {"Mitchell", mitchellFilter, 2.0f},
}};

int FindFilter(std::string_view name) {
    for (std::size_t i = 0; i < FilterTable.size(); ++i)
        if (FilterTable[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace kavel
