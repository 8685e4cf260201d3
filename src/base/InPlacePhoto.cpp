#include "base/InPlacePhoto.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "i18n/FormatText.h"
#include "i18n/Translate.h"

namespace kavel {

namespace {

[[noreturn]] void throwErrno(const std::string& what, const std::string& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path);
}

[[noreturn]] void refuse(const std::string& message, const std::string& file) {
    throw std::runtime_error(FormatText(message, {file}));
}

bool writeProtected(const struct stat& status, const std::string& file) {
    // Root may write anything, yet a photo without any write bit was marked
    // read-only by its user on purpose.
    return (status.st_mode & 0222) == 0 || faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0;
}

void keepOwnerAndMode(int fd, const struct stat& original, const std::string& file) {
    struct stat written {};
    if (fstat(fd, &written) != 0) throwErrno("cannot write", file);
    const bool otherOwner = written.st_uid != original.st_uid || written.st_gid != original.st_gid;
    if (otherOwner && fchown(fd, original.st_uid, original.st_gid) != 0)
        refuse(Translate("%s would lose its owner or group; it was not changed"), file);
    // After the change of owner, which clears the set-ID bits.
    if (fchmod(fd, original.st_mode & 07777) != 0) throwErrno("cannot set the permissions of", file);
}

}  // namespace

InPlacePhoto InPlacePhoto::Read(const std::string& path) {
    InPlacePhoto photo;
    struct stat name {};
    struct stat file {};
    if (lstat(path.c_str(), &name) != 0 || stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return photo;
    photo.found_ = true;
    photo.throughLink_ = S_ISLNK(name.st_mode);
    photo.device_ = static_cast<std::uint64_t>(file.st_dev);
    photo.inode_ = static_cast<std::uint64_t>(file.st_ino);
    return photo;
}

std::string InPlacePhoto::FileReplaced(const std::string& path) const {
    if (!throughLink_) return path;
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return path;
    std::string file(resolved);
    std::free(resolved);
    return file;
}

struct stat InPlacePhoto::Check(const std::string& file) const {
    struct stat status {};
    // Never through a link: one standing here now was not read.
    if (lstat(file.c_str(), &status) != 0) throwErrno("cannot replace", file);
    if (!found_ || !S_ISREG(status.st_mode) || static_cast<std::uint64_t>(status.st_dev) != device_ ||
        static_cast<std::uint64_t>(status.st_ino) != inode_)
        refuse(Translate("%s is no longer the file that was read; it was not changed"), file);
    if (writeProtected(status, file)) refuse(Translate("%s is write-protected; it was not changed"), file);
    if (status.st_nlink > 1) refuse(Translate("%s has other hard links; it was not changed"), file);
    return status;
}

void InPlacePhoto::Replace(int fd, const std::string& replacement, const std::string& file) {
    // Right before the rename, which itself never follows a link, so that
    // nothing swapped in since the file was read is replaced unseen.
    keepOwnerAndMode(fd, Check(file), file);
    struct stat written {};
    if (fstat(fd, &written) != 0) throwErrno("cannot write", file);
    if (rename(replacement.c_str(), file.c_str()) != 0) throwErrno("cannot replace", file);
    device_ = static_cast<std::uint64_t>(written.st_dev);
    inode_ = static_cast<std::uint64_t>(written.st_ino);
}

}  // namespace kavel
