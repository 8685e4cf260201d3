#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace kavel {

// A file opened for reading that is known to be a regular file. The open
// never waits: a FIFO or a device that stands under a photo's name is
// refused at once instead of blocking or being read without end. Reads stop
// at the size the file had when it was opened. Errors are std::system_error
// naming the path and the reason ("not a regular file" for anything else).
class RegularFile {
public:
    explicit RegularFile(const std::string& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    const struct stat& status() const { return status_; }

    // Up to `size` further bytes into `buffer`; 0 at the end.
    std::size_t read(void* buffer, std::size_t size);
    // The bytes not read yet.
    std::vector<std::uint8_t> readAll();

    // The whole file in one call.
    static std::vector<std::uint8_t> readWhole(const std::string& path);

private:
    std::string path_;
    int fd_ = -1;
    struct stat status_ {};
    std::uint64_t remaining_ = 0;
};

}  // namespace kavel
