/*
 * Equal text is answered without touching the file system; otherwise a failed lookup gives false,
 * not an exception.
 */
#include "base/SameDirectory.h"

#include <filesystem>
#include <system_error>

namespace kavel {

bool SameDirectory(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

}  // namespace kavel
