#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kavel::test {

// A chroma sampling of the photos cameras write, by its usual name.
struct Sampling {
    const char* name;
    std::vector<std::pair<int, int>> factors;  // per component, horizontal and vertical
};

// 4:2:0, 4:2:2, 4:4:4 and grey.
const std::vector<Sampling>& CommonSamplings();

// A photo-like picture of that size encoded with that sampling.
std::string SampledPhoto(const Sampling& sampling, int width, int height);

}  // namespace kavel::test
