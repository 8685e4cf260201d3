#include "base/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/InPlacePhoto.h"
#include "base/TemporaryFiles.h"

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

// The umask is read only by setting it, so two threads reading it at once
// could leave it at 0 for the whole process.
mode_t currentUmask() {
    static std::mutex reading;
    const std::lock_guard lock(reading);
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

AtomicFile::AtomicFile(const std::string& targetPath, const WriteTarget& target)
    : target_(fileReplaced(targetPath, target)),
      photo_(target.photo()),
      // A photo may be the only copy there is, and the user's own files are
      // not made again either: their new versions reach the disk before they
      // take the old ones' names. Generated outputs are made from the photos
      // and can be made again, so they are renamed without waiting for the
      // disk and the run that writes them syncs once at its end
      // (SyncFileSystem). A crash before then leaves temporary files, which
      // the next run removes, or the complete older outputs, never a torn
      // file under an output's name.
      durable_(photo_ || target.links() == LinkAtTarget::Follow) {
    // A photo that is not to be rewritten is refused before any work.
    if (photo_) photo_->Check(target_);
    // The temporary name does not grow with the target's, so a target whose
    // name is as long as the file system allows can still be written.
    std::string pattern = TemporaryFilePattern(directoryOf(target_));
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) throwErrno("cannot create a temporary file for", target_);
    temporary_ = std::move(pattern);

    // A link that is replaced lends the new file nothing.
    struct stat existing {};
    mode_t mode = 0666;
    if (lstat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        mode = existing.st_mode & 07777;
    } else {
        mode &= ~currentUmask();
    }
    if (fchmod(fd_, mode) != 0) {
        const int error = errno;
        discard();
        errno = error;
        throwErrno("cannot set the permissions of", target_);
    }
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)),
      photo_(other.photo_),
      durable_(other.durable_),
      temporary_(std::exchange(other.temporary_, {})),
      fd_(std::exchange(other.fd_, -1)) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
    if (this == &other) return *this;
    discard();
    target_ = std::move(other.target_);
    photo_ = other.photo_;
    durable_ = other.durable_;
    temporary_ = std::exchange(other.temporary_, {});
    fd_ = std::exchange(other.fd_, -1);
    return *this;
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

void AtomicFile::finish() {
    // Some file systems report a failed write only when the file closes.
    if (!durable_ && fd_ >= 0 && close(std::exchange(fd_, -1)) != 0) throwErrno("cannot write", target_);
}

void AtomicFile::commit() {
    if (durable_ && fsync(fd_) != 0) throwErrno("cannot write", target_);
    if (photo_) {
        photo_->Replace(fd_, temporary_, target_);
    } else {
        if (fd_ >= 0 && close(std::exchange(fd_, -1)) != 0) throwErrno("cannot write", target_);
        if (rename(temporary_.c_str(), target_.c_str()) != 0) throwErrno("cannot replace", target_);
    }
    temporary_.clear();
    if (fd_ >= 0) close(std::exchange(fd_, -1));
}

void AtomicFile::writeFile(const std::string& targetPath, std::string_view bytes, const WriteTarget& target) {
    AtomicFile file(targetPath, target);
    file.write(bytes);
    file.commit();
}

std::string AtomicFile::fileReplaced(const std::string& targetPath, const WriteTarget& target) {
    if (target.photo()) return target.photo()->FileReplaced(targetPath);
    if (target.links() == LinkAtTarget::Replace) return targetPath;
    // A target that is not there yet, or a link that leads nowhere, is
    // written under the name given.
    char* resolved = realpath(targetPath.c_str(), nullptr);
    if (!resolved) return targetPath;
    std::string path(resolved);
    std::free(resolved);
    return path;
}

void AtomicFile::discard() noexcept {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}

void AtomicFile::SyncFileSystem(const std::string& directory) {
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throwErrno("cannot open", directory);
    const int result = syncfs(fd);
    const int error = errno;
    close(fd);
    errno = error;
    if (result != 0) throwErrno("cannot write the files in", directory);
}

}  // namespace kavel
