#pragma once

#include <string>

namespace kavel {

class TImageInfo;

// The sub-value formatters of the Canon maker note. Each takes the display
// text of a list of numbers, adds an entry for every sub-value with a text to
// the tag list of `info` and returns their lines ("\r\n" name " = " text).

// Camera settings: macro mode, quality, flash and drive mode, focus, image
// size, shooting mode, contrast and the like.
std::string CanonExposureInfo1(const std::string& text, TImageInfo& info);

// Shot information: white balance, sequence number, zoom step, AF point,
// flash bias and subject distance.
std::string CanonExposureInfo2(const std::string& text, TImageInfo& info);

// Custom functions: each value names a function (high byte) and its setting
// (low byte).
std::string CanonCustomFunctions(const std::string& text, TImageInfo& info);

}  // namespace kavel
