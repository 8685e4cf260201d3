/*
 * Creates one uniquely named directory per process at the first request and writes named files
 * into it, each write replacing the file's earlier contents so that no bytes of one input linger
 * into the next.
 */
#include "FuzzScratch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <stdlib.h>

namespace kavel::fuzz {

namespace {

namespace fs = std::filesystem;

std::string makeScratchDirectory() {
    std::error_code error;
    const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "kavel-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

}  // namespace

const std::string& ScratchDirectory() {
    static const std::string directory = makeScratchDirectory();
    // Registered after the path string is built, so at exit the handler runs before that string is
    // destroyed.
    static const bool cleanUp = [] {
        return std::atexit([] {
            std::error_code ignored;
            fs::remove_all(directory, ignored);
        }) == 0;
    }();
    (void)cleanUp;
    return directory;
}

std::string WriteScratchFile(const std::string& name, std::string_view bytes) {
    const std::string path = ScratchDirectory() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
    return path;
}

}  // namespace kavel::fuzz
