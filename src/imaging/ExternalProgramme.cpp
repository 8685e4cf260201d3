/*
 * Turns a configured command line into an argument vector and runs it as a child process.
 * commandFor joins, cuts and splits the line and fills in the placeholders, and argumentVector
 * points into the resulting Command, which must therefore live until the process is started.
 * RunAndWait waits for the programme itself, while StartDetached forks twice and waits only for
 * the short-lived process in between. ExpandProgramPath stands apart: neither of the two calls it.
 */
#include "imaging/ExternalProgramme.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kavel {

namespace {

constexpr std::size_t commandLineLimit = 511;

struct Command {
    std::string programme;
    std::vector<std::string> arguments;
};

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 characters stay as they
// are.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `at` must not exceed the text's size, or the unsigned subtraction would wrap. An empty name
// never matches, since replacePlaceholders would then advance by nothing and loop forever.
bool placeholderAt(std::string_view text, std::size_t at, std::string_view name) {
    if (name.empty() || text.size() - at < name.size()) return false;
    for (std::size_t k = 0; k < name.size(); ++k)
        if (lowerAscii(text[at + k]) != lowerAscii(name[k])) return false;
    return true;
}

// One pass from left to right: a value put in is not looked at again, so a
// file name that holds a placeholder's text stays as it is.
std::string replacePlaceholders(std::string_view argument, const Placeholders& placeholders) {
    std::string result;
    std::size_t i = 0;
    while (i < argument.size()) {
        const auto match = std::find_if(placeholders.begin(), placeholders.end(), [&](const Placeholder& placeholder) {
            return placeholderAt(argument, i, placeholder.name);
        });
        if (match == placeholders.end()) {
            result += argument[i++];
        } else {
            result += match->value;
            i += match->name.size();
        }
    }
    return result;
}

// The cut can reach the programme path too: a path of 600 characters is shortened to 511 and gets
// no arguments. With a path of 6 characters, the parameters start at index 7 and keep at most 504
// characters.
Command commandFor(const std::string& programme, const std::string& parameters, const Placeholders& placeholders) {
    std::string line = programme + " " + parameters;
    if (line.size() > commandLineLimit) line.resize(commandLineLimit);
    Command command;
    command.programme = line.substr(0, std::min(programme.size(), line.size()));
    if (line.size() > programme.size() + 1)
        command.arguments = CommandArguments(line.substr(programme.size() + 1), placeholders);
    return command;
}

// argv for execve: the programme path, then the arguments; the pointers stay
// valid while `command` lives.
std::vector<char*> argumentVector(Command& command) {
    std::vector<char*> argv;
    argv.push_back(command.programme.data());
    for (std::string& argument : command.arguments) argv.push_back(argument.data());
    // The exec functions find the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    return argv;
}

// A wait interrupted by a signal is repeated. A child ended by signal 9 gives 137, and a failed
// wait gives -1.
int waitFor(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

// In "50%/%HOME%" the first pair of signs encloses "/", which names no variable, so "%/" is copied
// and the search resumes at the second sign, which then opens %HOME%. An inserted value is not
// scanned again, and an unpaired sign is copied with the rest of the text.
std::string ExpandProgramPath(const std::string& text) {
    std::string result;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find('%', i);
        if (open == std::string::npos) break;
        const std::size_t close = text.find('%', open + 1);
        if (close == std::string::npos) break;
        const std::string name = text.substr(open + 1, close - open - 1);
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        result += text.substr(i, open - i);
        if (value) {
            result += value;
            i = close + 1;
        } else {
            // The closing sign may open the next reference.
            result += '%';
            result += name;
            i = close;
        }
    }
    result += text.substr(std::min(i, text.size()));
    return result;
}

std::vector<std::string> SplitParameters(const std::string& parameters) {
    std::vector<std::string> arguments;
    std::string current;
    // Kept apart from `current` so that a quoted empty string still yields an argument: a "" b
    // gives three, the second of them empty. Quotes may also begin inside a word, so a"b c"d is
    // one argument. A quote left open runs to the end of the string.
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const char c = parameters[i];
        if (quoted) {
            if (c != '"') {
                current += c;
            } else if (i + 1 < parameters.size() && parameters[i + 1] == '"') {
                current += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == ' ' || c == '\t') {
            if (inArgument) arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            inArgument = true;
            if (c == '"') quoted = true;
            else current += c;
        }
    }
    if (inArgument) arguments.push_back(current);
    return arguments;
}

Placeholders ResamplePlaceholders(const std::string& path, int width, int height) {
    return {{"$$NAME$$", path}, {"$$WIDTH$$", std::to_string(width)}, {"$$HEIGHT$$", std::to_string(height)}};
}

Placeholders RotatePlaceholders(const std::string& path) { return {{"$$NAME$$", path}}; }

Placeholders ViewPlaceholders(const std::string& fileName) { return {{"$$NAME$$", fileName}}; }

std::vector<std::string> CommandArguments(const std::string& parameters, const Placeholders& placeholders) {
    std::vector<std::string> arguments = SplitParameters(parameters);
    for (std::string& argument : arguments) argument = replacePlaceholders(argument, placeholders);
    return arguments;
}

std::int32_t RunAndWait(const std::string& programme, const std::string& parameters,
                        const Placeholders& placeholders) {
    Command command = commandFor(programme, parameters, placeholders);
    if (command.programme.empty()) return -1;
    std::vector<char*> argv = argumentVector(command);
    pid_t child = 0;
    // posix_spawnp returns the error number itself instead of setting errno, so any result but
    // zero is a failure.
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return waitFor(child);
}

// The go-between learns through a pipe that closes on exec whether the
// programme really started: it reads the end of the pipe when the exec
// succeeded and the exec's error number when it failed.
bool StartDetached(const std::string& programme, const std::string& parameters, const Placeholders& placeholders,
                   const std::string& workingDirectory) {
    Command command = commandFor(programme, parameters, placeholders);
    if (command.programme.empty()) return false;
    // Built before the fork because, in a process with several threads, the child may find the
    // allocator locked by a thread that does not exist in it.
    std::vector<char*> argv = argumentVector(command);
    // A go-between process starts the programme and ends at once, so the
    // programme is adopted by init and never lingers here as a zombie.
    const pid_t middle = fork();
    if (middle < 0) return false;
    if (middle == 0) {
        int started[2];
        if (pipe2(started, O_CLOEXEC) != 0) _exit(1);
        const pid_t programmeProcess = fork();
        if (programmeProcess == 0) {
            close(started[0]);
            // A failed chdir skips the exec and reports its errno through the pipe just as a
            // failed exec does.
            if (chdir(workingDirectory.c_str()) == 0) execvp(argv[0], argv.data());
            const int error = errno;
            [[maybe_unused]] const ssize_t written = write(started[1], &error, sizeof error);
            // _exit leaves out the exit handlers and stream buffers copied from the parent, which
            // would otherwise run or be flushed a second time.
            _exit(127);
        }
        // The go-between must close its own writing end, or the read below would never see the end
        // of the pipe after a successful exec.
        close(started[1]);
        if (programmeProcess < 0) _exit(1);
        int error = 0;
        ssize_t got = 0;
        do got = read(started[0], &error, sizeof error);
        while (got < 0 && errno == EINTR);
        // Zero bytes mean that the exec closed the pipe; an error number or a failed read becomes
        // status 1, which StartDetached returns as false.
        _exit(got == 0 ? 0 : 1);
    }
    return waitFor(middle) == 0;
}

}  // namespace kavel
