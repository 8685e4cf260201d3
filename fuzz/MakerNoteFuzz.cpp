// Decodes arbitrary bytes as the maker note of a chosen camera, at a chosen
// position of an Exif segment that is arbitrary too, and then uses the tag
// list the way its readers do.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "MakerNoteInput.h"
#include "metadata/TImageInfo.h"
#include "metadata/TimgData.h"
#include "metadata/TmsInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = kavel::fuzz::DecodeMakerNoteCase({reinterpret_cast<const char*>(data), size});
    if (!input) return 0;
    kavel::TimgData owner(255);
    kavel::TImageInfo info(owner, 255);
    info.Buffer = input->segment;
    info.IsBigEndian = input->bigEndian;
    info.FromTiff = input->fromTiff;
    info.MakeText = input->make;
    info.ModelText = input->model;
    info.ExifVersionText = input->exifVersion;
    info.MakerNoteBytes = input->note;
    info.MakerNotePos = input->notePos;
    info.MakerNoteKnown = kavel::TmsInfo(info.FromTiff, info).DecodeMakerNote();
    if (info.Buffer.data() != input->segment.data() || info.IsBigEndian != input->bigEndian) __builtin_trap();
    for (const kavel::TTagEntry& entry : info.Tags) {
        if (info.IndexOfName(entry.Name) < 0) __builtin_trap();
        info.TextOfName(entry.Name);
        info.IntValueOfName(entry.Name);
    }
    return 0;
}
