// Preloaded into the program by tests: every fsync, fdatasync and syncfs is
// noted in the file KAVEL_SYNC_LOG names, one line each: the call and the
// path of the file or directory it was given, then the real call is made.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void note(const char* call, int fd) {
    const char* log = std::getenv("KAVEL_SYNC_LOG");
    if (!log) return;
    char path[4096];
    const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    const std::string line = std::string(call) + " " + std::string(path, length > 0 ? length : 0) + "\n";
    const int out = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (out < 0) return;
    if (write(out, line.data(), line.size()) < 0) std::perror("KAVEL_SYNC_LOG");
    close(out);
}

template <class Call>
Call real(const char* name) {
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
    note("fsync", fd);
    return real<int (*)(int)>("fsync")(fd);
}

extern "C" int fdatasync(int fd) {
    note("fdatasync", fd);
    return real<int (*)(int)>("fdatasync")(fd);
}

extern "C" int syncfs(int fd) {
    note("syncfs", fd);
    return real<int (*)(int)>("syncfs")(fd);
}
