/*
 * The directory lives in a function-local static, built on first use, so a reader that comes
 * before the setter gets "./".
 */
#include "base/ProgramDirectory.h"

#include <filesystem>
#include <system_error>

namespace kavel {

namespace {
std::string& storedProgramDirectory() {
    static std::string directory = "./";
    return directory;
}
}  // namespace

const std::string& ProgramDirectory() { return storedProgramDirectory(); }

void SetProgramDirectory(std::string directory) {
    // back() needs a non-empty string, so emptiness is tested first; "/opt/app" becomes
    // "/opt/app/", while "/opt/app/" stays as it is.
    if (directory.empty() || directory.back() != '/') directory += '/';
    storedProgramDirectory() = std::move(directory);
}

std::string RunningProgramDirectory() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "./";
    return program.parent_path().string() + "/";
}

}  // namespace kavel
