#include "base/LogFileStream.h"

#include <cerrno>
#include <ctime>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace kavel {

namespace {

[[noreturn]] void throwErrno(const std::string& what, const std::string& fileName) {
    throw std::system_error(errno, std::generic_category(), what + " " + fileName);
}

std::string localTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S ", &local);
    return {text, length};
}

}  // namespace

// O_APPEND keeps every line at the end even when someone else writes to the
// file too; O_DSYNC makes each write reach the disk before it returns.
TLogFileStream::TLogFileStream(const std::string& fileName, bool truncate) : fileName_(fileName) {
    const int flags = O_RDWR | O_CREAT | O_APPEND | O_DSYNC | O_CLOEXEC | (truncate ? O_TRUNC : 0);
    fd_ = ::open(fileName.c_str(), flags, 0666);
    if (fd_ < 0) throwErrno("cannot open the log file", fileName);
}

TLogFileStream::~TLogFileStream() { ::close(fd_); }

void TLogFileStream::WriteLine(const std::string& text) { WriteLine(text, 1); }

void TLogFileStream::WriteLine(const std::string& text, int level) {
    if (level > Level) return;
    const std::string line = (Timestamps ? localTimestamp() : std::string()) + text + "\r\n";
    // The whole line goes out in one write, so a reader never sees half of it
    // followed by someone else's bytes.
    ssize_t written;
    do {
        written = ::write(fd_, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) throwErrno("cannot write to the log file", fileName_);
    if (static_cast<std::size_t>(written) != line.size())
        throw std::system_error(std::make_error_code(std::errc::io_error),
                                "incomplete write to the log file " + fileName_);
}

}  // namespace kavel
