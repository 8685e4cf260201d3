// Reads arbitrary bytes as a JPEG file (or as a TIFF file when they start with
// a TIFF byte-order mark), then changes and writes what was read, the way the
// program treats the photos it is given.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "FuzzScratch.h"
#include "metadata/TimgData.h"

namespace {

using kavel::fuzz::ScratchDirectory;

void exerciseWrites(kavel::TimgData& metadata, const std::string& bytes) {
    if (metadata.ExifData) metadata.ExifData->SetShotDateTime(metadata.ExifData->ShotDateTime() + 1.5);
    metadata.SetCommentText(metadata.GetCommentText() + "!");
    try {
        metadata.SaveWithImage({bytes, 160, 120}, ScratchDirectory() + "/output.jpg", true,
                               kavel::LinkAtTarget::Replace);
        metadata.ResaveSource(ScratchDirectory() + "/resaved.jpg", kavel::LinkAtTarget::Replace);
    } catch (const std::exception&) {
        // Sources and streams that are no JPEG are refused; that is all that may happen.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool tiff = bytes.starts_with("II") || bytes.starts_with("MM");
    const std::string input = kavel::fuzz::WriteScratchFile(tiff ? "input.tif" : "input.jpg", bytes);
    kavel::TimgData metadata(255);
    metadata.ReadMetadata(input);
    exerciseWrites(metadata, bytes);
    return 0;
}
