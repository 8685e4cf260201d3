#pragma once

#include <cstdint>

namespace kavel {

// Red in the lowest byte, green in the next, blue in the third: the form colour
// values take in the preferences.
using Colour = std::uint32_t;

}  // namespace kavel
