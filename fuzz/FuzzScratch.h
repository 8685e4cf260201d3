#pragma once

#include <string>
#include <string_view>

namespace kavel::fuzz {

// A scratch directory for the files a fuzz target writes, in memory where
// the machine offers /dev/shm, removed when the process ends.
const std::string& ScratchDirectory();

// Writes the bytes to the scratch file of that name and returns its path.
std::string WriteScratchFile(const std::string& name, std::string_view bytes);

}  // namespace kavel::fuzz
