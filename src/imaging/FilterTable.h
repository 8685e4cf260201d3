#pragma once

#include <array>
#include <string_view>

namespace kavel {

using FilterFunction = float (*)(float x);

struct ResampleFilter {
    std::string_view name;
    FilterFunction function;
    float support;  // half-width of the filter in source pixels at scale 1
    // The formula evaluated in extended precision from start to end; `function`
    // gives the same float for every argument, where it can more cheaply.
    FilterFunction extended;
};

// The seven resampling filters in the order the filter choice lists show them.
extern const std::array<ResampleFilter, 7> FilterTable;

// Index of the filter whose name equals `name` exactly (case matters), or -1.
int FindFilter(std::string_view name);

}  // namespace kavel
