/*
 * Runs the program as a child process and collects its exit status, its output and its peak
 * memory. The setters return the object, so they chain in front of Run, which builds the argument
 * and environment arrays, spawns the child with its output going to two files, polls until it ends
 * and reads the files back. These files have fixed names under the home directory, so runs that
 * share one must not overlap.
 */
#include "support/ProgramRun.h"

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempDir.h"

extern char** environ;

namespace kavel::test {

namespace {

std::vector<std::string> childEnvironment(const std::string& home, const std::map<std::string, std::string>& extra) {
    const std::vector<std::string> removed{"HOME", "APPDATA", "USERPROFILE", "WINDIR", "DISPLAY", "WAYLAND_DISPLAY"};
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('='));
        // An inherited variable that the caller sets is left out, as with two entries of one name
        // it would be up to the child which one counts.
        bool drop = extra.count(name) > 0;
        for (const std::string& r : removed) drop = drop || name == r;
        if (!drop) variables.push_back(entry);
    }
    variables.push_back("HOME=" + home);
    // Lets a Qt program start without a display, unless the caller picks a platform through
    // Environment.
    if (!extra.count("QT_QPA_PLATFORM")) variables.push_back("QT_QPA_PLATFORM=offscreen");
    for (const auto& [name, value] : extra) variables.push_back(name + "=" + value);
    return variables;
}

// The pointers lead into the strings themselves, so `texts` must outlive them and stay unchanged
// until the spawn. The null at the end is how posix_spawn finds the end of the array.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ProgramRun& ProgramRun::Environment(const std::string& name, const std::string& value) {
    environment_[name] = value;
    return *this;
}

ProgramRun& ProgramRun::WorkingDirectory(const std::string& directory) {
    workingDirectory_ = directory;
    return *this;
}

ProgramRun& ProgramRun::Limit(std::chrono::milliseconds limit) {
    limit_ = limit;
    return *this;
}

ProgramOutcome ProgramRun::Run(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{KAVEL_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = childEnvironment(home_, environment_);
    std::vector<char*> argvPointers = pointersTo(argv);
    std::vector<char*> envpPointers = pointersTo(envp);
    // Files take any amount of output while Run is only waiting; a pipe that nobody reads would
    // fill up and block the child.
    const std::string outPath = home_ + "/.program-out";
    const std::string errPath = home_ + "/.program-err";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in the order they were added, so a relative home path is still resolved
    // against the parent's directory.
    if (!workingDirectory_.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDirectory_.c_str());
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0].c_str(), &actions, nullptr, argvPointers.data(),
                                    envpPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);

    ProgramOutcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + limit_;
    int status = 0;
    struct rusage usage {};
    for (;;) {
        // Returns 0 while the child is running. wait4 also fills in the resource usage of this one
        // child.
        const pid_t ended = wait4(child, &status, WNOHANG, &usage);
        if (ended == child) break;
        if (ended < 0 && errno != EINTR) throw std::runtime_error("cannot wait for the program");
        // After the kill the loop goes on until wait4 has collected the child, so no zombie stays
        // behind; TimedOut keeps the kill from being repeated.
        if (std::chrono::steady_clock::now() > deadline && !outcome.TimedOut) {
            outcome.TimedOut = true;
            kill(child, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child ended by a signal, the SIGKILL above included, keeps the -1.
    if (WIFEXITED(status)) outcome.ExitStatus = WEXITSTATUS(status);
    outcome.PeakKilobytes = usage.ru_maxrss;
    outcome.Output = readFile(outPath);
    outcome.Errors = readFile(errPath);
    return outcome;
}

}  // namespace kavel::test
