#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace kavel {

// The record an incremental save run keeps in its output directory, in the
// file ".kavel-manifest": for every file the run wrote or kept there, the
// file's size and modification time as the run left it and a digest of what
// the file was made from. A later run need not write a file again whose
// digest is the same and which still stands as recorded.
//
// The text: the line "kavel-manifest 1", the output directory's device and
// inode, then one line per file (digest, size in bytes, modification time in
// nanoseconds, name), then "end" and the number of files. A manifest that
// does not read so, or that another directory wrote, counts as none.
class OutputManifest {
public:
    struct Record {
        std::string Digest;
        std::int64_t Size = 0;
        std::int64_t Modified = 0;  // nanoseconds
    };

    // The manifest of the directory (ending with "/"), empty when there is
    // none or it cannot be trusted.
    static OutputManifest Read(const std::string& directory);

    // True when path, a file directly in the directory, was recorded with
    // digest and still stands as it was recorded: a regular file of the
    // recorded size and modification time.
    bool Unchanged(const std::string& path, const std::string& digest) const;
    // Records path as it stands now, made from digest. Nothing for a file
    // that is not directly in the directory or whose name a line cannot hold.
    void Keep(const std::string& path, const std::string& digest);

    // Settles the files of the previous run that this one did not keep:
    // those still wanted (wanted(name), files of the gallery that this run
    // did not make) stay recorded while they stand as recorded; every other
    // one is removed when it stands as recorded, and left alone, no longer
    // recorded, when it was changed since.
    void SettleFilesNotKept(const std::function<bool(const std::string& name)>& wanted);

    // Replaces the manifest file atomically.
    void Write() const;

    static const char* const FileName;

private:
    explicit OutputManifest(std::string directory) : directory_(std::move(directory)) {}
    bool standsAsRecorded(const std::string& name, const Record& record) const;
    std::string nameIn(const std::string& path) const;

    std::string directory_;
    std::map<std::string, Record> previous_;
    std::map<std::string, Record> kept_;
};

}  // namespace kavel
