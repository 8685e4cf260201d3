/*
 * Creates hidden temporary names and scratch directories, and clears them away again. Creation and
 * cleanup share the same prefixes and random part, so a change to either changes what a later
 * cleanup recognises. Cleanup opens a directory once and then works on entries relative to that
 * descriptor, so renaming the directory meanwhile does not redirect it. Both ways of removing a
 * scratch directory end in the same helper, which empties it of regular files before removing it.
 */
#include "base/TemporaryFiles.h"

#include <cerrno>
#include <string_view>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavel {

namespace {

constexpr std::string_view kTemporaryFilePrefix = ".kavel-temp-";
constexpr std::string_view kScratchDirectoryPrefix = ".kavel-scratch-";
constexpr std::string_view kRandomPart = "XXXXXX";

bool isRandomCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The prefix followed by exactly the random part mkstemp and mkdtemp put in.
bool isNamedLike(std::string_view name, std::string_view prefix) {
    // The exact length matters: ".kavel-temp-aB3xY9" passes, while a longer name such as
    // ".kavel-temp-aB3xY9.jpg" is left alone.
    if (name.size() != prefix.size() + kRandomPart.size() || !name.starts_with(prefix)) return false;
    for (const char c : name.substr(prefix.size()))
        if (!isRandomCharacter(c)) return false;
    return true;
}

bool isEntryOfKind(int directoryFd, const char* name, mode_t kind) {
    struct stat status {};
    // Without AT_SYMLINK_NOFOLLOW a link would be judged by its target; an entry that cannot be
    // examined counts as not of the kind.
    return fstatat(directoryFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && (status.st_mode & S_IFMT) == kind;
}

// The names in an open directory; the descriptor stays open.
std::vector<std::string> namesIn(int directoryFd) {
    std::vector<std::string> names;
    // closedir also closes the descriptor its stream was made from, so the stream gets a duplicate
    // and the caller can go on using its own.
    const int listingFd = dup(directoryFd);
    if (listingFd < 0) return names;
    DIR* listing = fdopendir(listingFd);
    if (!listing) {
        close(listingFd);
        return names;
    }
    while (const dirent* entry = readdir(listing)) names.emplace_back(entry->d_name);
    closedir(listing);
    return names;
}

void removeRegularFiles(int directoryFd) {
    // The names are gathered in full before the first removal, so deleting entries cannot disturb
    // a listing in progress.
    for (const std::string& name : namesIn(directoryFd))
        if (isEntryOfKind(directoryFd, name.c_str(), S_IFREG)) unlinkat(directoryFd, name.c_str(), 0);
}

// `name` is a directory within parentFd; a link in its place is not opened.
void removeScratchDirectoryAt(int parentFd, const char* name) {
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    removeRegularFiles(fd);
    close(fd);
    // AT_REMOVEDIR succeeds only on an empty directory, so the files have to go first.
    unlinkat(parentFd, name, AT_REMOVEDIR);
}

std::string directoryPart(const std::string& path) {
    // "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".".
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string TemporaryFilePattern(const std::string& directory) {
    return directory + "/" + std::string(kTemporaryFilePrefix) + std::string(kRandomPart);
}

std::string MakeScratchDirectory(const std::string& directory) {
    std::string path = directory + "/" + std::string(kScratchDirectoryPrefix) + std::string(kRandomPart);
    // mkdtemp writes the chosen characters over the pattern in place, so path then holds the real
    // name.
    if (!mkdtemp(path.data()))
        throw std::system_error(errno, std::generic_category(), "cannot create a scratch directory in " + directory);
    return path;
}

void RemoveScratchDirectory(const std::string& path) {
    const int parentFd = open(directoryPart(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    removeScratchDirectoryAt(parentFd, path.substr(path.rfind('/') + 1).c_str());
    close(parentFd);
}

void RemoveStaleTemporaries(const std::string& directory) {
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    for (const std::string& name : namesIn(fd)) {
        if (isNamedLike(name, kTemporaryFilePrefix) && isEntryOfKind(fd, name.c_str(), S_IFREG))
            unlinkat(fd, name.c_str(), 0);
        else if (isNamedLike(name, kScratchDirectoryPrefix) && isEntryOfKind(fd, name.c_str(), S_IFDIR))
            removeScratchDirectoryAt(fd, name.c_str());
    }
    close(fd);
}

}  // namespace kavel
