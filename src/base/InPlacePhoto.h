#pragma once

#include <cstdint>
#include <string>

#include <sys/stat.h>

namespace kavel {

// A photo of the user as its image entry read it, for rewriting it in place:
// which file it is (device and inode) and whether the entry's name was a
// symbolic link to it then. Every rewrite of a photo in place goes through
// here, so that it replaces that very file and no other, and only while the
// user lets it be changed. A refusal is a std::runtime_error that names the
// file; the photo stays as it was.
//
// A photo that has other hard links is refused rather than rewritten: the
// rename that makes the rewrite atomic would leave the other names with the
// old photo, and writing into the shared inode instead could damage the photo
// under every name when it fails half-way. A photo whose owner and group the
// new file cannot be given (a user may hand a file only to groups of their
// own) is refused too, so that a rewrite never takes the photo away from
// the people it belonged to.
class InPlacePhoto {
public:
    // Nothing read: every rewrite is refused.
    InPlacePhoto() = default;
    // Taken when the entry reads its file.
    static InPlacePhoto Read(const std::string& path);

    // The file a rewrite of path replaces: path itself, or the file the link
    // leads to when the entry's name was a link to it.
    std::string FileReplaced(const std::string& path) const;

    // The status of file, which is to be replaced; refuses when it is not the
    // file read (another file or a link stands there now), when it is
    // write-protected (no write bit set, which binds root as well, or the user
    // may not write it) or when it has other hard links.
    struct stat Check(const std::string& file) const;

    // Checks file once more, gives replacement (open as fd, written in full)
    // the owner, group and mode of file and renames it over file. From then
    // on the replacement is the photo's file.
    void Replace(int fd, const std::string& replacement, const std::string& file);

    bool operator==(const InPlacePhoto&) const = default;

private:
    bool found_ = false;
    bool throughLink_ = false;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
};

}  // namespace kavel
