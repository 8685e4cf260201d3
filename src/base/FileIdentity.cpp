/*
 * Builds the identity from a single stat call, which follows symbolic links, so a link gets the
 * identity of the file it leads to.
 */
#include "base/FileIdentity.h"

#include <sys/stat.h>

namespace kavel {

namespace {

std::int64_t nanoseconds(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

FileIdentity FileIdentity::Of(const std::string& path) {
    struct stat status {};
    // Found stays false and the numbers zero, so two failed lookups compare equal.
    if (stat(path.c_str(), &status) != 0) return {};
    return {true,
            static_cast<std::uint64_t>(status.st_dev),
            static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::int64_t>(status.st_size),
            nanoseconds(status.st_mtim),
            nanoseconds(status.st_ctim)};
}

}  // namespace kavel
