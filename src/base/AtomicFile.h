#pragma once

#include <string>
#include <string_view>

namespace kavel {

// Writes a file by way of a temporary file in the target's directory that is
// renamed over the target on commit(), so a failure at any point leaves an
// existing target byte for byte as it was. An existing target's permission
// bits carry over to the new file. Without commit() the temporary file is
// removed again. Errors are std::system_error naming the path.
class AtomicFile {
public:
    explicit AtomicFile(std::string targetPath);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(std::string_view bytes);
    void write(const void* data, std::size_t size);
    void commit();

    // The whole file in one call.
    static void writeFile(const std::string& targetPath, std::string_view bytes);

private:
    void discard() noexcept;

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
};

}  // namespace kavel
