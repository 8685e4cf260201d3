#pragma once

#include <cstdint>
#include <string>

namespace kavel {

// What tells one state of a file from another: device, inode, size and the
// modification and change times to the nanosecond. Work done on a file
// ahead of its turn is used only when the file still has the identity it
// had while that work read it.
struct FileIdentity {
    bool Found = false;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t Modified = 0;  // nanoseconds
    std::int64_t Changed = 0;   // nanoseconds

    static FileIdentity Of(const std::string& path);
    bool operator==(const FileIdentity&) const = default;
};

}  // namespace kavel
