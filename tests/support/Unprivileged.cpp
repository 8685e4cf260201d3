/*
 * Runs test code in a forked child, on request without root rights, and hands its result back as
 * the exit status. That carries only 8 bits and 255 stands for failure, so a body has 0 to 254 to
 * report with.
 */
#include "support/Unprivileged.h"

#include <sys/wait.h>
#include <unistd.h>

namespace kavel::test {

namespace {

constexpr uid_t kNobody = 65534;

}  // namespace

int RunInChild(const std::function<int()>& body) {
    const pid_t child = fork();
    // _exit skips the exit handlers and stream buffers copied from the parent, which would
    // otherwise run or be flushed twice.
    if (child == 0) _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

int RunUnprivileged(const std::function<int()>& body) {
    return RunInChild([&] {
        // The group goes first, as after setuid the process may no longer change it.
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) return 255;
        return body();
    });
}

void OpenToEveryone(const std::filesystem::path& directory) {
    namespace fs = std::filesystem;
    // The iterator below does not visit the directory itself.
    fs::permissions(directory, fs::perms(0755), fs::perm_options::replace);
    for (const auto& entry : fs::recursive_directory_iterator(directory))
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644),
                        fs::perm_options::replace);
}

}  // namespace kavel::test
