#pragma once

#include <string>

namespace kavel {

// The program version as three numbers joined by "." (major.minor.release),
// or "err" when the build carries none.
std::string VersionText();

// The build number compiled in beside the version.
int BuildNumber();

// "Kavel v" + the version text + " (build " + the build number + ")".
std::string LongTitle();

}  // namespace kavel
