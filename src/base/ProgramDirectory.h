#pragma once

#include <string>

namespace kavel {

// The directory of the running program file with a trailing "/". Help pages,
// the example slide template and the catalogs are found there. It is set once
// at program entry, before the preferences store is created.
const std::string& ProgramDirectory();
void SetProgramDirectory(std::string directory);

// The directory of /proc/self/exe with a trailing "/", or "./" when it
// cannot be read.
std::string RunningProgramDirectory();

}  // namespace kavel
