/*
 * Writes a small JPEG file around an Exif payload, reads it back through TimgData and keeps a copy
 * of the segment as first read, for comparison after later changes.
 */
#include "support/ExifFile.h"

#include "metadata/DateTimeFields.h"
#include "support/JpegBuilder.h"

namespace kavel::test {

ExifFile::ExifFile(const std::string& payload) {
    const std::string path = dir_.file("photo.jpg");
    writeFile(path, JpegBuilder().Segment(0xE1, payload).Segment(0xFE, "after").Build());
    result_ = data_.ReadMetadata(path);
    if (data_.ExifBlock) original_ = data_.ExifBlock->Bytes;
}

// Positions count from 1, so at(1, 2) gives the segment's first two bytes.
std::string ExifFile::at(int pos, int count) const {
    return segment().substr(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(count));
}

double DateValue(int year, int month, int day, int hour, int minute, int second) {
    return DateTimeFields{year, month, day, hour, minute, second, 0}.ToValue().value();
}

}  // namespace kavel::test
