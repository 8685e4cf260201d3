#pragma once

#include <string>
#include <string_view>

namespace kavel {

// What a write does when a symbolic link stands at the target's name.
enum class LinkAtTarget {
    // The new file replaces the link. For generated outputs (thumbnails,
    // copies in the output directory, pages), so that a link planted at
    // their name cannot redirect the write onto another file.
    Replace,
    // The file the link leads to is replaced and the link stays. For the
    // files the user points at: the preferences file, a photo edited in
    // place.
    Follow,
};

// Writes a file by way of a temporary file in the target's directory that is
// renamed over the target on commit(), so a failure at any point leaves an
// existing target byte for byte as it was. An existing target's permission
// bits carry over to the new file. Without commit() the temporary file is
// removed again; one that a killed process left behind is named as
// TemporaryFiles.h describes. Errors are std::system_error naming the path.
class AtomicFile {
public:
    AtomicFile(const std::string& targetPath, LinkAtTarget links);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(std::string_view bytes);
    void write(const void* data, std::size_t size);
    void commit();

    // The whole file in one call.
    static void writeFile(const std::string& targetPath, std::string_view bytes, LinkAtTarget links);

    // The path of the file that a write to targetPath replaces: with Follow
    // the real path of an existing target, links and all resolved; otherwise
    // targetPath itself.
    static std::string fileReplaced(const std::string& targetPath, LinkAtTarget links);

private:
    void discard() noexcept;

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
};

}  // namespace kavel
