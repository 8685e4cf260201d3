#include "base/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavel {

namespace {

[[noreturn]] void throwErrno(const std::string& what, const std::string& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path);
}

std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

AtomicFile::AtomicFile(std::string targetPath) : target_(std::move(targetPath)) {
    std::string pattern = directoryOf(target_) + "/." + baseNameOf(target_) + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    fd_ = mkostemp(buffer.data(), O_CLOEXEC);
    if (fd_ < 0) throwErrno("cannot create a temporary file for", target_);
    temporary_.assign(buffer.data());

    struct stat existing {};
    mode_t mode = 0666;
    if (stat(target_.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode &= ~mask;
    }
    if (fchmod(fd_, mode) != 0) {
        const int error = errno;
        discard();
        errno = error;
        throwErrno("cannot set the permissions of", target_);
    }
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::write(std::string_view bytes) { write(bytes.data(), bytes.size()); }

void AtomicFile::write(const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd_, p, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            throwErrno("cannot write", target_);
        }
        p += written;
        size -= static_cast<std::size_t>(written);
    }
}

void AtomicFile::commit() {
    if (fsync(fd_) != 0) throwErrno("cannot write", target_);
    if (close(fd_) != 0) {
        fd_ = -1;
        throwErrno("cannot write", target_);
    }
    fd_ = -1;
    if (rename(temporary_.c_str(), target_.c_str()) != 0) throwErrno("cannot replace", target_);
    temporary_.clear();
}

void AtomicFile::writeFile(const std::string& targetPath, std::string_view bytes) {
    AtomicFile file(targetPath);
    file.write(bytes);
    file.commit();
}

void AtomicFile::discard() noexcept {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace kavel
