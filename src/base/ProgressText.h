#pragma once

#include <string>

namespace kavel {

// position × 100 / count rounded to the nearest integer, halves to the even
// neighbour, followed by " %": the progress text of the scan and the save run.
std::string ProgressText(int position, int count);

}  // namespace kavel
