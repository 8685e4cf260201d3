#pragma once

#include <string>
#include <vector>

namespace kavel::test {

// Opens the process's log on a fresh file with the given threshold and
// without timestamps, so tests can compare whole lines.
void OpenTestLog(const std::string& path, int threshold);

// The lines of a text with CR LF line ends, without them.
std::vector<std::string> CrLfLines(const std::string& text);

}  // namespace kavel::test
