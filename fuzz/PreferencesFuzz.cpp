// Reads arbitrary bytes as the preferences file, walks through every profile it
// names and writes the store back, as a start with a hand-edited file would.
// A file the program has written once must read back to the same file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "FuzzScratch.h"
#include "base/TextFile.h"
#include "prefs/Preferences.h"

namespace {

void ignoreFailure(const std::string&) {}

void visitProfiles(const std::string& path) {
    kavel::TPreferences preferences(path, ignoreFailure);
    const std::vector<std::string> names = preferences.ProfileNames;
    for (const std::string& name : names) preferences.SelectProfile(name);
}

std::string contentsOf(const std::string& path) {
    const std::optional<std::string> bytes = kavel::ReadWholeFile(path);
    if (!bytes) std::abort();
    return *bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = kavel::fuzz::WriteScratchFile("Kavel.ini", {reinterpret_cast<const char*>(data), size});
    visitProfiles(path);
    const std::string written = contentsOf(path);
    visitProfiles(path);
    if (contentsOf(path) != written) std::abort();
    return 0;
}
