// Reads arbitrary bytes as a JPEG file (or as a TIFF file when they start with
// a TIFF byte-order mark), looks through the tag list that the Exif block and
// its maker note gave, then changes and writes what was read, the way the
// program treats the photos it is given.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "FuzzScratch.h"
#include "metadata/TimgData.h"

namespace {

using kavel::fuzz::ScratchDirectory;

void exerciseTagList(const kavel::TimgData& metadata) {
    if (!metadata.ExifData) return;
    const kavel::TImageInfo& info = *metadata.ExifData;
    for (const kavel::TTagEntry& entry : info.Tags) {
        if (entry.Tag == 0 || info.IndexOfName(entry.Name) < 0) __builtin_trap();
        info.TextOfName(entry.Name);
        info.IntValueOfName(entry.Name);
        info.FormatValue(entry.RawBytes, entry.Format, entry.ValueMap, entry.Pattern);
    }
}

// A shift and the restore of the values taken before it give the segment back
// byte for byte; the segment is left shifted for the writes.
void exerciseDates(kavel::TimgData& metadata) {
    if (!metadata.ExifData || !metadata.ExifBlock) return;
    kavel::TImageInfo& info = *metadata.ExifData;
    const std::string before = metadata.ExifBlock->Bytes;
    const kavel::StoredDates dates = info.DateValues();
    info.ShiftDates(1.5);
    info.WriteDateValues(dates);
    if (metadata.ExifBlock->Bytes != before) __builtin_trap();
    info.ShiftDates(1.5);
}

void exerciseWrites(kavel::TimgData& metadata, const std::string& bytes) {
    exerciseDates(metadata);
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
    exerciseTagList(metadata);
    exerciseWrites(metadata, bytes);
    return 0;
}
