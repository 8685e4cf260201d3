// Reads arbitrary bytes as a JPEG file (or as a TIFF file when they start with
// a TIFF byte-order mark), then changes and writes what was read, the way the
// program treats the photos it is given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

#include "metadata/TimgData.h"

namespace {

namespace fs = std::filesystem;

std::string makeScratchDirectory() {
    std::error_code error;
    const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "kavel-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

const std::string& scratchDirectory() {
    static const std::string directory = makeScratchDirectory();
    static const bool cleanUp = [] {
        return std::atexit([] {
            std::error_code ignored;
            fs::remove_all(directory, ignored);
        }) == 0;
    }();
    (void)cleanUp;
    return directory;
}

void exerciseWrites(kavel::TimgData& metadata, const std::string& bytes) {
    if (metadata.ExifData) metadata.ExifData->SetShotDateTime(metadata.ExifData->ShotDateTime() + 1.5);
    metadata.SetCommentText(metadata.GetCommentText() + "!");
    try {
        metadata.SaveWithImage({bytes, 160, 120}, scratchDirectory() + "/output.jpg", true);
        metadata.ResaveSource(scratchDirectory() + "/resaved.jpg");
    } catch (const std::exception&) {
        // Sources and streams that are no JPEG are refused; that is all that may happen.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool tiff = bytes.starts_with("II") || bytes.starts_with("MM");
    const std::string input = scratchDirectory() + (tiff ? "/input.tif" : "/input.jpg");
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) std::abort();
    }
    kavel::TimgData metadata(255);
    metadata.ReadMetadata(input);
    exerciseWrites(metadata, bytes);
    return 0;
}
