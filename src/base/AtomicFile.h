#pragma once

#include <string>
#include <string_view>

#include "base/WriteTarget.h"

namespace kavel {

// Writes a file by way of a temporary file in the target's directory that is
// renamed over the target on commit(), so a failure at any point leaves an
// existing target byte for byte as it was. An existing target's permission
// bits carry over to the new file; a photo rewritten in place keeps its owner
// and group as well, or is not written at all (InPlacePhoto). Without
// commit() the temporary file is removed again; one that a killed process
// left behind is named as TemporaryFiles.h describes. Errors are
// std::system_error naming the path, and a photo's refusals are
// std::runtime_error naming the file. The new file is on disk when commit()
// returns, except for the generated outputs of LinkAtTarget::Replace, which
// wait for SyncFileSystem.
class AtomicFile {
public:
    AtomicFile(const std::string& targetPath, const WriteTarget& target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // A file written on one thread may be committed on another, later.
    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&& other) noexcept;

    void write(std::string_view bytes);
    void write(const void* data, std::size_t size);
    // Ends the writing of a generated output ahead of its commit(), which
    // then only gives the file its name: the file is closed now, so a
    // failure that the file system reports only then is thrown here.
    // Nothing for a file that is to reach the disk at its commit().
    void finish();
    void commit();

    // The whole file in one call.
    static void writeFile(const std::string& targetPath, std::string_view bytes, const WriteTarget& target);

    // Writes to disk whatever the file system holding directory has in its
    // cache, which makes the outputs committed so far durable; a photo
    // rewritten in place is on disk when its commit() returns.
    static void SyncFileSystem(const std::string& directory);

    // The path of the file that a write to targetPath replaces: with Follow
    // the real path of an existing target, links and all resolved; for a
    // photo the file its entry read; otherwise targetPath itself.
    static std::string fileReplaced(const std::string& targetPath, const WriteTarget& target);

private:
    void discard() noexcept;

    std::string target_;
    InPlacePhoto* photo_;
    bool durable_;
    std::string temporary_;
    int fd_ = -1;
};

}  // namespace kavel
