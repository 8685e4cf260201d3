#include "base/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace kavel {

namespace {

[[noreturn]] void throwErrno(const std::string& what, const std::string& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path);
}

// The error of a path that names something other than a regular file, so
// that it reaches callers as the same kind of error as a failed open.
class FileKindCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "file kind"; }
    std::string message(int) const override { return "not a regular file"; }
};

const std::error_category& fileKindCategory() {
    static const FileKindCategory category;
    return category;
}

}  // namespace

RegularFile::RegularFile(const std::string& path) : path_(path) {
    // Without O_NONBLOCK the open of a FIFO waits for a writer that may never
    // come; for a regular file the flag changes nothing.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throwErrno("cannot open", path_);
    if (fstat(fd_, &status_) != 0) {
        const int error = errno;
        ::close(fd_);
        errno = error;
        throwErrno("cannot read", path_);
    }
    if (!S_ISREG(status_.st_mode)) {
        ::close(fd_);
        throw std::system_error(1, fileKindCategory(), "cannot open " + path_);
    }
    remaining_ = static_cast<std::uint64_t>(std::max<off_t>(status_.st_size, 0));
}

RegularFile::~RegularFile() { ::close(fd_); }

std::size_t RegularFile::read(void* buffer, std::size_t size) {
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, remaining_));
    if (wanted == 0) return 0;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, wanted);
        if (got >= 0) {
            remaining_ = got == 0 ? 0 : remaining_ - static_cast<std::uint64_t>(got);
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) throwErrno("cannot read", path_);
    }
}

std::vector<std::uint8_t> RegularFile::readAll() {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(remaining_));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const std::size_t got = read(bytes.data() + filled, bytes.size() - filled);
        if (got == 0) break;  // the file shrank since it was opened
        filled += got;
    }
    bytes.resize(filled);
    return bytes;
}

std::vector<std::uint8_t> RegularFile::readWhole(const std::string& path) { return RegularFile(path).readAll(); }

}  // namespace kavel
