#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "support/JpegFixture.h"

namespace kavel::test {

// A photograph-like JPEG file made by libjpeg, with extra segments after the
// encoder's own header.
void writePhoto(const std::string& path, int width = 40, int height = 30, const std::vector<Segment>& segments = {});

// Seconds since the epoch of a local calendar time.
std::time_t localSeconds(int year, int month, int day, int hour, int minute, int second);
// The date-time value of a local calendar time.
double localDateTime(int year, int month, int day, int hour, int minute, int second);

void setFileTimes(const std::string& path, std::time_t modified, std::time_t accessed);

}  // namespace kavel::test
